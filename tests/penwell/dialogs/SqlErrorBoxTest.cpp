// The error box of the SQL functions, watched on the program's message box: shown only when asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CDlgMsgBox.h"
#include "MsgBoxSpy.h"
#include "Raii.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

// Makes SQL calls fail on purpose and checks how many message boxes appear and, where one does,
// its text, caption, owner or place. The fixture opens a copied database and an owner window for
// each test; Boxes runs a call under a MsgBoxSpy and hands back what was recorded. The table
// kCalls puts one failing statement through six functions that report failure in different ways.
// The later tests cover settings, record and blob functions, whose calls take no show flag.
const wchar_t kFailed[] = L"数据库语句执行失败！";

class SqlErrorBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // The spy takes only CDlgMsgBox windows. A box of another kind would be neither recorded
        // nor answered, and a modal one would keep the test waiting.
        InstallMsgBox();
        std::wstring user = CopyShipped(dir, L"UserData.db");
        ASSERT_FALSE(user.empty());
        ASSERT_TRUE(db.Open(user, L""));
        owner.reset(::CreateWindowExW(0, L"Static", L"owner", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr,
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(owner);
    }
    // Runs the call with a watcher that closes and records every box it shows.
    std::vector<MsgBoxSpy::Box> Boxes(const std::function<void()>& call) {
        // The spy's default answer, IDOK, closes each box; a modal box left open would keep call()
        // from returning.
        MsgBoxSpy spy;
        call();
        spy.Stop();
        // Returned by value, because Seen refers to a vector that dies with the spy.
        return spy.Seen();
    }
    TempDir dir;
    CSqlite db;
    raii::Window owner;
};

// The statement names a table the database lacks, so SQLite refuses it whatever value is bound.
const SqlStatement kBad = {L"select nothing from T_NoSuchTable where Idt = ?", {L"x"}};

struct Call {
    const char* name;
    std::function<bool(CSqlite&, HWND, bool)> run;  // true when the call reported failure
};

// Each entry turns its function's own result into one flag: the bool results are negated, while
// ExecInsert signals failure with 0. ExecSqlList gets a valid statement first, so its failure
// comes from the second one.
const Call kCalls[] = {
    {"QueryRows", [](CSqlite& db, HWND o, bool e) { SqlRows r; return !QueryRows(db, kBad, r, o, e); }},
    {"QueryFirstRow", [](CSqlite& db, HWND o, bool e) { SqlRow r; return !QueryFirstRow(db, kBad, r, o, e); }},
    {"QueryValue", [](CSqlite& db, HWND o, bool e) { std::wstring v; return !QueryValue(db, kBad, v, o, e); }},
    {"ExecSql", [](CSqlite& db, HWND o, bool e) { return !ExecSql(db, kBad, o, e); }},
    {"ExecInsert", [](CSqlite& db, HWND o, bool e) { return ExecInsert(db, kBad, o, e) == 0; }},
    {"ExecSqlList", [](CSqlite& db, HWND o, bool e) { return !ExecSqlList(db, o, e, {{L"select 1", {}}, kBad}); }},
};

}  // namespace

TEST_F(SqlErrorBoxTest, NothingIsShownWhenShowErrorIsOff) {
    for (const Call& c : kCalls) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        EXPECT_TRUE(Boxes([&] { failed = c.run(db, owner.get(), false); }).empty());
        // Without this check a call that wrongly succeeded would pass too, as it shows no box
        // either.
        EXPECT_TRUE(failed);
    }
}

TEST_F(SqlErrorBoxTest, NothingIsShownForAClosedConnection) {
    CSqlite closed;
    for (const Call& c : kCalls) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        // The show flag is on here, so the silence comes from the closed connection alone.
        EXPECT_TRUE(Boxes([&] { failed = c.run(closed, owner.get(), true); }).empty());
        EXPECT_TRUE(failed);
    }
}

TEST_F(SqlErrorBoxTest, FailedStatementShowsTheBoxOnItsOwner) {
    for (const Call& c : kCalls) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        std::vector<MsgBoxSpy::Box> boxes = Boxes([&] { failed = c.run(db, owner.get(), true); });
        EXPECT_TRUE(failed);
        // An assertion that stops the test, since boxes[0] is read next.
        ASSERT_EQ(1u, boxes.size());
        EXPECT_TRUE(MsgBoxSpy::HasText(boxes[0], kFailed));
        EXPECT_EQ(L"", boxes[0].caption);
        EXPECT_EQ(owner.get(), boxes[0].owner);
    }
}

TEST_F(SqlErrorBoxTest, WithoutOwnerTheBoxCentresOnTheDesktop) {
    std::vector<MsgBoxSpy::Box> boxes = Boxes([&] { EXPECT_FALSE(ExecSql(db, kBad, nullptr, true)); });
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(MsgBoxSpy::HasText(boxes[0], kFailed));
    EXPECT_EQ(nullptr, boxes[0].owner);
    const RECT& r = boxes[0].rect;
    int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    // The box's centre may be off by an eighth of the screen: on a 1920 by 1080 screen it must lie
    // within 240 pixels of 960 and within 135 of 540.
    EXPECT_NEAR(cx / 2, (r.left + r.right) / 2, cx / 8);
    EXPECT_NEAR(cy / 2, (r.top + r.bottom) / 2, cy / 8);
}

// SysConfSet's own write shows its box only for an owner that is an existing window.
TEST_F(SqlErrorBoxTest, SysConfSetWriteShowsBoxOnlyForLiveOwner) {
    // The trigger aborts inserts into T_SysConf, so the write fails although the connection is
    // open and the table exists.
    ASSERT_TRUE(ExecSql(db,
                        {L"create trigger T_NoWrite before insert on T_SysConf begin select raise(abort, 'refused'); "
                         L"end",
                         {}},
                        nullptr, false));
    // Destroyed at once, this leaves a handle that is not null yet names no window, which a mere
    // null check would let through.
    HWND gone = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    struct Case {
        const char* name;
        HWND owner;
        size_t boxes;
    } cases[] = {{"no owner", nullptr, 0}, {"destroyed owner", gone, 0}, {"live owner", owner.get(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool written = true;
        std::vector<MsgBoxSpy::Box> boxes = Boxes([&] { written = SysConfSet(db, L"UI_Font", L"宋体", c.owner); });
        EXPECT_FALSE(written);
        ASSERT_EQ(c.boxes, boxes.size());
        if (c.boxes) {
            EXPECT_EQ(owner.get(), boxes[0].owner);
        }
    }
}

TEST_F(SqlErrorBoxTest, RecordFunctionsShowTheBoxOnFailure) {
    const std::function<bool()> calls[] = {
        [&] { return SetRecord(db, L"ID", L"T_Missing", L"Idt", L"k", owner.get(), {{L"a", L"1"}}); },
        [&] { return DeleteRecords(db, L"T_Missing", owner.get(), {{L"a", L"1"}}); },
        [&] { return SetRecordByKeys(db, L"ID", L"T_Missing", {L"Idt"}, {L"k"}, owner.get(), {{L"a", L"1"}}); },
    };
    for (const auto& call : calls) {
        bool ok = true;
        std::vector<MsgBoxSpy::Box> boxes = Boxes([&] { ok = call(); });
        EXPECT_FALSE(ok);
        // The number of boxes is left open: at least one must appear, and each must carry the
        // failure text.
        ASSERT_FALSE(boxes.empty());
        for (const MsgBoxSpy::Box& b : boxes) EXPECT_TRUE(MsgBoxSpy::HasText(b, kFailed));
    }
}

TEST_F(SqlErrorBoxTest, BlobFunctionsShowNothing) {
    std::wstring src = dir.File(L"src.bin");
    // Both calls name a missing table and must report failure by their result alone.
    std::vector<MsgBoxSpy::Box> boxes = Boxes([&] {
        EXPECT_FALSE(WriteBlobField(db, L"Data", L"T_Missing", L"Idt", L"k", src));
        EXPECT_FALSE(ReadBlobField(db, L"Data", L"T_Missing", L"Idt", L"k", dir.File(L"out.bin")));
    });
    EXPECT_TRUE(boxes.empty());
}
