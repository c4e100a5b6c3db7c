// The page search without windows: snippets around the hit, LIKE escaping and case folding, dates, and
// one result per page with the newer page first, on a copy of the shipped book.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "PageSearch.h"
#include "ShippedFiles.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "TempDir.h"

namespace {

// Checks the page search from its text helpers up to whole queries. The table-driven cases here
// and the tests after them call the snippet, escaping, folding and date functions directly,
// without a database. The fixture further down opens a fresh copy of the book for each test; its
// helpers insert pages first and then boxes that name their page, and the search results are
// compared by page, date and snippets.
struct SnippetCase {
    const wchar_t* name;
    std::wstring text;
    std::wstring needle;
    std::wstring snippet;
};

// Ten code units are kept on each side and an ellipsis marks a side that lost text. With the hit
// at 11 the head starts at 1 and gains the dots; at 10 nothing is cut. A cut that would split a
// surrogate pair moves outwards: in the head case the hit is at 12, so the cut at 2 falls inside
// the pair at 1 and 2 and goes back to 1. A needle that is not found counts as an empty hit at 0.
TEST(PageSearchSnippet, CutsTenCharactersEachSideOfTheHit) {
    const std::wstring pair = L"\U0001F600";  // one character outside the basic plane: two code units
    const SnippetCase cases[] = {
        {L"hit at 0", L"HELLOabcdefghijklmnop", L"HELLO", L"HELLOabcdefghij..."},
        {L"hit at 3", L"abcXYZ0123456789qrs", L"XYZ", L"abcXYZ0123456789..."},
        {L"hit at 10", L"0123456789XYZ", L"XYZ", L"0123456789XYZ"},
        {L"hit at 11", L"0123456789aXYZ", L"XYZ", L"...123456789aXYZ"},
        {L"hit at 12", L"0123456789abXYZ-tail", L"XYZ", L"...23456789abXYZ-tail"},
        {L"short tail", L"ab XYZ cd", L"XYZ", L"ab XYZ cd"},
        {L"exact tail of ten", L"XYZ0123456789", L"XYZ", L"XYZ0123456789"},
        {L"tail of eleven", L"XYZ0123456789a", L"XYZ", L"XYZ0123456789..."},
        {L"whole text is the hit", L"XYZ", L"XYZ", L"XYZ"},
        {L"ASCII case folded, the text's own letters", L"Hello World", L"world", L"Hello World"},
        {L"Chinese", L"昨天今天天气很好，我们去公园散步吧，然后回家", L"公园", L"...今天天气很好，我们去公园散步吧，然后回家"},
        {L"hit not found starts at the beginning", L"abcdefghijklmnopqrstuvwxyz", L"Ä", L"abcdefghij..."},
        {L"pair at the head's cut kept whole", L"a" + pair + L"bcdefghijXYZ", L"XYZ",
         L"..." + pair + L"bcdefghijXYZ"},
        {L"pair at the tail's cut kept whole", L"XYZabcdefghi" + pair + L"tail", L"XYZ",
         L"XYZabcdefghi" + pair + L"..."},
    };
    for (const SnippetCase& c : cases) EXPECT_EQ(c.snippet, MakeSearchSnippet(c.text, c.needle)) << c.name;
}

// The backslash is the escape character, so it has to be doubled itself, or it would escape
// whatever follows it in the pattern.
TEST(PageSearchSnippet, LikeEscapingAndFoldedFind) {
    EXPECT_EQ(L"50\\% a\\_b c\\\\d", EscapeLikeText(L"50% a_b c\\d"));
    EXPECT_EQ(6u, FindFoldedAscii(L"Hello World", L"wORLD"));
    EXPECT_EQ(std::wstring::npos, FindFoldedAscii(L"Hello", L"Hello!"));
    EXPECT_EQ(std::wstring::npos, FindFoldedAscii(L"Ärger", L"ärger"));  // LIKE folds ASCII letters only
}

// The time part is optional and dropped; text that cannot be read as a date gives an empty string,
// not an error.
TEST(PageSearchSnippet, DatesAreYearMonthDayWithoutLeadingZeros) {
    EXPECT_EQ(L"2024年1月31日", SearchDateText(L"2024-01-31 08:09:10"));
    EXPECT_EQ(L"2023年12月5日", SearchDateText(L"2023-12-05"));
    EXPECT_EQ(L"", SearchDateText(L"not a date"));
    EXPECT_EQ(L"", SearchDateText(L""));
}

// A fatal failure in SetUp keeps the test body from running, so the tests can rely on an open
// book. The helpers that use ASSERT macros return void because those macros need it, and such a
// failure leaves only the helper, not the calling test.
class PageSearchBook : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = CopyShipped(dir_, L"DiaryData.db", L"book.ddb");
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(book_.Open(path, L""));
    }
    void Page(const std::wstring& idt, const std::wstring& created) {
        ASSERT_TRUE(ExecSql(book_, {L"insert into T_PageS (Idt, CreateDateTime, UpdateDateTime) values (?, ?, ?)",
                                    {idt, created, created}},
                            nullptr, false));
    }
    // The counter gives each box an Idt of its own, box1, box2 and so on. All boxes share one
    // UpdateDateTime, so that column cannot tell their order.
    void Box(const std::wstring& page, const std::wstring& text) {
        ASSERT_TRUE(ExecSql(book_,
                            {L"insert into T_RichEditS (Idt, IdtPage, Text, UpdateDateTime) values (?, ?, ?, ?)",
                             {L"box" + std::to_wstring(++boxes_), page, text, L"2024-01-01 00:00:00"}},
                            nullptr, false));
    }
    // EXPECT rather than ASSERT, as this function returns a value; after a failed search the
    // caller still gets whatever is in the list.
    std::vector<PageSearchResult> Search(const std::wstring& text) {
        std::vector<PageSearchResult> out;
        EXPECT_TRUE(SearchPages(book_, text, nullptr, false, out));
        return out;
    }
    // Keeps the order of the results, so comparing the lists checks the sorting as well.
    static std::vector<std::wstring> Pages(const std::vector<PageSearchResult>& results) {
        std::vector<std::wstring> idts;
        for (const PageSearchResult& r : results) idts.push_back(r.pageIdt);
        return idts;
    }

    // Declared before the book so that it is destroyed after it: the database object goes first,
    // then the directory holding its file.
    TempDir dir_;
    CSqlite book_;
    int boxes_ = 0;
};

// Taken as a wildcard, the percent sign in "50%" would also find "500 apples", and "%" alone would
// find all three pages. An empty search text finds nothing, although an empty LIKE pattern between
// wildcards would match every box.
TEST_F(PageSearchBook, PercentUnderscoreAndBackslashMatchOnlyThemselves) {
    Page(L"p1", L"2024-01-01 10:00:00");
    Page(L"p2", L"2024-01-02 10:00:00");
    Page(L"p3", L"2024-01-03 10:00:00");
    Box(L"p1", L"50% off today");
    Box(L"p2", L"500 apples");
    Box(L"p3", L"a_c and c:\\dir");
    EXPECT_EQ((std::vector<std::wstring>{L"p1"}), Pages(Search(L"50%")));
    EXPECT_EQ((std::vector<std::wstring>{L"p3"}), Pages(Search(L"a_c")));
    EXPECT_TRUE(Search(L"b_c").empty());
    EXPECT_EQ((std::vector<std::wstring>{L"p3"}), Pages(Search(L"c:\\dir")));
    EXPECT_EQ((std::vector<std::wstring>{L"p1"}), Pages(Search(L"%")));
    EXPECT_TRUE(Search(L"").empty());
}

TEST_F(PageSearchBook, OtherLetterCaseFindsTheBoxAndShowsItsText) {
    Page(L"p1", L"2024-01-31 10:00:00");
    Box(L"p1", L"Hello World");
    const std::vector<PageSearchResult> found = Search(L"world");
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ((std::vector<std::wstring>{L"Hello World"}), found[0].snippets);
    EXPECT_EQ(L"2024年1月31日", found[0].date);
}

// Five boxes contain the word but only two pages come back: three boxes share the page "new", and
// the box on "missing-page" has no page row to belong to. The older page is inserted first, so
// insertion order alone would give the wrong sequence. The newest page has no hit and must not
// appear.
TEST_F(PageSearchBook, OneResultPerPageNewerPageFirstSnippetsInBoxOrder) {
    Page(L"old", L"2023-05-06 09:00:00");
    Page(L"new", L"2024-01-31 21:00:00");
    Page(L"none", L"2024-02-01 21:00:00");
    Box(L"old", L"walk in the park");
    Box(L"new", L"first park");
    Box(L"none", L"nothing here");
    Box(L"new", L"second park");
    Box(L"new", L"third park");
    Box(L"missing-page", L"a park without its page");
    const std::vector<PageSearchResult> found = Search(L"park");
    // Fatal, because the lines below index both results.
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(L"new", found[0].pageIdt);
    EXPECT_EQ(L"2024年1月31日", found[0].date);
    EXPECT_EQ((std::vector<std::wstring>{L"first park", L"second park", L"third park"}), found[0].snippets);
    EXPECT_EQ(L"old", found[1].pageIdt);
    EXPECT_EQ(L"2023年5月6日", found[1].date);
    EXPECT_TRUE(Search(L"zebra").empty());
}

// The bad date empties only that field; the page is still found.
TEST_F(PageSearchBook, APageWithAnUnreadableDateHasAnEmptyDate) {
    Page(L"p1", L"someday");
    Box(L"p1", L"text");
    const std::vector<PageSearchResult> found = Search(L"text");
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(L"", found[0].date);
}

TEST_F(PageSearchBook, AFailingQueryReportsFailure) {
    ASSERT_TRUE(ExecSql(book_, {L"drop table T_RichEditS", {}}, nullptr, false));
    // Starts with one stale entry to show that a failed search clears the list instead of leaving
    // old results in it.
    std::vector<PageSearchResult> out(1);
    EXPECT_FALSE(SearchPages(book_, L"x", nullptr, false, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
