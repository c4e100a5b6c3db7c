// The logged-in book kept in "conf.xml", the login password in memory, and the book template key.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Connections.h"
#include "CurrentBook.h"
#include "FileIo.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"

namespace {

TEST(CurrentBookTest, SetCurrentBookKeepsAndStoresTheName) {
    ShellFolders folders;
    // With new folders no book is logged in, and the name is empty, not an error.
    EXPECT_EQ(L"", GetCurrentBook());
    ASSERT_TRUE(SetCurrentBook(L"我的日记"));
    EXPECT_EQ(L"我的日记", GetCurrentBook());
    // One call has to keep the name in memory and in "conf.xml" alike; the getter, the global and
    // the file are checked separately so that none can lag behind.
    EXPECT_EQ(L"我的日记", g_CurBookName);
    EXPECT_EQ(L"我的日记", ConfGetCurDBFile());
}

TEST(CurrentBookTest, LoginPasswordStaysInMemoryOnly) {
    ShellFolders folders;
    EXPECT_EQ(L"", GetLoginPassword());
    SetLoginPassword(L"密码 secret");
    EXPECT_EQ(L"密码 secret", GetLoginPassword());
    SetLoginPassword(L"");
    EXPECT_EQ(L"", GetLoginPassword());
    // The password is set before the book is stored, so the file is written while the password is
    // in memory. Its ASCII letters look the same in UTF-8, which lets a plain byte search find a
    // leak.
    SetLoginPassword(L"secret-2");
    ASSERT_TRUE(SetCurrentBook(L"书"));
    std::string conf;
    ASSERT_TRUE(ReadWholeFile(folders.ProgramFile(L"conf.xml"), conf));
    EXPECT_EQ(std::string::npos, conf.find("secret"));
}

TEST(DefaultTmpIdtTest, NamesTheBooksTemplateRowApartFromTheCatalogue) {
    ShellFolders folders;
    EXPECT_EQ(L"def_tmp", GetDefaultTmpIdt());
    CSqlite& sys = GetSysDataDb();
    ASSERT_TRUE(sys.IsOpen());
    SqlRows rows;
    ASSERT_TRUE(QueryRows(sys, {L"select Idt from T_TmpS ", {}}, rows, nullptr, false));
    ASSERT_FALSE(rows.empty());
    for (const SqlRow& row : rows) {
        ASSERT_EQ(1u, row.size());
        EXPECT_NE(GetDefaultTmpIdt(), row[0]);
        // Catalogue keys all start with "idt_tmp_" and the book's own key does not, so the two
        // cannot collide.
        EXPECT_EQ(0u, row[0].find(L"idt_tmp_"));
    }

    // A catalogue picture becomes a book's current template under that key and reads back whole.
    std::wstring picture = folders.root.File(L"tile.png");
    // ReadBlobField writes the picture to a file, and WriteBlobField below reads it from there.
    // The file is thus the bridge between the two databases.
    ASSERT_TRUE(ReadBlobField(sys, L"Image_Page_R", L"T_TmpS", L"Idt", rows[0][0], picture));
    std::wstring bookPath = folders.DataFile(L"书.ddb");
    ASSERT_TRUE(::CopyFileW(folders.ProgramFile(L"DiaryData.db").c_str(), bookPath.c_str(), FALSE));
    // The shipped template has no key, so an empty password opens the copy.
    ASSERT_TRUE(OpenDiaryDb(bookPath, L"").IsOpen());
    ASSERT_TRUE(WriteBlobField(g_DiaryDb, L"Image_Page_R", L"T_TmpS", L"Idt", GetDefaultTmpIdt(), picture));
    std::wstring back = folders.root.File(L"back.png");
    ASSERT_TRUE(ReadBlobField(OpenDiaryDb(L"", L""), L"Image_Page_R", L"T_TmpS", L"Idt", GetDefaultTmpIdt(), back));
    std::string a, b;
    ASSERT_TRUE(ReadWholeFile(picture, a));
    ASSERT_TRUE(ReadWholeFile(back, b));
    // Two empty files would also be equal, so the comparison below proves something only when
    // there is content.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // These are the first four bytes of the PNG signature, so the stored field holds a real
    // picture.
    EXPECT_EQ(0u, a.find("\x89PNG"));
    CloseDiaryDb();
}

}  // namespace
