// CSqlite on real files: encryption, queries, transactions, blobs and column picking.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <thread>

#include "CodePage.h"
#include "FileIo.h"
#include "RawBooks.h"
#include "Sqlite.h"
#include "TempDir.h"

namespace {

// Creates a database file with the raw API, plain or in the SQLCipher 4 format that books have.
void CreateDb(const std::wstring& path, const std::string& key, const char* schema) {
    // The key alone picks the format: an empty one gives a plain SQLite file, a non-empty one an
    // encrypted file. The key goes in as UTF-8 bytes, so a test with a wide password converts it
    // first.
    CreateRawDb(path, key.empty() ? RawFormat::Plain : RawFormat::SqlCipher4, key, schema);
}

std::string Head(const std::wstring& path, size_t n) { return FileHead(path, n); }

// The tests lean on details of this table. ID grows with each insert, so "order by ID" gives
// insertion order. The unique Idt lets a test provoke a constraint failure by repeating a value.
// Num has integer affinity, so text bound to it is stored as a number where it reads as one. Data
// stays null until a blob is written.
const char* kSchema =
    "create table T_Item(ID integer primary key autoincrement, Idt text unique, Name text, Num integer, Data blob);";

// GoogleTest builds a new fixture object per test, so each test starts with its own directory and
// an empty table, and no rows pass from one test to the next.
class SqliteTest : public testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"book.ddb");
        CreateDb(path, "", kSchema);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can take an
        // open connection for granted.
        ASSERT_TRUE(db.Open(path, L""));
    }
    // Declared before db so that it is destroyed after it: the connection object is gone before
    // the directory that holds its file.
    TempDir dir;
    std::wstring path;
    CSqlite db;
};

}  // namespace

TEST(SqliteKeyTest, EncryptedBookOpensOnlyWithItsPassword) {
    TempDir dir;
    std::wstring path = dir.File(L"日记.ddb");
    CreateDb(path, WideToUtf8(L"密码pw1"), kSchema);
    // A plain SQLite file begins with these 15 characters and a null byte. SQLCipher puts its
    // random salt there instead, so a differing head shows that the file really is encrypted.
    EXPECT_NE("SQLite format 3", Head(path, 15));

    CSqlite right;
    ASSERT_TRUE(right.Open(path, L"密码pw1"));
    EXPECT_TRUE(right.CheckKey(L"密码pw1"));

    CSqlite wrong;
    EXPECT_TRUE(wrong.Open(path, L"wrong"));  // opening does not prove the password
    EXPECT_FALSE(wrong.CheckKey(L"wrong"));
    EXPECT_FALSE(wrong.LastError().empty());

    // An empty password means a plain file, so the encrypted pages are read as they stand and the
    // check has to fail.
    CSqlite none;
    ASSERT_TRUE(none.Open(path, L""));
    EXPECT_FALSE(none.CheckKey(L""));
}

TEST(SqliteKeyTest, EmptyPasswordReadsPlainFile) {
    TempDir dir;
    std::wstring path = dir.File(L"plain.db");
    CreateDb(path, "", kSchema);
    EXPECT_EQ("SQLite format 3", Head(path, 15));
    CSqlite db;
    ASSERT_TRUE(db.Open(path, L""));
    EXPECT_TRUE(db.CheckKey(L""));
    EXPECT_TRUE(db.Query(L"select count(*) from T_Item"));
}

TEST(SqliteKeyTest, MissingOrEmptyFileIsNeverCreatedNorProven) {
    TempDir dir;
    CSqlite db;
    std::wstring missing = dir.File(L"missing.ddb");
    // SQLite's default way of opening creates a missing file. Here a mistyped path must give a
    // failure and leave nothing on disk. The same object is opened on another file below, so a
    // failed Open must leave it reusable.
    EXPECT_FALSE(db.Open(missing, L"pw"));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(FileExists(missing));

    std::wstring empty = dir.File(L"empty.ddb");
    // SQLite takes a file of zero bytes for a new, empty database, which would read without error
    // under whatever password is given. CheckKey must therefore answer false here, or an empty
    // file would count as proof of the password.
    ASSERT_TRUE(WriteWholeFile(empty, "", 0));
    ASSERT_TRUE(db.Open(empty, L"pw"));
    EXPECT_FALSE(db.CheckKey(L"pw"));
    EXPECT_EQ(0, FileSize(empty));
}

TEST(SqliteKeyTest, ChangeKeyMovesTheBookToTheNewPassword) {
    TempDir dir;
    std::wstring path = dir.File(L"book.ddb");
    CreateDb(path, "old", kSchema);
    {
        // The inner scope ends this connection before the file is opened again, so the checks
        // below read what was stored in the file and share nothing with it.
        CSqlite db;
        ASSERT_TRUE(db.Open(path, L"old"));
        ASSERT_TRUE(db.CheckKey(L"old"));
        ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt, Name) values(?, ?)", {L"a", L"第一页"}}}));
        EXPECT_TRUE(db.ChangeKey(L"old", L"新密码"));
        // The same connection goes on working with the new key.
        ASSERT_TRUE(db.Query(L"select Name from T_Item"));
        ASSERT_EQ(1u, db.Rows().size());
    }
    CSqlite oldKey;
    ASSERT_TRUE(oldKey.Open(path, L"old"));
    EXPECT_FALSE(oldKey.CheckKey(L"old"));
    CSqlite newKey;
    ASSERT_TRUE(newKey.Open(path, L"新密码"));
    ASSERT_TRUE(newKey.CheckKey(L"新密码"));
    ASSERT_TRUE(newKey.Query(L"select Name from T_Item"));
    ASSERT_EQ(1u, newKey.Rows().size());
    // The row was inserted under the old password, so reading it here shows that the existing
    // content was carried over to the new key, not just that the new key is accepted.
    EXPECT_EQ(L"第一页", newKey.Rows()[0][0]);
}

TEST(SqliteKeyTest, ChangeKeyToEmptyLeavesAPlainFile) {
    TempDir dir;
    std::wstring path = dir.File(L"book.ddb");
    CreateDb(path, "pw", kSchema);
    CSqlite db;
    ASSERT_TRUE(db.Open(path, L"pw"));
    ASSERT_TRUE(db.CheckKey(L"pw"));
    EXPECT_TRUE(db.ChangeKey(L"pw", L""));
    // The head is read from the file itself, so the connection is closed first and the test sees
    // the final state on disk.
    db.Close();
    EXPECT_EQ("SQLite format 3", Head(path, 15));
}

TEST(SqliteKeyTest, ClosedConnectionRefusesEverything) {
    TempDir dir;
    CSqlite db;
    // "select 1" is valid SQL that would succeed on an open connection, so the refusal can come
    // only from there being no open database.
    EXPECT_FALSE(db.Query(L"select 1"));
    EXPECT_FALSE(db.ExecTransaction({{L"select 1", {}}}));
    EXPECT_FALSE(db.CheckKey(L""));
    EXPECT_FALSE(db.ChangeKey(L"", L"x"));
    EXPECT_FALSE(db.WriteBlobFromFile(L"update T set D=:FileData", L":FileData", dir.File(L"x")));
    EXPECT_FALSE(db.ReadBlobToFile(L"select 1", 0, dir.File(L"x")));
}

TEST_F(SqliteTest, QueryReturnsTextRowsAndNulls) {
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt, Name, Num) values(?, ?, ?)", {L"k1", L"", L"42"}},
                                    {L"insert into T_Item(Idt) values(?)", {L"k2"}}}));
    // A row holds text only, so a null and an empty string look alike in it: Name is L"" in both
    // rows, though k1 stored an empty text and k2 nothing. The typeof column is what tells a null
    // apart.
    ASSERT_TRUE(db.Query(L"select Idt, Name, Num, typeof(Num) from T_Item order by ID"));
    ASSERT_EQ(2u, db.Rows().size());
    EXPECT_EQ((SqlRow{L"k1", L"", L"42", L"integer"}), db.Rows()[0]);  // decimal text stored as a number
    EXPECT_EQ((SqlRow{L"k2", L"", L"", L"null"}), db.Rows()[1]);
    std::vector<std::wstring> names;
    db.GetColumnNames(names);
    EXPECT_EQ((std::vector<std::wstring>{L"Idt", L"Name", L"Num", L"typeof(Num)"}), names);

    ASSERT_TRUE(db.Query(L"select * from T_Item where Idt = ?", {L"none"}));
    EXPECT_TRUE(db.Rows().empty());
    db.GetColumnNames(names);
    // A result without rows leaves the name list empty too, so a caller cannot learn the columns
    // of an empty result this way.
    EXPECT_TRUE(names.empty());
}

TEST_F(SqliteTest, ValuesAreBoundNeverSpliced) {
    // Pasted into a quoted literal, the first quote and bracket would close the insert and the
    // rest would drop the table. Getting the same text back from a table that still exists shows
    // that it travelled as a bound value.
    std::wstring hostile = L"x'); drop table T_Item; --";
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt, Name) values(?, ?)", {L"k", hostile}}}));
    ASSERT_TRUE(db.Query(L"select Name from T_Item where Idt = ?", {L"k"}));
    ASSERT_EQ(1u, db.Rows().size());
    EXPECT_EQ(hostile, db.Rows()[0][0]);
}

TEST_F(SqliteTest, CjkAndEmojiRoundTrip) {
    // The emoji U+1F600 and the last ideograph lie outside the basic plane: two UTF-16 units each
    // in a Windows wide string, four bytes in UTF-8. A conversion working unit by unit would break
    // them. The key is not ASCII either, so parameters and results are both covered.
    std::wstring text = L"日记 ✍️ \U0001F600 𠀀 ümlaut";
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt, Name) values(?, ?)", {L"键", text}}}));
    ASSERT_TRUE(db.Query(L"select Name from T_Item where Idt = ?", {L"键"}));
    ASSERT_EQ(1u, db.Rows().size());
    EXPECT_EQ(text, db.Rows()[0][0]);
}

TEST_F(SqliteTest, FailedStatementUndoesTheWholeTransaction) {
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt) values(?)", {L"dup"}}}));
    EXPECT_FALSE(db.ExecTransaction({{L"insert into T_Item(Idt, Name) values(?, ?)", {L"first", L"x"}},
                                     {L"insert into T_Item(Idt) values(?)", {L"dup"}}}));  // unique violation
    EXPECT_FALSE(db.LastError().empty());
    ASSERT_TRUE(db.Query(L"select Idt from T_Item order by ID"));
    ASSERT_EQ(1u, db.Rows().size());
    EXPECT_EQ(L"dup", db.Rows()[0][0]);

    // The transaction above fails while a statement runs; this one fails while a statement is
    // being prepared. In both cases the good insert in front must be undone, so the count stays at
    // 1.
    EXPECT_FALSE(db.ExecTransaction({{L"insert into T_Item(Idt) values(?)", {L"ok"}}, {L"not sql at all", {}}}));
    ASSERT_TRUE(db.Query(L"select count(*) from T_Item"));
    EXPECT_EQ(L"1", db.Rows()[0][0]);
}

TEST_F(SqliteTest, FailedCommitRollsBackAndReportsFailure) {
    // A deferred foreign key fails only at commit.
    ASSERT_TRUE(db.Query(L"create table P(ID integer primary key)"));
    ASSERT_TRUE(db.Query(L"create table C(ID integer primary key, P integer references P(ID) deferrable initially deferred)"));
    // No row 7 exists in P, yet the insert itself succeeds because the check is deferred. SQLite
    // leaves the transaction open when such a commit fails, so an explicit rollback is needed;
    // without it the next transaction could not begin. The case depends on the connection
    // enforcing foreign keys.
    EXPECT_FALSE(db.ExecTransaction({{L"insert into C(P) values(?)", {L"7"}}}));
    ASSERT_TRUE(db.Query(L"select count(*) from C"));
    EXPECT_EQ(L"0", db.Rows()[0][0]);
    // The connection is usable again afterwards.
    EXPECT_TRUE(db.ExecTransaction({{L"insert into P(ID) values(?)", {L"7"}}, {L"insert into C(P) values(?)", {L"7"}}}));
}

// Another connection reading the book holds its lock for a moment (a search, a backup): a write waits for it
// and succeeds; a lock kept longer than the wait still fails the write and leaves the table as it was.
TEST_F(SqliteTest, AWriteWaitsForAReaderThatLetsGoAndFailsOnlyOnALongerLock) {
    // The first hold ends well inside the busy wait, the second outlasts it by 1.5 seconds. The
    // hold time also serves as the Idt value, so the two turns do not collide on the unique
    // column.
    for (int holdMs : {300, CSqlite::kBusyWaitMs + 1500}) {
        SCOPED_TRACE(holdMs);
        sqlite3* other = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(WideToUtf8(path).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr));
        // The explicit "begin" matters: without it the read lock would be released as soon as the
        // select ends. Inside the transaction it lasts until the commit in the thread.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "begin; select count(*) from T_Item;", nullptr, nullptr, nullptr));
        // The lock must be let go from a second thread, because ExecTransaction blocks this one
        // while it waits.
        std::thread reader([other, holdMs] {
            ::Sleep(holdMs);
            sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
        });
        const bool wrote = db.ExecTransaction({{L"insert into T_Item(Idt) values(?)", {std::to_wstring(holdMs)}}});
        // The thread still uses the other connection, so it has to finish before that connection
        // is closed.
        reader.join();
        sqlite3_close(other);
        EXPECT_EQ(holdMs < CSqlite::kBusyWaitMs, wrote) << db.LastError();
        ASSERT_TRUE(db.Query(L"select count(*) from T_Item where Idt = ?", {std::to_wstring(holdMs)}));
        EXPECT_EQ(wrote ? L"1" : L"0", db.Rows()[0][0]);
    }
}

TEST_F(SqliteTest, SelectColumnsPicksByNameIgnoringCase) {
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt, Name, Num) values(?, ?, ?)", {L"k", L"n", L"5"}}}));
    ASSERT_TRUE(db.Query(L"select Name as a, Num as b, Idt as a from T_Item"));
    std::vector<std::wstring> names;
    db.GetColumnNames(names);
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"a"}), names);
    SqlRows picked;
    ASSERT_TRUE(db.SelectColumns(names, picked));
    ASSERT_EQ(1u, picked.size());
    EXPECT_EQ((SqlRow{L"n", L"5", L"n"}), picked[0]);  // the first column of a repeated name

    SqlRows byCase;
    // Values come in the order of the request, not of the query, and a name without a column is
    // skipped without an error. Three names give two values here, so a caller must not pair names
    // and values by index.
    ASSERT_TRUE(db.SelectColumns({L"B", L"missing", L"A"}, byCase));
    EXPECT_EQ((SqlRow{L"5", L"n"}), byCase[0]);
    EXPECT_TRUE(db.SelectColumns({L"a"}, byCase));  // appends, does not clear
    EXPECT_EQ(2u, byCase.size());
}

class SqliteBlobTest : public SqliteTest, public testing::WithParamInterface<size_t> {};

TEST_P(SqliteBlobTest, BlobMovesBetweenFileAndCellUnchanged) {
    std::string bytes(GetParam(), '\0');
    // Since 131 is odd, 256 successive steps give 256 different bytes, starting 7, 138, 13. A
    // large blob thus holds zero bytes too, and a copy that stops at a null would be caught.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    std::wstring in = dir.File(L"in.bin"), out = dir.File(L"out.bin");
    ASSERT_TRUE(WriteWholeFile(in, bytes.data(), bytes.size()));
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt) values(?)", {L"b"}}}));
    // The trailing list holds values for the "?" marks alone, and the file fills the named
    // parameter. SQLite numbers both kinds together: :FileData is parameter 1 here and "?" is 2,
    // while in the inserts of the next test it is the other way round.
    ASSERT_TRUE(db.WriteBlobFromFile(L"update T_Item set Data = :FileData where Idt = ?", L":FileData", in, {L"b"}));
    ASSERT_TRUE(db.Query(L"select length(Data), typeof(Data) from T_Item where Idt = ?", {L"b"}));
    EXPECT_EQ(std::to_wstring(bytes.size()), db.Rows()[0][0]);
    // A file of zero bytes must be stored as a blob of length 0, not as a null.
    EXPECT_EQ(L"blob", db.Rows()[0][1]);
    if (bytes.empty()) {
        // An empty cell writes no file and leaves a stale one untouched.
        ASSERT_TRUE(WriteWholeFile(out, "stale", 5));
        EXPECT_FALSE(db.ReadBlobToFile(L"select Data from T_Item where Idt = ?", 0, out, {L"b"}));
        std::string stale;
        ASSERT_TRUE(ReadWholeFile(out, stale));
        EXPECT_EQ("stale", stale);
        return;
    }
    ASSERT_TRUE(db.ReadBlobToFile(L"select Data from T_Item where Idt = ?", 0, out, {L"b"}));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(out, back));
    // The strings are compared outside the macro, so a mismatch does not print up to a megabyte of
    // bytes.
    EXPECT_TRUE(back == bytes);
}

// Size 0 takes the early-return branch, 1 is the smallest real blob, and a megabyte is larger than
// the biggest SQLite page, so its cell spans many pages.
INSTANTIATE_TEST_SUITE_P(Sizes, SqliteBlobTest, testing::Values(0, 1, 1024 * 1024));

TEST_F(SqliteTest, BlobWriteCountsOnlyItsOwnChange) {
    std::wstring in = dir.File(L"in.bin");
    ASSERT_TRUE(WriteWholeFile(in, "abc", 3));
    // An earlier statement changed a row; the blob statement matching none must still fail.
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt) values(?)", {L"there"}}}));
    // An update that matches no row is no error to SQLite, so the call has to judge success by the
    // number of rows changed.
    EXPECT_FALSE(db.WriteBlobFromFile(L"update T_Item set Data = :FileData where Idt = ?", L":FileData", in, {L"absent"}));
    // A statement that fails while stepping is a failure too.
    EXPECT_FALSE(db.WriteBlobFromFile(L"insert into T_Item(Idt, Data) values(?, :FileData)", L":FileData", in, {L"there"}));
    // The row exists here, so it is the missing source file that makes the call fail.
    EXPECT_FALSE(db.WriteBlobFromFile(L"update T_Item set Data = :FileData where Idt = ?", L":FileData",
                                      dir.File(L"no-such-file"), {L"there"}));
    EXPECT_TRUE(db.WriteBlobFromFile(L"insert into T_Item(Idt, Data) values(?, :FileData)", L":FileData", in, {L"new"}));
}

TEST_F(SqliteTest, BlobReadTakesTheFirstNonEmptyRow) {
    std::wstring in = dir.File(L"in.bin"), out = dir.File(L"out.bin");
    ASSERT_TRUE(WriteWholeFile(in, "second", 6));
    ASSERT_TRUE(db.ExecTransaction({{L"insert into T_Item(Idt) values(?)", {L"1"}}, {L"insert into T_Item(Idt) values(?)", {L"2"}}}));
    ASSERT_TRUE(db.WriteBlobFromFile(L"update T_Item set Data = :FileData where Idt = ?", L":FileData", in, {L"2"}));
    // Row 1 has a null in Data and comes first, so the read has to pass over it and go on to row
    // 2.
    ASSERT_TRUE(db.ReadBlobToFile(L"select Data from T_Item order by ID", 0, out));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(out, back));
    EXPECT_EQ("second", back);
    EXPECT_FALSE(db.ReadBlobToFile(L"select nonsense", 0, out));
}
