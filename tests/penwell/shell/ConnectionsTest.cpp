// The three connections: the user database made from its template, the system database, and the
// book opened, proved, kept and closed by OpenDiaryDb.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Connections.h"
#include "DbNames.h"
#include "FileIo.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"

namespace {

using namespace db;

// The wrong passwords below include this one cut short, lengthened or with another last digit, so
// a comparison of prefixes would be caught.
const wchar_t kPassword[] = L"日记密码1";

// A book made from the shipped template, keyed with kPassword, with one marker setting.
std::wstring MakeBook(const ShellFolders& folders, const std::wstring& name, const std::wstring& marker) {
    // Returns the book's full path, or an empty string when any step fails, which the callers
    // assert on.
    std::wstring path = folders.DataFile(name + L".ddb");
    if (!::CopyFileW(folders.ProgramFile(L"DiaryData.db").c_str(), path.c_str(), FALSE)) return std::wstring();
    CSqlite book;
    // The order matters: the shipped template opens with an empty password, then gets its key, and
    // the marker is written last. Reading the marker back later proves that the right book was
    // opened and decrypted.
    if (!book.Open(path, L"") || !SetDbKey(book, kPassword) || !SysConfSet(book, key::kCurPageIdt, marker, nullptr))
        return std::wstring();
    return path;
}

TEST(UserDataDbTest, MissingUserDatabaseIsCopiedFromTheTemplate) {
    ShellFolders folders;
    // GetUserDataDb finds its folder through the DBDir value in "conf.xml", so this has to come
    // before the first call.
    ASSERT_TRUE(ConfSetDBDir(folders.data));
    ASSERT_FALSE(FileExists(folders.DataFile(L"UserData.db")));
    CSqlite& db = GetUserDataDb();
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(&g_UserDataDb, &db);
    EXPECT_EQ(folders.DataFile(L"UserData.db"), db.GetPath());
    EXPECT_TRUE(SysConfSet(db, key::kUiFont, L"宋体", nullptr));
    // The second call gives back the same connection, now open, with the value just written; it
    // does not copy the template again.
    EXPECT_EQ(L"宋体", SysConfGet(GetUserDataDb(), key::kUiFont, nullptr));
    // The template stays as shipped.
    CSqlite templ;
    ASSERT_TRUE(templ.Open(folders.ProgramFile(L"UserData.db"), L""));
    EXPECT_EQ(L"", SysConfGet(templ, key::kUiFont, nullptr));
}

TEST(UserDataDbTest, ExistingUserDatabaseIsOpenedNotReplaced) {
    ShellFolders folders;
    // The folder is stored without its closing backslash, and the database must still be found
    // inside it, not beside it under a joined name.
    ASSERT_TRUE(ConfSetDBDir(folders.data.substr(0, folders.data.size() - 1)));  // without its backslash
    ASSERT_TRUE(::CopyFileW(folders.ProgramFile(L"UserData.db").c_str(), folders.DataFile(L"UserData.db").c_str(), TRUE));
    {
        // The block limits this connection to writing the marker, before GetUserDataDb opens the
        // same file. A copy made from the template would not hold the colour.
        CSqlite user;
        ASSERT_TRUE(user.Open(folders.DataFile(L"UserData.db"), L""));
        ASSERT_TRUE(SysConfSet(user, key::kAppColor, L"4278190335", nullptr));
    }
    ASSERT_TRUE(GetUserDataDb().IsOpen());
    EXPECT_EQ(L"4278190335", SysConfGet(GetUserDataDb(), key::kAppColor, nullptr));
}

TEST(UserDataDbTest, StaysClosedWhenItCannotBeMadeOrRead) {
    struct Case {
        const char* name;
        bool setFolder;
        bool removeTemplate;
        // Null and "" differ: null leaves the file missing, while "" creates a file of zero bytes,
        // which must not be replaced by the template either.
        const char* userFile;  // bytes of an existing user database, or null
    };
    const Case cases[] = {
        {"no data folder set", false, false, nullptr},
        {"no template", true, true, nullptr},
        {"not a database", true, false, "this is not a database, only some text that fills a page"},
        {"empty file", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFolders folders;
        // The connection is a global that outlives a row, so it is closed to let each row start
        // from the same state.
        g_UserDataDb.Close();
        if (c.setFolder) {
            ASSERT_TRUE(ConfSetDBDir(folders.data));
        }
        if (c.removeTemplate) {
            ASSERT_TRUE(::DeleteFileW(folders.ProgramFile(L"UserData.db").c_str()));
        }
        // A std::string must not be built from a null pointer, hence the choice.
        std::string bytes = c.userFile ? c.userFile : "";
        if (c.userFile) {
            ASSERT_TRUE(WriteWholeFile(folders.DataFile(L"UserData.db"), bytes.data(), bytes.size()));
        }
        wchar_t current[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, current);
        // With no data folder set, a bare file name would resolve against the current directory.
        // Whether a file was there already is noted now, so the check at the end finds only one
        // that this row made.
        bool wasInCurrent = FileExists(std::wstring(current) + L"\\UserData.db");

        EXPECT_FALSE(GetUserDataDb().IsOpen());
        // Writing through the closed connection has to report failure and not appear to succeed.
        EXPECT_FALSE(SysConfSet(GetUserDataDb(), key::kUiFont, L"x", nullptr));
        if (c.userFile) {
            std::string after;
            ASSERT_TRUE(ReadWholeFile(folders.DataFile(L"UserData.db"), after));
            EXPECT_EQ(bytes, after) << "an unreadable user database is never replaced";
        } else {
            EXPECT_FALSE(FileExists(folders.DataFile(L"UserData.db")));
        }
        EXPECT_EQ(wasInCurrent, FileExists(std::wstring(current) + L"\\UserData.db"));
    }
}

// Unlike the user database, this one lies in the program folder and needs no DBDir value.
TEST(SysDataDbTest, OpensTheProgramFoldersSystemDatabase) {
    ShellFolders folders;
    CSqlite& db = GetSysDataDb();
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(&g_SysDataDb, &db);
    EXPECT_EQ(folders.ProgramFile(L"SysData.db"), db.GetPath());
    SqlRows rows;
    ASSERT_TRUE(QueryRows(db, {L"select Idt from T_TmpS ", {}}, rows, nullptr, false));
    EXPECT_FALSE(rows.empty());
}

TEST(SysDataDbTest, StaysClosedWithoutItsFile) {
    ShellFolders folders(false);
    EXPECT_FALSE(GetSysDataDb().IsOpen());
    // SQLite by default creates a missing file on opening, so the absence of the file is checked
    // as well as the closed connection.
    EXPECT_FALSE(FileExists(folders.ProgramFile(L"SysData.db")));
}

TEST(DiaryDbTest, OpenAndCheckDiaryDbProvesThePassword) {
    ShellFolders folders;
    std::wstring path = MakeBook(folders, L"我的日记", L"idt_page_1");
    ASSERT_FALSE(path.empty());
    std::string head;
    ASSERT_TRUE(ReadWholeFile(path, head));
    // An unencrypted SQLite file begins with these 15 characters and a zero byte. Their absence
    // shows that SetDbKey encrypted the file, without which the password checks below would mean
    // little.
    EXPECT_NE(0, head.compare(0, 15, "SQLite format 3")) << "the file is encrypted";

    for (const wchar_t* wrong : {L"", L"日记密码", L"日记密码12", L"wrong"}) {
        SCOPED_TRACE(testing::Message() << wrong[0]);
        EXPECT_FALSE(OpenAndCheckDiaryDb(path, wrong));
        // A refused password must also leave the global connection closed, not open on a book that
        // cannot be read.
        EXPECT_FALSE(g_DiaryDb.IsOpen());
    }
    ASSERT_TRUE(OpenAndCheckDiaryDb(path, kPassword));
    EXPECT_EQ(path, g_DiaryDb.GetPath());
    EXPECT_EQ(L"idt_page_1", SysConfGet(g_DiaryDb, key::kCurPageIdt, nullptr));
    // A second check on the open book proves the password again without reopening it.
    EXPECT_TRUE(OpenAndCheckDiaryDb(path, kPassword));
    g_DiaryDb.Close();
}

TEST(DiaryDbTest, RightAndWrongPasswords) {
    ShellFolders folders;
    std::wstring path = MakeBook(folders, L"我的日记", L"mark");
    ASSERT_FALSE(path.empty());

    EXPECT_FALSE(OpenDiaryDb(L"", L"").IsOpen()) << "an empty path leaves the connection as it is";
    for (const wchar_t* wrong : {L"", L"日记密码", L"WRONG"}) {
        CSqlite& db = OpenDiaryDb(path, wrong);
        EXPECT_EQ(&g_DiaryDb, &db);
        EXPECT_FALSE(db.IsOpen());
    }
    ASSERT_TRUE(OpenDiaryDb(path, kPassword).IsOpen());
    // An empty path means the book that is open now, so its marker can be read without naming the
    // file.
    EXPECT_EQ(L"mark", SysConfGet(OpenDiaryDb(L"", L""), key::kCurPageIdt, nullptr));

    // The open book in other letter case, with no or the same password: returned unchanged.
    std::wstring upper = path;
    for (wchar_t& ch : upper) ch = static_cast<wchar_t>(::towupper(ch));
    // Guards the test itself: if upper-casing changed nothing, the calls below would not test
    // letter case at all.
    ASSERT_NE(path, upper);
    EXPECT_TRUE(OpenDiaryDb(upper, L"").IsOpen());
    EXPECT_TRUE(OpenDiaryDb(upper, kPassword).IsOpen());
    // The path keeps its first spelling, which shows that the book was not opened again under the
    // upper-case name.
    EXPECT_EQ(path, g_DiaryDb.GetPath());

    // A different password for the open book is proved: a wrong one is refused, not accepted.
    EXPECT_FALSE(OpenDiaryDb(path, L"日记密码2").IsOpen());
    // The refused password did not replace the one that opened the book.
    ASSERT_TRUE(OpenDiaryDb(path, L"").IsOpen());
    EXPECT_EQ(L"mark", SysConfGet(g_DiaryDb, key::kCurPageIdt, nullptr));
    CloseDiaryDb();
}

TEST(DiaryDbTest, CloseThenReopenWithTheKeptPassword) {
    ShellFolders folders;
    std::wstring path = MakeBook(folders, L"书一", L"one");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(OpenDiaryDb(path, kPassword).IsOpen());

    CloseDiaryDb();
    EXPECT_FALSE(g_DiaryDb.IsOpen());
    // After closing, an empty path does not bring the book back; a path has to be given again.
    EXPECT_FALSE(OpenDiaryDb(L"", L"").IsOpen());
    // The closed book's file can be renamed now.
    std::wstring renamed = folders.DataFile(L"书二.ddb");
    ASSERT_TRUE(::MoveFileW(path.c_str(), renamed.c_str()));

    // The kept password outlives CloseDiaryDb and is not tied to a path, so the renamed book opens
    // without it being typed again.
    ASSERT_TRUE(OpenDiaryDb(renamed, L"").IsOpen());
    EXPECT_EQ(renamed, g_DiaryDb.GetPath());
    EXPECT_EQ(L"one", SysConfGet(g_DiaryDb, key::kCurPageIdt, nullptr));
    CloseDiaryDb();
}

TEST(DiaryDbTest, AnotherBookReplacesTheOpenOne) {
    ShellFolders folders;
    std::wstring first = MakeBook(folders, L"甲", L"first");
    std::wstring second = MakeBook(folders, L"乙", L"second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(OpenDiaryDb(first, kPassword).IsOpen());
    // Both books were keyed with kPassword, so the password kept from the first also opens the
    // second.
    ASSERT_TRUE(OpenDiaryDb(second, L"").IsOpen());
    EXPECT_EQ(second, g_DiaryDb.GetPath());
    EXPECT_EQ(L"second", SysConfGet(g_DiaryDb, key::kCurPageIdt, nullptr));
    // A missing book leaves the connection closed.
    EXPECT_FALSE(OpenDiaryDb(folders.DataFile(L"丙.ddb"), kPassword).IsOpen());
    // A failed open must not leave a new, empty book behind.
    EXPECT_FALSE(FileExists(folders.DataFile(L"丙.ddb")));
}

}  // namespace
