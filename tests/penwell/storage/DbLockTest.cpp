// The database lock holds whole sequences: another thread's statements on the same connection never come
// between a query and the copy of its rows, nor between a blob write and the change count it is judged by.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "FileIo.h"
#include "RawBooks.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "TempDir.h"

namespace {

// Runs work on a second thread, again and again, until the object goes out of scope.
class BusyThread {
public:
    explicit BusyThread(std::function<void()> work)
        : thread_([this, work] {
              while (!stop_) work();
          }) {}
    ~BusyThread() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class DbLockTest : public testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"book.ddb");
        CreateRawDb(path, RawFormat::Plain, "",
                    "create table T_Many(Name text);"
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
                    "  insert into T_Many(Name) select 'many' from n;"
                    "create table T_Other(A text, B text); insert into T_Other values('other-a', 'other-b');"
                    "create table T_Pic(Idt text primary key, Data blob); insert into T_Pic(Idt) values('pic');"
                    "create table T_Log(V text);");
        ASSERT_TRUE(db.Open(path, L""));
    }
    TempDir dir;
    std::wstring path;
    CSqlite db;
};

TEST_F(DbLockTest, QueryRowsCopiesItsOwnRows) {
    BusyThread other([this] { db.Query(L"select A, B from T_Other"); });
    for (int i = 0; i < 300; ++i) {
        SqlRows rows;
        ASSERT_TRUE(QueryRows(db, {L"select Name from T_Many", {}}, rows, nullptr, false));
        ASSERT_EQ(2000u, rows.size()) << "round " << i;
        ASSERT_EQ((SqlRow{L"many"}), rows.front()) << "round " << i;
        ASSERT_EQ((SqlRow{L"many"}), rows.back()) << "round " << i;
    }
}

TEST_F(DbLockTest, BlobWriteIsNeverTakenAlongByAnotherTransaction) {
    // The other thread's transactions fail at their last statement and are rolled back as a whole.
    BusyThread other([this] {
        std::vector<SqlStatement> failing(20, SqlStatement{L"insert into T_Log(V) values(?)", {L"x"}});
        failing.push_back({L"insert into T_Missing values(1)", {}});
        db.ExecTransaction(failing);
    });
    std::wstring in = dir.File(L"in.bin"), out = dir.File(L"out.bin");
    for (int i = 0; i < 100; ++i) {
        std::string version = "picture version " + std::to_string(i);
        ASSERT_TRUE(WriteWholeFile(in, version.data(), version.size()));
        ASSERT_TRUE(db.WriteBlobFromFile(L"update T_Pic set Data = :FileData where Idt = ?", L":FileData", in,
                                         {L"pic"}));
        // A write that matches no row is never credited with another statement's change.
        ASSERT_FALSE(db.WriteBlobFromFile(L"update T_Pic set Data = :FileData where Idt = ?", L":FileData", in,
                                          {L"absent"}));
        ASSERT_TRUE(db.ReadBlobToFile(L"select Data from T_Pic where Idt = ?", 0, out, {L"pic"}));
        std::string back;
        ASSERT_TRUE(ReadWholeFile(out, back));
        ASSERT_EQ(version, back) << "round " << i;
    }
}

}  // namespace
