// The database files that the build ships in the program folder: their tables, columns, journal mode,
// the template catalogue and the window-position table of a book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbNames.h"
#include "FileIo.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

using namespace db;
using namespace db::col;

// Opens copies of the shipped databases and compares their structure and contents with what is
// written down here. The table of shapes gives file, table and column order, ExpectedType derives
// the declared type from the column name, and TableInfo reads the real definition through SQLite.
// OpenCopy puts the copies in the fixture's temporary folder, so tests that insert or alter leave
// the shipped files alone. Two tests go below SQL and look at raw bytes, those of the database
// header and of the stored pictures.
struct TableShape {
    const wchar_t* file;
    const wchar_t* table;
    std::vector<const wchar_t*> columns;  // in declared order; a blob column comes last
};

// Compared position by position, so a column added to a shipped table must be entered here at the
// same place. A table name may occur under several files, each with its own row.
const TableShape kShapes[] = {
    {L"UserData.db", kSysConf, {kIdt, kValue, kData}},
    {L"UserData.db", kWndPos, {kID, kIdt, kX, kY, kWidth, kHeight}},
    {L"UserData.db", kTmpS, {kIdt, kImagePageR}},
    {L"UserData.db", kIconS, {kIdt, kWidth, kHeight, kFileTitle, kDateTime, kIconData}},
    {L"UserData.db", kFontHistory, {kFontName, kDateTime}},
    {L"UserData.db", kHelpS, {kIdt, kDisp, kUrl}},
    {L"UserData.db", kColorHistory, {kID, kA, kR, kG, kB, kDateTime}},
    {L"SysData.db", kTmpS, {kIdt, kImagePageR}},
    {L"DiaryData.db", kSysConf, {kIdt, kValue, kData}},
    {L"DiaryData.db", kPageS, {kIdt, kCreateDateTime, kUpdateDateTime, kImageExt, kImageShot}},
    {L"DiaryData.db", kRichEditS, {kIdt, kIdtPage, kX, kY, kWidth, kHeight, kAlpha, kAutoChangeLine, kAutoExternWH,
                                   kIsEnableUrl, kText, kUpdateDateTime, kRtfData}},
    {L"DiaryData.db", kPageImageS, {kIdt, kIdtPage, kX, kY, kWidth, kHeight, kAlpha, kImageExt, kImageData}},
    {L"DiaryData.db", kLabelS, {kDisp, kColor, kUpdateDateTime}},
    {L"DiaryData.db", kPageLabelS, {kID, kIdtPage, kDispLabel, kColor, kUpdateDateTime}},
    {L"DiaryData.db", kTmpS, {kIdt, kImagePageR}},
};

// Declared types by column: ids and numbers INTEGER, pictures and RTF BLOB, the rest TEXT.
std::wstring ExpectedType(const std::wstring& column) {
    // The type depends on the column name alone, whatever the table. A new number or blob column
    // must be listed here, or it is expected to be TEXT.
    const wchar_t* integers[] = {kID, kX, kY, kWidth, kHeight, kAlpha, kAutoChangeLine, kAutoExternWH, kIsEnableUrl,
                                 kColor, kA, kR, kG, kB};
    const wchar_t* blobs[] = {kData, kImageShot, kRtfData, kImageData, kImagePageR, kIconData};
    for (const wchar_t* c : integers)
        if (column == c) return L"INTEGER";
    for (const wchar_t* c : blobs)
        if (column == c) return L"BLOB";
    return L"TEXT";
}

// Columns of a table as (name, declared type, primary key flag) rows.
SqlRows TableInfo(CSqlite& db, const std::wstring& table) {
    SqlRows rows;
    EXPECT_TRUE(QueryRows(db, {L"select name, type, pk from pragma_table_info(?)", {table}}, rows, nullptr, false));
    return rows;
}

class ShippedDbTest : public testing::Test {
protected:
    bool OpenCopy(const std::wstring& file, CSqlite& db, const std::wstring& as = L"") {
        // Each step runs only if the one before succeeded: an empty path means the copy failed,
        // and nothing is opened then.
        std::wstring path = CopyShipped(dir, file, as);
        return !path.empty() && db.Open(path, L"") && db.CheckKey(L"");
    }
    TempDir dir;
};

}  // namespace

TEST_F(ShippedDbTest, EveryTableHasItsColumnsWithDeclaredTypes) {
    for (const TableShape& shape : kShapes) {
        SCOPED_TRACE(std::wstring(shape.file) + L" " + shape.table);
        CSqlite db;
        ASSERT_TRUE(OpenCopy(shape.file, db, std::wstring(L"copy_") + shape.file));
        SqlRows info = TableInfo(db, shape.table);
        // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(shape.columns.size(), info.size());
        for (size_t i = 0; i < info.size(); ++i) {
            EXPECT_EQ(shape.columns[i], info[i][0]);
            EXPECT_EQ(ExpectedType(info[i][0]), info[i][1]) << info[i][0];
            // pk is the column's place in the primary key, 0 when it is not part of it. Only the
            // numeric id columns are keys; the text identifiers are ordinary columns.
            EXPECT_EQ(info[i][0] == kID ? L"1" : L"0", info[i][2]) << info[i][0];
        }
        // SQLite stores a row's values in declared order, so with large blobs at the end the small
        // columns can be read without walking through them.
        bool blobSeen = false;  // blobs come last
        for (const SqlRow& column : info) {
            if (column[1] == L"BLOB")
                blobSeen = true;
            else
                EXPECT_FALSE(blobSeen) << column[0] << " follows a blob";
        }
    }
}

TEST_F(ShippedDbTest, IdColumnsNumberThemselves) {
    CSqlite db;
    ASSERT_TRUE(OpenCopy(L"DiaryData.db", db));
    long long a = ExecInsert(db, {L"insert into T_PageLabelS (IdtPage) values ('p')", {}}, nullptr, false);
    // Emptying the table is the point of the test: an ordinary integer key would start again at 1,
    // whereas an AUTOINCREMENT one remembers the highest id given out.
    ASSERT_TRUE(ExecSql(db, {L"delete from T_PageLabelS", {}}, nullptr, false));
    long long b = ExecInsert(db, {L"insert into T_PageLabelS (IdtPage) values ('p')", {}}, nullptr, false);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a) << "ids are never reused";
}

TEST_F(ShippedDbTest, KeysAreIndexed) {
    struct Index {
        const wchar_t* file;
        const wchar_t* table;
        const wchar_t* column;
    } indexes[] = {
        {L"UserData.db", kSysConf, kIdt},      {L"UserData.db", kWndPos, kIdt},
        {L"UserData.db", kTmpS, kIdt},         {L"SysData.db", kTmpS, kIdt},
        {L"DiaryData.db", kSysConf, kIdt},     {L"DiaryData.db", kPageS, kIdt},
        {L"DiaryData.db", kRichEditS, kIdt},   {L"DiaryData.db", kRichEditS, kIdtPage},
        {L"DiaryData.db", kPageImageS, kIdt},  {L"DiaryData.db", kPageImageS, kIdtPage},
        {L"DiaryData.db", kPageLabelS, kIdtPage}, {L"DiaryData.db", kTmpS, kIdt},
    };
    for (const Index& ix : indexes) {
        SCOPED_TRACE(std::wstring(ix.file) + L" " + ix.table + L"." + ix.column);
        CSqlite db;
        ASSERT_TRUE(OpenCopy(ix.file, db, std::wstring(L"ix_") + ix.file));
        std::wstring found;
        // The query joins the table's indexes with their columns. seqno = 0 accepts only an index
        // that begins with the column, since a later position would not help a search by that
        // column alone.
        EXPECT_TRUE(QueryValue(db,
                               {L"select l.name from pragma_index_list(?) l, pragma_index_info(l.name) i "
                                L"where i.name = ? and i.seqno = 0",
                                {ix.table, ix.column}},
                               found, nullptr, false));
    }
}

TEST_F(ShippedDbTest, FilesUseARollbackJournalNotWal) {
    for (const wchar_t* file : {L"UserData.db", L"SysData.db", L"DiaryData.db"}) {
        SCOPED_TRACE(file);
        std::string bytes;
        // Reads the shipped file itself, not a copy, so these are the bytes as delivered.
        ASSERT_TRUE(ReadWholeFile(ProgramDirFile(file), bytes));
        // The SQLite header is 100 bytes long; the check also covers the reads at offsets 18 and
        // 19, where 2 would mean WAL.
        ASSERT_GT(bytes.size(), 100u);
        // The explicit length 16 keeps the zero byte that ends the signature.
        EXPECT_EQ(0, bytes.compare(0, 16, std::string("SQLite format 3\0", 16)));
        EXPECT_EQ(1, bytes[18]) << "write version: legacy journal";
        EXPECT_EQ(1, bytes[19]) << "read version: legacy journal";
        CSqlite db;
        ASSERT_TRUE(OpenCopy(file, db, std::wstring(L"j_") + file));
        std::wstring mode;
        // Asks SQLite as well, because the header only tells WAL from rollback and not which kind
        // of rollback journal is in use.
        ASSERT_TRUE(QueryValue(db, {L"PRAGMA journal_mode", {}}, mode, nullptr, false));
        EXPECT_EQ(L"delete", mode);
    }
}

TEST_F(ShippedDbTest, TemplateCatalogueHoldsDrawnPngPictures) {
    CSqlite db;
    ASSERT_TRUE(OpenCopy(L"SysData.db", db));
    SqlRows rows;
    ASSERT_TRUE(QueryRows(db, {L"select idt from T_TmpS ", {}}, rows, nullptr, true));
    ASSERT_GE(rows.size(), 3u);
    for (const SqlRow& row : rows) {
        SCOPED_TRACE(row[0]);
        // find returning 0 means that the name starts with the prefix, not merely contains it.
        EXPECT_EQ(0u, row[0].find(L"idt_tmp_"));
        std::wstring file = dir.File(row[0] + L".png");
        ASSERT_TRUE(ReadBlobField(db, kImagePageR, kTmpS, kIdt, row[0], file));
        std::string png;
        ASSERT_TRUE(ReadWholeFile(file, png));
        // A PNG's 8-byte signature and its first chunk, 4 + 4 + 13 + 4 bytes, make 33, so the
        // reads below stay inside the data.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(0, png.compare(0, 8, "\x89PNG\r\n\x1a\n"));
        // The chunk type follows the signature and a 4-byte length, hence offset 12; width and
        // height come next at 16 and 20.
        EXPECT_EQ(0, png.compare(12, 4, "IHDR"));
        // PNG numbers are big-endian: 00 00 01 40 gives 320. The casts stop bytes from 0x80 up
        // from being extended as negative values.
        auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_GE(be32(16), 320u);  // width
        EXPECT_GE(be32(20), 200u);  // height
    }
}

TEST_F(ShippedDbTest, FreshFilesHoldNoSettingsOrPages) {
    CSqlite user, book;
    ASSERT_TRUE(OpenCopy(L"UserData.db", user));
    ASSERT_TRUE(OpenCopy(L"DiaryData.db", book));
    SqlRows rows;
    EXPECT_TRUE(QueryRows(user, {L"select Idt from T_SysConf", {}}, rows, nullptr, false));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(QueryRows(book, {L"select Idt from T_PageS", {}}, rows, nullptr, false));
    EXPECT_TRUE(rows.empty());
    // No stored version: the first login runs the schema upgrade.
    EXPECT_EQ(L"", SysConfGet(book, key::kVer, nullptr));
}

// The book template lacks T_WndPos; the program's own definition adds it, the same as the user database's.
TEST_F(ShippedDbTest, HeldWndPosDefinitionMatchesAndCompletesTheBook) {
    CSqlite user, book;
    ASSERT_TRUE(OpenCopy(L"UserData.db", user));
    ASSERT_TRUE(OpenCopy(L"DiaryData.db", book));
    // Establishes the starting point: without it, a template that already had the table would make
    // the next statement fail for an unclear reason.
    EXPECT_TRUE(TableInfo(book, kWndPos).empty());
    ASSERT_TRUE(ExecSql(book, {kCreateWndPosSql, {}}, nullptr, false));
    EXPECT_FALSE(ExecSql(book, {kCreateWndPosSql, {}}, nullptr, false)) << "a second upgrade fails harmlessly";
    // Compares name, type and key flag of each column in order, so a change to only one of the two
    // definitions is noticed.
    EXPECT_EQ(TableInfo(user, kWndPos), TableInfo(book, kWndPos));

    // Uses the predefined Static class, so no window class has to be registered, and the window is
    // never shown. A bare popup has no frame, so its rectangle is exactly the 480 x 325 asked for.
    HWND wnd = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 60, 70, 480, 325, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, wnd);
    EXPECT_TRUE(SaveWndPos(L"Penwell", wnd, book));
    ::MoveWindow(wnd, 0, 0, 10, 10, FALSE);
    // The window was moved away and shrunk to 10 x 10 first, so the expected values can only come
    // from the stored row.
    EXPECT_TRUE(LoadWndPos(book, wnd, L"Penwell"));
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    EXPECT_EQ(60, rc.left);
    EXPECT_EQ(480, rc.right - rc.left);
    ::DestroyWindow(wnd);
}
