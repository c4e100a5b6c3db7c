// The login's book list: names of the data folder's books, the preselected entry, a book's path.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FileIo.h"
#include "LoginBooks.h"
#include "TempDir.h"

namespace {

using Names = std::vector<std::wstring>;

// Checks the functions behind the login's book list, from the files of a folder to a full path.
// ListBookNames gives sorted names without their extension, PreselectBook turns a remembered name
// into an index of that list, and BookFilePath goes back from a name to a file.
TEST(LoginBooksTest, OnlyFilesWithTheBookExtensionAreListed) {
    TempDir dir;
    for (const wchar_t* name : {L"日记.ddb", L"b.DDB", L"a.ddb", L"x.ddbak", L"y.ddb.bak", L"noext", L".ddb",
                                L"c.d.ddb", L"UserData.db"})
        ASSERT_TRUE(WriteWholeFile(dir.File(name), "x", 1));
    // A folder whose name ends like a book's must stay out of the list.
    ASSERT_TRUE(::CreateDirectoryW(dir.File(L"folder.ddb").c_str(), nullptr));
    Names names = ListBookNames(dir.Path());
    // Either case of the extension counts, and only the last one is cut, so "c.d.ddb" gives "c.d".
    // The bare ".ddb" has no name left and is dropped.
    EXPECT_EQ((Names{L"a", L"b", L"c.d", L"日记"}), names);
    EXPECT_EQ(names, ListBookNames(dir.Path() + L"\\"));
    EXPECT_TRUE(ListBookNames(L"").empty());
    EXPECT_TRUE(ListBookNames(dir.File(L"missing")).empty());
}

TEST(LoginBooksTest, PreselectionMatchesTheRememberedBookExactlyElseTheFirst) {
    const Names names{L"Alpha", L"alpha2", L"Beta", L"日记"};
    struct Case {
        const wchar_t* remembered;
        int expected;
    } cases[] = {
        {L"Beta", 2}, {L"beta", 2}, {L"BETA", 2}, {L"alpha2", 1}, {L"alpha", 0}, {L"日记", 3},
        {L"Bet", 0},  // a prefix is no match
        {L"Gamma", 0}, {L"", 0},
    };
    // Case is ignored, but the whole name must match. Anything unknown falls back to index 0.
    for (const Case& c : cases) EXPECT_EQ(c.expected, PreselectBook(names, c.remembered)) << c.remembered;
    // An empty list has no first entry to fall back to, hence -1.
    EXPECT_EQ(-1, PreselectBook(Names{}, L"Beta"));
}

TEST(LoginBooksTest, BookPathIsBuiltFromAPlainNameOnly) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\data\\", L"日记", L"C:\\data\\日记.ddb"},
        {L"C:\\data", L"a.b", L"C:\\data\\a.b.ddb"},
        {L"C:\\data\\", L"", L""},
        {L"C:\\data\\", L"..\\x", L""},
        {L"C:\\data\\", L"sub/x", L""},
        {L"C:\\data\\", L"C:x", L""},
        {L"C:\\data\\", L"..", L""},
        {L"", L"a", L""},
    };
    // Separators, a drive colon and ".." could lead out of the data folder, so they give an empty
    // path; a dot inside a name is fine.
    for (const Case& c : cases) EXPECT_EQ(c.expected, BookFilePath(c.folder, c.name)) << c.name;
}

TEST(LoginBooksTest, PasswordIsTrimmedOfWhiteSpace) {
    EXPECT_EQ(L"a b", TrimPassword(L"  a b\t\r\n"));
    // U+3000 is the full-width space that Chinese input methods produce; it is trimmed like a
    // blank.
    EXPECT_EQ(L"密码", TrimPassword(L"\x3000密码 "));
    EXPECT_EQ(L"", TrimPassword(L"   "));
    EXPECT_EQ(L"", TrimPassword(L""));
}

}  // namespace
