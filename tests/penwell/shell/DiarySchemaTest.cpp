// The schema step of a book: T_WndPos created when missing, "VER" advanced only when that worked.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ShippedFiles.h"
#include "DbNames.h"
#include "DiarySchema.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

// Checks UpgradeDiarySchema on real books: each test copies the shipped book into a temporary
// folder, brings its version row and table into a chosen state, upgrades to 66 and reads both
// back. This helper asks sqlite_master whether the table exists, so it works on a book without the
// table, where a query on the table itself would fail. The parameterised cases cover books that
// can be written; the separate tests cover a connection that refuses writes and a book that was
// never opened.
bool HasWndPos(CSqlite& book) {
    std::wstring name;
    return QueryValue(book, SqlStatement{L"SELECT name FROM sqlite_master WHERE type='table' AND name='T_WndPos'", {}},
                      name, nullptr, false) &&
           name == L"T_WndPos";
}

struct SchemaCase {
    const wchar_t* label;
    const wchar_t* storedVer;  // null: no "VER" row
    bool tableBefore;
    const wchar_t* verAfter;   // "" for no row
};

class SchemaCases : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(SchemaCases, BookEndsWithTheTableAndItsVersion) {
    const SchemaCase& c = GetParam();
    TempDir dir;
    const std::wstring path = CopyShipped(dir, L"DiaryData.db", L"book.ddb");
    ASSERT_FALSE(path.empty());
    CSqlite book;
    ASSERT_TRUE(book.Open(path, L""));
    // Removes whatever version the shipped book carries, so a null storedVer really means a book
    // without the row.
    ASSERT_TRUE(ExecSql(book, SqlStatement{L"DELETE FROM T_SysConf WHERE Idt='VER'", {}}, nullptr, false));
    if (c.storedVer) ASSERT_TRUE(SysConfSet(book, db::key::kVer, c.storedVer, nullptr));
    if (c.tableBefore) {
        ASSERT_TRUE(ExecSql(book, SqlStatement{db::kCreateWndPosSql, {}}, nullptr, false));
        // One row serves as a witness: had the upgrade dropped and rebuilt the table, the count
        // below would be 0 instead of 1.
        ASSERT_TRUE(ExecSql(book, SqlStatement{L"INSERT INTO T_WndPos (Idt, x, y, width, height) VALUES ('w', 1, 2, 3, 4)", {}},
                            nullptr, false));
    }
    EXPECT_TRUE(UpgradeDiarySchema(book, 66)) << c.label;
    EXPECT_TRUE(HasWndPos(book)) << c.label;
    // Missing, non-numeric and lower versions all end at 66, while 70 stays 70: the step raises a
    // version and does not lower it.
    EXPECT_EQ(c.verAfter, SysConfGet(book, db::key::kVer, nullptr)) << c.label;
    if (c.tableBefore) {
        std::wstring rows;
        ASSERT_TRUE(QueryValue(book, SqlStatement{L"SELECT COUNT(*) FROM T_WndPos", {}}, rows, nullptr, false));
        EXPECT_EQ(L"1", rows) << c.label << ": the stored positions stay";
    }
}

// The fourth case has the current version but no table, so the table must be made whatever the
// version says. The last one has a version above 66 and must keep it.
INSTANTIATE_TEST_SUITE_P(Books, SchemaCases,
                         ::testing::Values(SchemaCase{L"no VER", nullptr, false, L"66"},
                                           SchemaCase{L"VER 0", L"0", false, L"66"},
                                           SchemaCase{L"VER not a number", L"sixty", false, L"66"},
                                           SchemaCase{L"VER 66 without the table", L"66", false, L"66"},
                                           SchemaCase{L"table without VER", nullptr, true, L"66"},
                                           SchemaCase{L"VER 65 with the table", L"65", true, L"66"},
                                           SchemaCase{L"a newer book", L"70", true, L"70"}));

TEST(DiarySchemaTest, ReadOnlyBookKeepsItsVersionWhenTheTableCannotBeMade) {
    TempDir dir;
    const std::wstring path = CopyShipped(dir, L"DiaryData.db", L"book.ddb");
    {
        // A scope of its own ends this connection before the next one opens the same file.
        CSqlite book;
        ASSERT_TRUE(book.Open(path, L""));
        ASSERT_TRUE(SysConfSet(book, db::key::kVer, L"12", nullptr));
    }
    {
        // Read-only for this connection (file attributes do not stop a process of the administrator).
        CSqlite book;
        ASSERT_TRUE(book.Open(path, L""));
        ASSERT_TRUE(book.Query(L"PRAGMA query_only = 1"));
        EXPECT_FALSE(UpgradeDiarySchema(book, 66));
        EXPECT_FALSE(HasWndPos(book));
        // Were the version written although the table is missing, the book would claim a schema it
        // does not have.
        EXPECT_EQ(L"12", SysConfGet(book, db::key::kVer, nullptr));
    }
    // A fresh connection reads what is stored in the file, not what the refused one may have held.
    CSqlite book;
    ASSERT_TRUE(book.Open(path, L""));
    EXPECT_EQ(L"12", SysConfGet(book, db::key::kVer, nullptr));
    // Writable again, the next login upgrades it.
    EXPECT_TRUE(UpgradeDiarySchema(book, 66));
    EXPECT_EQ(L"66", SysConfGet(book, db::key::kVer, nullptr));
}

TEST(DiarySchemaTest, ClosedBookIsNotUpgraded) {
    CSqlite book;
    EXPECT_FALSE(UpgradeDiarySchema(book, 66));
}

}  // namespace
