// The SQL functions on copies of the shipped databases: queries, settings, records, inserts and blobs.
#include <gtest/gtest.h>

#include <string>

#include "DbNames.h"
#include "FileIo.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "TempDir.h"

namespace {

// Each test works on its own fresh copies of the two databases, so tests can insert and delete
// freely. The members are destroyed in reverse order of declaration, so both connections go before
// dir does; keep dir declared first.
class SqlFunctionsTest : public testing::Test {
protected:
    // The second copy is stored under another name, book.ddb. A fatal assertion in SetUp makes
    // GoogleTest skip the test body, so no test runs on a database that was not copied or did not
    // open.
    void SetUp() override {
        std::wstring user = CopyShipped(dir, L"UserData.db");
        std::wstring book = CopyShipped(dir, L"DiaryData.db", L"book.ddb");
        ASSERT_FALSE(user.empty());
        ASSERT_FALSE(book.empty());
        ASSERT_TRUE(userDb.Open(user, L""));
        ASSERT_TRUE(bookDb.Open(book, L""));
    }
    // Runs a statement that the test needs to succeed, without any error box.
    void Exec(CSqlite& db, const std::wstring& sql, const SqlValues& values = {}) {
        // ASSERT_TRUE returns from Exec only, not from the test that called it. A failed
        // preparation is therefore recorded as a failure, but the calling test still runs on.
        ASSERT_TRUE(ExecSql(db, {sql, values}, nullptr, false)) << db.LastError();
    }
    // This uses EXPECT_TRUE because the ASSERT macros need a function returning void. When the
    // query fails, the caller still gets whatever rows holds, so its own comparison may fail as
    // well.
    SqlRows Rows(CSqlite& db, const std::wstring& sql, const SqlValues& values = {}) {
        SqlRows rows;
        EXPECT_TRUE(QueryRows(db, {sql, values}, rows, nullptr, false)) << db.LastError();
        return rows;
    }
    TempDir dir;
    CSqlite userDb;
    CSqlite bookDb;
};

}  // namespace

TEST_F(SqlFunctionsTest, QueriesGiveRowsFirstRowAndValue) {
    // The six values bind to the placeholders from left to right, three to a row. Tests that read
    // the whole table need the shipped T_HelpS to have no rows.
    Exec(userDb, L"insert into T_HelpS (Idt, Disp, Url) values (?, ?, ?), (?, ?, ?)",
         {L"a", L"问题一", L"http://a", L"b", L"", L"http://b"});

    SqlRows rows;
    ASSERT_TRUE(QueryRows(userDb, {L"select Idt, Disp, Url from T_HelpS order by Idt", {}}, rows, nullptr, false));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((SqlRow{L"a", L"问题一", L"http://a"}), rows[0]);
    EXPECT_EQ((SqlRow{L"b", L"", L"http://b"}), rows[1]);

    // The stale content shows that the call replaces the row instead of appending to it. Selecting
    // Disp before Idt also shows that values come back in the order of the select list.
    SqlRow first{L"stale"};
    ASSERT_TRUE(QueryFirstRow(userDb, {L"select Disp, Idt from T_HelpS where Idt = ?", {L"a"}}, first, nullptr, false));
    EXPECT_EQ((SqlRow{L"问题一", L"a"}), first);

    std::wstring value = L"stale";
    EXPECT_TRUE(QueryValue(userDb, {L"select Url from T_HelpS where Idt = ?", {L"b"}}, value, nullptr, false));
    EXPECT_EQ(L"http://b", value);
}

TEST_F(SqlFunctionsTest, NoMatchSucceedsEmptyAndValueStaysUnchanged) {
    // Starting with a row in the list proves that a query without matches clears it; otherwise the
    // caller would take old rows for results.
    SqlRows rows{{L"stale"}};
    EXPECT_TRUE(QueryRows(userDb, {L"select Idt from T_HelpS where Idt = ?", {L"none"}}, rows, nullptr, false));
    EXPECT_TRUE(rows.empty());

    SqlRow first{L"stale"};
    EXPECT_TRUE(QueryFirstRow(userDb, {L"select Idt from T_HelpS", {}}, first, nullptr, false));
    EXPECT_TRUE(first.empty());

    std::wstring value = L"unchanged";
    // QueryValue differs from the two calls above: without a row it returns false and leaves the
    // variable alone. A caller can thus put a default in the variable beforehand.
    EXPECT_FALSE(QueryValue(userDb, {L"select Idt from T_HelpS", {}}, value, nullptr, false));
    EXPECT_EQ(L"unchanged", value);
}

TEST_F(SqlFunctionsTest, NullFirstValueIsAnEmptyValue) {
    // A row whose first value is NULL still counts as found. The result is true and the variable
    // is overwritten with an empty string, unlike the case without a row, where it keeps its
    // content.
    Exec(userDb, L"insert into T_HelpS (Idt, Disp) values (?, NULL)", {L"k"});
    std::wstring value = L"x";
    EXPECT_TRUE(QueryValue(userDb, {L"select Disp, Idt from T_HelpS", {}}, value, nullptr, false));
    EXPECT_EQ(L"", value);
}

TEST_F(SqlFunctionsTest, ValuesAreBoundNeverPlacedInText) {
    // Pasted into a quoted literal, this text would close the literal, end the statement and run
    // the delete. Bound as a value it is just an odd key, and the row "keep" shows that no delete
    // ran.
    const std::wstring hostile = L"x'); delete from T_HelpS; --";
    Exec(userDb, L"insert into T_HelpS (Idt) values (?)", {L"keep"});
    ASSERT_TRUE(SysConfSet(userDb, hostile, L"v'\"", nullptr));
    EXPECT_EQ(L"v'\"", SysConfGet(userDb, hostile, nullptr));
    EXPECT_EQ(1u, Rows(userDb, L"select Idt from T_HelpS").size());
}

// SysConfSet updates whatever row the key already has, however its value looks.
TEST_F(SqlFunctionsTest, SysConfSetUpdatesOrInserts) {
    // SysConfGet gives an empty string for an absent key as well as for an empty value. A setter
    // that chose between update and insert by the value read would add a second row in the "empty
    // value" case, so the row's existence has to decide.
    struct Case {
        const wchar_t* name;
        const wchar_t* seed;  // statement that prepares the key's row, or null for none
    } cases[] = {
        {L"absent", nullptr},
        {L"empty value", L"insert into T_SysConf (Idt, Value) values ('K', '')"},
        {L"null value", L"insert into T_SysConf (Idt, Value) values ('K', NULL)"},
        {L"old value", L"insert into T_SysConf (Idt, Value) values ('K', 'old')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the table removes the shipped settings and the row left by the previous case,
        // so each case starts from its seed alone.
        Exec(userDb, L"delete from T_SysConf");
        // This bystander row would change if the update lost its condition on the key.
        Exec(userDb, L"insert into T_SysConf (Idt, Value) values ('Other', 'o')");
        if (c.seed) Exec(userDb, c.seed);
        EXPECT_TRUE(SysConfSet(userDb, L"K", L"新值 😀", nullptr));
        EXPECT_EQ(L"新值 😀", SysConfGet(userDb, L"K", nullptr));
        // Reading the value back cannot reveal a duplicate row, so the rows of the key are counted
        // too.
        EXPECT_EQ(1u, Rows(userDb, L"select Idt from T_SysConf where Idt = 'K'").size());
        EXPECT_EQ(L"o", SysConfGet(userDb, L"Other", nullptr));
    }
    EXPECT_EQ(L"", SysConfGet(userDb, L"Absent", nullptr));
}

TEST_F(SqlFunctionsTest, SysConfKeepsDecimalTextOfColours) {
    // The number is above 2147483647, the largest signed 32-bit value. Passed through a signed int
    // it would be stored as -8267569 instead of 4286699727, hence the unsigned literal.
    ASSERT_TRUE(SysConfSet(bookDb, db::key::kLabelColor, std::to_wstring(0xFF81D8CFu), nullptr));
    EXPECT_EQ(L"4286699727", SysConfGet(bookDb, db::key::kLabelColor, nullptr));
}

TEST_F(SqlFunctionsTest, SetRecordUpdatesFirstMatchOrInsertsKeyAndPairs) {
    Exec(bookDb, L"insert into T_PageLabelS (IdtPage, DispLabel, Color) values ('p1', 'a', 1), ('p1', 'b', 2)");

    // Update: only the first row with the key changes.
    ASSERT_TRUE(SetRecord(bookDb, L"ID", L"T_PageLabelS", L"IdtPage", L"p1", nullptr,
                          {{L"DispLabel", L"新"}, {L"Color", L"4294967295"}}));
    // The second row has the same IdtPage and keeps its values, because the update addresses the
    // one row whose ID was looked up.
    EXPECT_EQ((SqlRows{{L"新", L"4294967295"}, {L"b", L"2"}}),
              Rows(bookDb, L"select DispLabel, Color from T_PageLabelS order by ID"));

    // Insert: the key column first, then the pairs.
    ASSERT_TRUE(SetRecord(bookDb, L"ID", L"T_PageLabelS", L"IdtPage", L"p2", nullptr, {{L"DispLabel", L"c"}}));
    // Color was not among the pairs, so it reads back as an empty string.
    EXPECT_EQ((SqlRows{{L"p2", L"c", L""}}),
              Rows(bookDb, L"select IdtPage, DispLabel, Color from T_PageLabelS where IdtPage = 'p2'"));
}

TEST_F(SqlFunctionsTest, SetRecordInsertsWhenTheFoundIdIsEmpty) {
    // The id column of the key's row is empty: the lookup finds no id and a new row is added.
    Exec(bookDb, L"insert into T_RichEditS (Idt, IdtPage) values ('RichEdit_1', NULL)");
    ASSERT_TRUE(SetRecord(bookDb, L"IdtPage", L"T_RichEditS", L"Idt", L"RichEdit_1", nullptr, {{L"IdtPage", L"p"}}));
    // In rowid order the old row comes first, still without IdtPage, and the new one follows with
    // "p". This differs from SysConfSet, which updates a row even when its value is NULL.
    EXPECT_EQ((SqlRows{{L""}, {L"p"}}),
              Rows(bookDb, L"select IdtPage from T_RichEditS where Idt = 'RichEdit_1' order by rowid"));
}

TEST_F(SqlFunctionsTest, PairListEndsAtFirstPairWithoutColumn) {
    // The pair with the empty column name acts as a terminator. DispLabel is stored, while Color
    // comes after the terminator and is ignored, so it reads back empty.
    ASSERT_TRUE(SetRecord(bookDb, L"ID", L"T_PageLabelS", L"IdtPage", L"p", nullptr,
                          {{L"DispLabel", L"a"}, {L"", L"end"}, {L"Color", L"7"}}));
    EXPECT_EQ((SqlRows{{L"a", L""}}), Rows(bookDb, L"select DispLabel, Color from T_PageLabelS"));
}

TEST_F(SqlFunctionsTest, SetRecordByKeysMatchesEveryKey) {
    // Only the first and fourth rows have both p1 and a. The second and third each meet just one
    // key, so matching on either key alone would change one of them as well.
    Exec(bookDb,
         L"insert into T_PageLabelS (IdtPage, DispLabel, Color) values "
         L"('p1', 'a', 1), ('p1', 'b', 2), ('p2', 'a', 3), ('p1', 'a', 4)");
    // Columns and values are matched by position: IdtPage takes the first value passed and
    // DispLabel the second.
    const std::vector<std::wstring> keys{L"IdtPage", L"DispLabel"};

    // Every row that meets both keys changes, no other.
    ASSERT_TRUE(SetRecordByKeys(bookDb, L"ID", L"T_PageLabelS", keys, {L"p1", L"a"}, nullptr, {{L"Color", L"9"}}));
    EXPECT_EQ((SqlRows{{L"9"}, {L"2"}, {L"3"}, {L"9"}}), Rows(bookDb, L"select Color from T_PageLabelS order by ID"));

    // No match: the pairs alone make the new row, keys included only as the caller lists them.
    ASSERT_TRUE(SetRecordByKeys(bookDb, L"ID", L"T_PageLabelS", keys, {L"p3", L"a"}, nullptr,
                                {{L"IdtPage", L"p3"}, {L"DispLabel", L"a"}, {L"Color", L"5"}}));
    EXPECT_EQ((SqlRows{{L"p3", L"a", L"5"}}),
              Rows(bookDb, L"select IdtPage, DispLabel, Color from T_PageLabelS where IdtPage = 'p3'"));
}

TEST_F(SqlFunctionsTest, SetRecordByKeysWithoutMatchingKeyListChangesNothing) {
    Exec(bookDb, L"insert into T_PageLabelS (IdtPage, DispLabel, Color) values ('p1', 'a', 1), ('p2', 'b', 2)");
    // The two lists must be of equal length, not empty, and free of empty column names. Cutting
    // them to the shorter length would leave IdtPage = 'p1' in both length cases and change the
    // first row.
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> columns, values;
    } cases[] = {
        {L"no keys", {}, {}},
        {L"fewer values", {L"IdtPage", L"DispLabel"}, {L"p1"}},
        {L"more values", {L"IdtPage"}, {L"p1", L"a"}},
        {L"empty column", {L""}, {L"p1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SetRecordByKeys(bookDb, L"ID", L"T_PageLabelS", c.columns, c.values, nullptr,
                                     {{L"Color", L"9"}}));
        // Comparing the whole table catches an unwanted update as well as an unwanted insert,
        // which would show as a third row.
        EXPECT_EQ((SqlRows{{L"1"}, {L"2"}}), Rows(bookDb, L"select Color from T_PageLabelS order by ID"));
    }
}

TEST_F(SqlFunctionsTest, DeleteRecordsDeletesOnlyMatchingRows) {
    Exec(bookDb, L"insert into T_PageLabelS (IdtPage, DispLabel) values ('p1', 'a'), ('p1', 'b'), ('p2', 'a')");
    // The pairs are joined with "and". The other two rows each meet one of the conditions, so
    // joining with "or" would delete all three.
    ASSERT_TRUE(DeleteRecords(bookDb, L"T_PageLabelS", nullptr, {{L"IdtPage", L"p1"}, {L"DispLabel", L"a"}}));
    EXPECT_EQ((SqlRows{{L"p1", L"b"}, {L"p2", L"a"}}),
              Rows(bookDb, L"select IdtPage, DispLabel from T_PageLabelS order by ID"));
}

// A pair list that is empty, or ends before its first pair, must never empty the table.
TEST_F(SqlFunctionsTest, DeleteRecordsRefusesAnEmptyCondition) {
    Exec(bookDb, L"insert into T_PageLabelS (IdtPage, DispLabel) values ('p1', 'a'), ('p2', 'b')");
    // The last list has a usable pair, but it stands after the terminator and does not count. All
    // three lists therefore give no condition at all.
    const SqlPairs lists[] = {{}, {{L"", L"p1"}}, {{L"", L""}, {L"IdtPage", L"p1"}}};
    for (const SqlPairs& pairs : lists) {
        EXPECT_FALSE(DeleteRecords(bookDb, L"T_PageLabelS", nullptr, pairs));
        EXPECT_EQ(2u, Rows(bookDb, L"select ID from T_PageLabelS").size());
    }
    // Emptying a table is said in the caller's own statement.
    EXPECT_TRUE(ExecSql(bookDb, {L"delete from T_PageLabelS", {}}, nullptr, false));
    EXPECT_TRUE(Rows(bookDb, L"select ID from T_PageLabelS").empty());
}

TEST_F(SqlFunctionsTest, ExecInsertGivesNewIdAndZeroWhenNothingWasInserted) {
    long long first = ExecInsert(userDb, {L"insert into T_WndPos (Idt) values (?)", {L"a"}}, nullptr, false);
    // Zero is the failure result of ExecInsert, so a real id has to be greater than zero to be
    // told apart from it.
    ASSERT_GT(first, 0);
    long long second = ExecInsert(userDb, {L"insert into T_WndPos (Idt) values (?)", {L"b"}}, nullptr, false);
    EXPECT_EQ(first + 1, second);

    // The first two statements fail, while the last two run without adding a row. SQLite's last
    // insert rowid keeps the id of the earlier insert in such cases, so returning it directly
    // would report the id of "b" instead of 0.
    const SqlStatement failing[] = {
        {L"insert into T_WndPos (ID, Idt) values (?, 'dup')", {std::to_wstring(first)}},  // key taken
        {L"insert into T_NoSuchTable (Idt) values ('x')", {}},
        {L"insert into T_WndPos (Idt) select Idt from T_WndPos where 0", {}},  // runs, inserts no row
        {L"update T_WndPos set x = 1", {}},                                       // runs, no insert
    };
    for (const SqlStatement& st : failing) {
        SCOPED_TRACE(st.sql);
        EXPECT_EQ(0, ExecInsert(userDb, st, nullptr, false));
    }
    EXPECT_EQ(2u, Rows(userDb, L"select ID from T_WndPos").size());
}

TEST_F(SqlFunctionsTest, ExecSqlListIsAllOrNothing) {
    // The first statement is valid and would succeed alone. Its row must be gone after the second
    // one fails, which shows that the list runs as one transaction.
    std::vector<SqlStatement> list{{L"insert into T_FontHistory (FontName) values (?)", {L"宋体"}},
                                   {L"insert into T_Missing (x) values (1)", {}}};
    EXPECT_FALSE(ExecSqlList(userDb, nullptr, false, list));
    EXPECT_TRUE(Rows(userDb, L"select FontName from T_FontHistory").empty());
    // Without the failing statement the same list is committed, so the earlier empty result came
    // from the rollback and not from the insert itself.
    list.pop_back();
    EXPECT_TRUE(ExecSqlList(userDb, nullptr, false, list));
    EXPECT_EQ((SqlRows{{L"宋体"}}), Rows(userDb, L"select FontName from T_FontHistory"));
    // An empty list succeeds on an open connection, whereas the same call on a closed one fails in
    // the next test.
    EXPECT_TRUE(ExecSqlList(userDb, nullptr, false, {}));
}

TEST_F(SqlFunctionsTest, ClosedConnectionFailsEverywhere) {
    CSqlite closed;
    SqlRows rows;
    SqlRow row;
    std::wstring value = L"v";
    EXPECT_FALSE(QueryRows(closed, {L"select 1", {}}, rows, nullptr, false));
    EXPECT_FALSE(QueryFirstRow(closed, {L"select 1", {}}, row, nullptr, false));
    EXPECT_FALSE(QueryValue(closed, {L"select 1", {}}, value, nullptr, false));
    EXPECT_FALSE(ExecSql(closed, {L"select 1", {}}, nullptr, false));
    EXPECT_EQ(0, ExecInsert(closed, {L"select 1", {}}, nullptr, false));
    EXPECT_FALSE(ExecSqlList(closed, nullptr, false, {}));
    EXPECT_EQ(L"", SysConfGet(closed, L"k", nullptr));
    EXPECT_FALSE(SysConfSet(closed, L"k", L"v", nullptr));
    EXPECT_FALSE(SetRecord(closed, L"ID", L"T", L"Idt", L"k", nullptr, {{L"a", L"b"}}));
    EXPECT_FALSE(DeleteRecords(closed, L"T", nullptr, {{L"a", L"b"}}));
    TempDir files;
    std::wstring src = files.File(L"src.bin");
    // The source file has to exist, so that the write below fails because of the connection and
    // not because of a missing file.
    ASSERT_TRUE(WriteWholeFile(src, "abc", 3));
    EXPECT_FALSE(WriteBlobField(closed, L"Data", L"T_SysConf", L"Idt", L"k", src));
    EXPECT_FALSE(ReadBlobField(closed, L"Data", L"T_SysConf", L"Idt", L"k", files.File(L"out.bin")));
    // A failed read must not leave an output file behind that could pass for a stored blob.
    EXPECT_FALSE(FileExists(files.File(L"out.bin")));
    EXPECT_FALSE(SetDbKey(closed, L"pw"));
}

TEST_F(SqlFunctionsTest, BlobsTravelThroughFiles) {
    std::string bytes(300000, '\0');
    // Because 131 is odd, the pattern runs through all 256 byte values (0, 131, 6, ...) before it
    // repeats. Zero bytes are among them, so code that treated the blob as text would cut it
    // short.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 256);
    std::wstring src = dir.File(L"图片.png"), out = dir.File(L"out.png");
    ASSERT_TRUE(WriteWholeFile(src, bytes.data(), bytes.size()));

    // Absent key: the row is made, then the blob is stored.
    ASSERT_TRUE(WriteBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"我的日记", src));
    EXPECT_EQ(1u, Rows(userDb, L"select Idt from T_TmpS where Idt = ?", {L"我的日记"}).size());
    ASSERT_TRUE(ReadBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"我的日记", out));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(out, back));
    // Comparing inside EXPECT_TRUE keeps GoogleTest from printing 300000 bytes when the contents
    // differ.
    EXPECT_TRUE(back == bytes);

    // Present key: the blob is replaced, no second row.
    ASSERT_TRUE(WriteWholeFile(src, "PNG2", 4));
    ASSERT_TRUE(WriteBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"我的日记", src));
    EXPECT_EQ(1u, Rows(userDb, L"select Idt from T_TmpS").size());
    // The output file still holds the 300000 bytes of the first read. It must be cut to the four
    // new bytes, or the comparison below would find old data after them.
    ASSERT_TRUE(ReadBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"我的日记", out));
    ASSERT_TRUE(ReadWholeFile(out, back));
    EXPECT_EQ("PNG2", back);

    // The login avatar lives in the Data column of its T_SysConf row beside the settings.
    ASSERT_TRUE(SysConfSet(userDb, db::key::kLoginKey, L"", nullptr));
    ASSERT_TRUE(WriteBlobField(userDb, L"Data", L"T_SysConf", L"Idt", db::key::kLoginImage, src));
    // Writing the blob made the row without a setting text, so SysConfGet returns an empty string
    // for it.
    EXPECT_EQ(L"", SysConfGet(userDb, db::key::kLoginImage, nullptr));
    EXPECT_TRUE(ReadBlobField(userDb, L"Data", L"T_SysConf", L"Idt", db::key::kLoginImage, dir.File(L"a.png")));
}

TEST_F(SqlFunctionsTest, BlobReadFailsForAbsentOrEmptyAndWriteForMissingFile) {
    std::wstring out = dir.File(L"out.bin");
    EXPECT_FALSE(ReadBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"absent", out));
    EXPECT_FALSE(FileExists(out));

    // A missing source file stores nothing; the key row it needed stays, with an empty blob.
    EXPECT_FALSE(WriteBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"book", dir.File(L"missing.png")));
    EXPECT_EQ((SqlRows{{L"book", L""}}), Rows(userDb, L"select Idt, Image_Page_R from T_TmpS"));
    EXPECT_FALSE(ReadBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"book", out));
    EXPECT_FALSE(FileExists(out));

    // With several rows of the key, the first non-empty blob is written.
    std::wstring src = dir.File(L"b.bin");
    ASSERT_TRUE(WriteWholeFile(src, "second", 6));
    // The key now has two rows, the older one still with an empty blob.
    Exec(userDb, L"insert into T_TmpS (Idt) values ('book')");
    // The blob is written by rowid because the key no longer identifies a single row. The highest
    // rowid belongs to the row just inserted, so the older row stays empty and the read has to
    // pass over it.
    ASSERT_TRUE(userDb.WriteBlobFromFile(L"update T_TmpS set Image_Page_R = :FileData where rowid = "
                                         L"(select max(rowid) from T_TmpS)",
                                         L":FileData", src));
    ASSERT_TRUE(ReadBlobField(userDb, L"Image_Page_R", L"T_TmpS", L"Idt", L"book", out));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(out, back));
    EXPECT_EQ("second", back);
}
