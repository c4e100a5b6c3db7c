// Paragraphs on a surface with fixed metrics (10 pixels a character): wrapping, edits that keep every
// glyph in exactly one row, splitting at inserted paragraph marks, locating, hit tests and the icon.
#include <gtest/gtest.h>

#include <set>

#include "FakeView.h"
#include "GlyphImage.h"
#include "GlyphParagraph.h"

namespace {

std::vector<std::wstring> RowTexts(const TGlyphParagraph& p) {
    std::vector<std::wstring> texts;
    for (const TGlyphRow& r : p.rows) texts.push_back(TextOf(r.glyphs));
    return texts;
}

// Rows stacked without gaps, and every row but the last full: its next row's first glyph would not fit.
void ExpectLaidOut(const TGlyphParagraph& p, const std::wstring& what) {
    // Row positions count from the paragraph's top, so the sum starts at 0 wherever p.y stands.
    int y = 0;
    for (size_t i = 0; i < p.rows.size(); ++i) {
        const TGlyphRow& r = p.rows[i];
        EXPECT_EQ(y, r.y) << what << " row " << i;
        // An empty row is allowed only as the single row of a paragraph without text.
        if (p.rows.size() > 1) {
            EXPECT_FALSE(r.glyphs.empty()) << what << " row " << i;
        }
        y += r.height;
        if (i + 1 < p.rows.size() && !p.rows[i + 1].glyphs.empty() && p.wrap) {
            // Filling is greedy. At width 35 a row of three letters ends at 30, and a fourth would
            // end at 40. The zero-width paragraph mark can never be the glyph that did not fit.
            EXPECT_GT(r.contentRight + p.rows[i + 1].glyphs[0]->width, r.width) << what << " row " << i << " not full";
            EXPECT_FALSE(r.glyphs.back()->IsCR()) << what;
        }
    }
    // A paragraph whose glyphs were all deleted has no rows but keeps its old height, so the sum
    // says nothing there.
    if (!p.rows.empty()) {
        EXPECT_EQ(y, p.height) << what;
    }
}

class GlyphParagraphTest : public testing::Test {
protected:
    GlyphParagraphTest() : store(&view) {}
    // Builds the paragraph by inserting into an empty one, with the wrap flag set first so that
    // the layout uses it. The split-off paragraphs are dropped, so text after a paragraph mark
    // would be lost: a mark may only come last.
    TGlyphParagraph Make(const std::wstring& text, int width, int wrap = 1) {
        TGlyphParagraph p(width, &view);
        p.SetWrapFlag(wrap);
        std::vector<TGlyphParagraph> splits;
        p.InsertGlyphs(0, splits, store.Make(text));
        return p;
    }
    // Must stay above store, since members are built in the order they are declared and store is
    // given this view's address.
    FakeView view;
    GlyphStore store;
};

}  // namespace

TEST_F(GlyphParagraphTest, WrapsAtItsWidth) {
    // \x01 stands for a picture. It is wider than a letter, as the picture, a and b do not fit
    // into 30 together. The literal is broken after it because a and b are hex digits and would
    // become part of the escape.
    struct Case {
        const wchar_t* text;
        int width;
        int wrap;
        std::vector<std::wstring> rows;
    } cases[] = {
        {L"abcdefghij\r", 64, 1, {L"abcdef", L"ghij\r"}},
        {L"abc\r", 30, 1, {L"abc\r"}},  // the paragraph mark takes no room
        {L"abc\r", 25, 1, {L"ab", L"c\r"}},
        {L"ab", 5, 1, {L"a", L"b"}},     // a glyph wider than the row stays alone
        {L"abcdef", 20, 0, {L"abcdef"}},
        {L"a\tbc\r", 40, 1, {L"a\t", L"bc\r"}},  // the tab reaches 32, b would end at 42
        {L"\x01" L"ab\r", 30, 1, {L"\x01" L"a", L"b\r"}},
        {L"", 50, 1, {L""}},
    };
    for (const Case& c : cases) {
        TGlyphParagraph p = Make(c.text, c.width, c.wrap);
        EXPECT_EQ(c.rows, RowTexts(p)) << c.text << " at " << c.width;
        ExpectLaidOut(p, c.text);
        // Length counts glyphs, so a paragraph mark, a tab and a picture count as one each.
        EXPECT_EQ(static_cast<int>(wcslen(c.text)), p.Length());
    }
}

TEST_F(GlyphParagraphTest, EditsKeepEveryGlyphInExactlyOneRow) {
    // Each case edits a fresh paragraph of 11 letters and a mark. When a mark is inserted, the
    // text before it keeps the paragraph and the rest moves to a new one: X\rYZ at 4 leaves
    // abcdX\r and splits off YZefghijk\r. Two marks in a row give a paragraph holding nothing but
    // a mark.
    struct Case {
        const wchar_t* name;
        int index;
        const wchar_t* insert;  // null: delete `count` glyphs
        int count;
        const wchar_t* text;
        std::vector<std::wstring> splits;
    } cases[] = {
        {L"insert at start", 0, L"XY", 0, L"XYabcdefghijk\r", {}},
        {L"insert in the middle", 5, L"XY", 0, L"abcdeXYfghijk\r", {}},
        {L"insert at a row border", 3, L"XY", 0, L"abcXYdefghijk\r", {}},
        {L"insert at the content end", 11, L"XY", 0, L"abcdefghijkXY\r", {}},
        {L"delete at start", 0, nullptr, 2, L"cdefghijk\r", {}},
        {L"delete in the middle", 5, nullptr, 2, L"abcdehijk\r", {}},
        {L"delete the first glyph of a row", 3, nullptr, 1, L"abcefghijk\r", {}},
        {L"delete at the end", 9, nullptr, 2, L"abcdefghi\r", {}},
        {L"delete over rows", 2, nullptr, 7, L"abjk\r", {}},
        {L"insert a paragraph mark", 4, L"X\rYZ", 0, L"abcdX\r", {L"YZefghijk\r"}},
        {L"insert two marks", 1, L"\r\r", 0, L"a\r", {L"\r", L"bcdefghijk\r"}},
    };
    for (const Case& c : cases) {
        TGlyphParagraph p = Make(L"abcdefghijk\r", 35);
        // The case names speak of row borders, so the rows are pinned down first: three letters to
        // a row of 35 pixels.
        ASSERT_EQ((std::vector<std::wstring>{L"abc", L"def", L"ghi", L"jk\r"}), RowTexts(p));
        TGlyphList before;
        p.GetAllGlyphs(before);
        // Holds pointers and not letters, so a glyph that was lost, doubled or swapped for a copy
        // shows up even if the text is right.
        std::multiset<TGlyph*> expected(before.begin(), before.end());
        std::vector<TGlyphParagraph> splits;
        if (c.insert) {
            TGlyphList added = store.Make(c.insert);
            expected.insert(added.begin(), added.end());
            p.InsertGlyphs(c.index, splits, added);
        } else {
            TGlyphList removed;
            p.RemoveGlyphs(c.index, c.count, removed);
            EXPECT_EQ(c.count, static_cast<int>(removed.size())) << c.name;
            for (TGlyph* g : removed) {
                // erase drops all entries of a glyph at once, so it must be certain first that
                // there is exactly one.
                ASSERT_EQ(1u, expected.count(g)) << c.name;
                expected.erase(g);
            }
        }
        EXPECT_EQ(std::wstring(c.text), p.GetText()) << c.name;
        ExpectLaidOut(p, c.name);
        std::vector<std::wstring> splitTexts;
        std::multiset<TGlyph*> seen;
        TGlyphList all;
        // GetAllGlyphs appends, so all collects the glyphs of the paragraph and then those of each
        // split.
        p.GetAllGlyphs(all);
        for (TGlyphParagraph& s : splits) {
            splitTexts.push_back(s.GetText());
            ExpectLaidOut(s, c.name);
            s.GetAllGlyphs(all);
        }
        seen.insert(all.begin(), all.end());
        EXPECT_EQ(c.splits, splitTexts) << c.name;
        EXPECT_EQ(expected, seen) << c.name << ": every glyph exactly once";
        for (TGlyph* g : all) EXPECT_EQ(1u, seen.count(g)) << c.name;
    }
}

// A split-off paragraph takes over the width and wrapping but not the alignment: p is right
// aligned, the new paragraph starts at 0. Its glyphs had been placed for right alignment and must
// be placed anew.
TEST_F(GlyphParagraphTest, SplitOffParagraphsAreLaidOutLikeNewOnes) {
    TGlyphParagraph p = Make(L"abcdefgh\r", 35);
    p.SetAlignment(2);
    std::vector<TGlyphParagraph> splits;
    p.InsertGlyphs(2, splits, store.Make(L"\r"));
    ASSERT_EQ(1u, splits.size());
    EXPECT_EQ((std::vector<std::wstring>{L"cde", L"fgh\r"}), RowTexts(splits[0]));
    EXPECT_EQ(0, splits[0].alignment);
    for (const TGlyphRow& r : splits[0].rows) EXPECT_EQ(0, r.glyphs[0]->x) << "left aligned";
    EXPECT_EQ(1, splits[0].wrap);
}

// Whatever was inserted where, a split-off paragraph has the rows a new paragraph of its glyphs gets.
TEST_F(GlyphParagraphTest, SplitOffParagraphsMatchNewOnesAfterAnyInsertion) {
    // Uneven widths make the row breaks fall at irregular places. A tab starts with width 0 and
    // gets its real one from the row.
    view.widths[L'w'] = 17;
    view.widths[L'i'] = 4;
    view.widths[L'\t'] = 0;
    // A fixed seed, so a failing round comes back when the same build runs again.
    unsigned state = 3;
    auto below = [&state](int n) {
        state = state * 1103515245u + 12345u;
        // Gives 0 to n - 1, and n must not be 0. The low bits of such a generator repeat after a
        // few steps, so they are shifted out.
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    };
    const wchar_t letters[] = L"abwi\t\x01 \n";
    // With marks, about one character in six is a paragraph mark. letters holds none, so a text
    // without marks stays one paragraph, as Make needs.
    auto text = [&](int n, bool marks) {
        std::wstring t;
        for (int i = 0; i < n; ++i) t += marks && below(6) == 0 ? L'\r' : letters[below(static_cast<int>(wcslen(letters)))];
        return t;
    };
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        TGlyphParagraph p = Make(text(below(60), false) + L"\r", 40 + below(80));
        // Alignment and icon are given to some of the paragraphs only. A new paragraph has
        // neither, so the comparison fails if a split keeps anything placed for them.
        if (below(4) == 0) p.SetAlignment(1 + below(2));
        if (below(5) == 0) p.SetIcon(new TGlyphImage(L"Z:\\no\\icon.png", &view, 18, 18));
        std::vector<TGlyphParagraph> splits;
        // The index runs from 0 up to Length(), so text also gets inserted behind the closing
        // mark.
        p.InsertGlyphs(below(p.Length() + 1), splits, store.Make(text(1 + below(40), true)));
        for (size_t k = 0; k < splits.size(); ++k) {
            TGlyphList glyphs;
            splits[k].GetAllGlyphs(glyphs);
            TGlyphParagraph fresh(splits[k].width, &view);
            // The line height factor is copied before the glyphs go in, because the layout uses it
            // and the heights are compared.
            fresh.factor = splits[k].factor;
            std::vector<TGlyphParagraph> none;
            fresh.InsertGlyphs(0, none, glyphs);
            // Text that ends in a mark can leave an empty paragraph behind it, which has no glyphs
            // to compare.
            if (glyphs.empty()) continue;
            ASSERT_EQ(RowTexts(fresh), RowTexts(splits[k])) << "round " << round << " split " << k;
            for (size_t r = 0; r < fresh.rows.size(); ++r)
                for (size_t g = 0; g < fresh.rows[r].glyphs.size(); ++g) {
                    const TGlyph* a = fresh.rows[r].glyphs[g];
                    ASSERT_EQ(a->x, splits[k].rows[r].glyphs[g]->x) << "round " << round;
                }
            ASSERT_EQ(fresh.height, splits[k].height);
            ++compared;
        }
        // The paragraph does not delete its icon, so each round does. Without an icon the pointer
        // is null and delete does nothing.
        delete p.icon;
    }
    // Guards against a loop that compares nothing: there must be more than one split a round on
    // average.
    EXPECT_GT(compared, 300);
}

TEST_F(GlyphParagraphTest, AMarkAtTheEndOfTheLastParagraphLeavesAnEmptyRow) {
    TGlyphParagraph p = Make(L"ab", 100);
    std::vector<TGlyphParagraph> splits;
    // p has no closing mark, so nothing is left to move behind the new one. A paragraph is split
    // off all the same, with one empty row.
    p.InsertGlyphs(2, splits, store.Make(L"c\r"));
    EXPECT_EQ(std::wstring(L"abc\r"), p.GetText());
    ASSERT_EQ(1u, splits.size());
    ASSERT_EQ(1u, splits[0].rows.size());
    EXPECT_TRUE(splits[0].rows[0].glyphs.empty());
    EXPECT_TRUE(splits[0].IsEmpty());
}

TEST_F(GlyphParagraphTest, DeletingEverythingLeavesNoRows) {
    TGlyphParagraph p = Make(L"abcdef\r", 35);
    int height = p.height;
    TGlyphList removed;
    p.RemoveGlyphs(0, 7, removed);
    EXPECT_EQ(7u, removed.size());
    EXPECT_TRUE(p.rows.empty());
    // The stored height stays as it was before the deletion, while GetSize goes by the rows and
    // gives 0. Whoever needs the space taken must know which of the two to read.
    EXPECT_EQ(height, p.height);
    EXPECT_EQ(0, p.GetSize().cx);
    EXPECT_EQ(0, p.GetSize().cy);
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(0, p.ContentEnd());
    EXPECT_EQ(nullptr, p.FormatAt(0));
}

TEST_F(GlyphParagraphTest, IndicesOnRowBordersFollowTheHint) {
    TGlyphParagraph p = Make(L"abcdefgh\r", 35);  // abc | def | gh\r
    struct Case {
        // hint is a row number and matters only where two rows meet. Index 3 is the end of row 0
        // with hint 0 and the start of row 1 with hint 1, while LocateForward takes the start of
        // row 1 either way. An index inside a row ignores the hint, and one past the end, such as
        // 50, stops behind the last glyph.
        int index, hint, row, offset, fwdRow, fwdOffset;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},  {3, 0, 0, 3, 1, 0}, {3, 1, 1, 0, 1, 0}, {4, 1, 1, 1, 1, 1},
        {6, 2, 2, 0, 2, 0},  {9, 0, 2, 3, 2, 3}, {50, 0, 2, 3, 2, 3},
    };
    for (const Case& c : cases) {
        int row = -1, offset = -1;
        p.Locate(c.index, &row, &offset, c.hint);
        EXPECT_EQ(c.row, row) << c.index << "/" << c.hint;
        EXPECT_EQ(c.offset, offset) << c.index << "/" << c.hint;
        p.LocateForward(c.index, &row, &offset);
        EXPECT_EQ(c.fwdRow, row) << c.index;
        EXPECT_EQ(c.fwdOffset, offset) << c.index;
    }
    // The same index gives two caret places: right of c at x 30, or left of d at x 0. The height
    // comes from the glyph next to the caret, which at a row's end is the one before it.
    POINT endOfRow0 = p.CaretPoint(3, 0), startOfRow1 = p.CaretPoint(3, 1);
    EXPECT_EQ(30, endOfRow0.x);
    EXPECT_EQ(p.rows[0].y + p.rows[0].glyphs[2]->y, endOfRow0.y);
    EXPECT_EQ(0, startOfRow1.x);
    EXPECT_EQ(p.rows[1].y + p.rows[1].glyphs[0]->y, startOfRow1.y);
    EXPECT_TRUE(p.IsCRAt(8));
    EXPECT_FALSE(p.IsCRAt(3));
    // The content ends before the mark, so this is one less than Length().
    EXPECT_EQ(8, p.ContentEnd());
}

TEST_F(GlyphParagraphTest, HitTestsPickRowsByTheirBorders) {
    TGlyphParagraph p = Make(L"abcdefgh\r", 35);
    // Points are given in the coordinates p.y is in, while the rows count from the paragraph's
    // top, so 100 has to be taken off first.
    p.y = 100;
    const int h0 = p.rows[0].height, h1 = p.rows[1].height;
    // In row 1, x 16 is past the middle of e at 15, so the index is 3 + 2 = 5. In the last row, x
    // 15 is just the middle of h and stays before it, at 6 + 1 = 7. The hint that comes back is
    // the row that was hit, which keeps index 3 apart on both sides of the border.
    struct Case {
        int x, y;
        int index, hint;
    } cases[] = {
        {5, 0, 0, 0},                   // above the first row: row 0
        {200, 100 + h0, 3, 0},          // on the border between rows 0 and 1: the upper row, its end
        {0, 101 + h0, 3, 1},            // just below it: the start of row 1
        {16, 101 + h0, 5, 1},
        {200, 100 + h0 + h1 + 1, 8, 2}, // right of the last row: before the paragraph mark
        {15, 5000, 7, 2},               // below the last row: the last row
    };
    for (const Case& c : cases) {
        int index = 0, hint = -1;
        EXPECT_TRUE(p.HitTestPoint(&index, &hint, TRUE, c.x, c.y));
        EXPECT_EQ(c.index, index) << c.x << "," << c.y;
        EXPECT_EQ(c.hint, hint) << c.x << "," << c.y;
    }
    TGlyphParagraph empty(100, &view);
    int index = 4, hint = 4;
    // Without any glyphs there is nothing to hit, and index keeps the value it came with, so
    // callers must look at the result first.
    EXPECT_FALSE(empty.HitTestPoint(&index, &hint, TRUE, 1, 1));
    EXPECT_EQ(4, index);
}

TEST_F(GlyphParagraphTest, TextCountsAPictureAsOneSpace) {
    TGlyphParagraph p = Make(L"a\x01" L"b\r", 200);
    // One space for a picture keeps positions in the text equal to glyph indices.
    EXPECT_EQ(std::wstring(L"a b\r"), p.GetText());
    EXPECT_EQ(4, p.Length());
    EXPECT_TRUE(p.GlyphAt(1)->IsImage());
    EXPECT_EQ(nullptr, p.GlyphAt(4));
}

TEST_F(GlyphParagraphTest, IconIndentsTheRowsAndStandsOnTheFirstBaseline) {
    // Without an icon 50 of 51 pixels are used. The icon takes 18 and a gap of 3, so the rows
    // start at 21 and have 30 left, three letters.
    TGlyphParagraph p = Make(L"abcdefgh\r", 51);  // 5 a row, then 3 with the icon's indent
    ASSERT_EQ(2u, p.rows.size());
    TGlyphImage icon(MissingFile(L"icon.png"), &view, 18, 18);
    EXPECT_TRUE(p.SetIcon(&icon));
    // Setting the icon that is already there reports no change.
    EXPECT_FALSE(p.SetIcon(&icon));
    for (const TGlyphRow& r : p.rows) EXPECT_EQ(21, r.x);
    EXPECT_EQ((std::vector<std::wstring>{L"abc", L"def", L"gh\r"}), RowTexts(p));
    ExpectLaidOut(p, L"icon");
    int b = p.rows[0].baseline;
    // The icon's bottom stands on the baseline if there is room above it. Otherwise only half of
    // what is missing goes above the top: with a baseline of 12, (18 - 12) / 2 = 3 gives -3.
    EXPECT_EQ(b >= 18 ? b - 18 : -((18 - b) / 2), icon.y);
    EXPECT_EQ(21, p.CaretPoint(0, 0).x);
    TGlyphImage tall(MissingFile(L"icon.png"), &view, 18, b + 6);
    EXPECT_TRUE(p.SetIcon(&tall));
    EXPECT_EQ(-3, tall.y);  // taller than the baseline: rises above the paragraph's top by half the rest
    // Null takes the icon away and gives the rows their full width back, so they break as they did
    // at first.
    EXPECT_TRUE(p.SetIcon(nullptr));
    for (const TGlyphRow& r : p.rows) EXPECT_EQ(0, r.x);
    EXPECT_EQ((std::vector<std::wstring>{L"abcde", L"fgh\r"}), RowTexts(p));
}

// The setters return whether anything changed. A new paragraph has a factor of 1 and alignment 0,
// so setting those again gives FALSE.
TEST_F(GlyphParagraphTest, SettingsChangeOnlyWhenTheyDiffer) {
    TGlyphParagraph p = Make(L"abcdefgh\r", 35);
    EXPECT_FALSE(p.SetLineHeight(1.0f));
    int h = p.height;
    EXPECT_TRUE(p.SetLineHeight(2.0f));
    EXPECT_GT(p.height, h);
    EXPECT_FALSE(p.SetAlignment(0));
    EXPECT_TRUE(p.SetAlignment(1));
    EXPECT_EQ(2, p.rows[0].glyphs[0]->x);  // 35 - 30 = 5, halved
    EXPECT_EQ(7, p.rows[2].glyphs[0]->x);  // 35 - 20 = 15, halved
    p.SetWrap(0, 35);
    EXPECT_EQ((std::vector<std::wstring>{L"abcdefgh\r"}), RowTexts(p));
    // Eight letters of 10 pixels on one line; the mark adds nothing.
    EXPECT_EQ(80, p.NaturalWidth());
    p.SetWrap(1, 55);
    EXPECT_EQ((std::vector<std::wstring>{L"abcde", L"fgh\r"}), RowTexts(p));
}

// At 60 the text breaks after aaa, the tab and aa. The second tab then runs from 20 to 32 and is
// 12 wide, but on a single line it would run from 72 to 96 and be 24. NaturalWidth must work out
// the second value without leaving it in the glyph, or the drawn row would shift.
TEST_F(GlyphParagraphTest, NaturalWidthLeavesTheLayoutAlone) {
    TGlyphParagraph p = Make(L"aaa\taaaa\tb\r", 60);
    std::vector<int> widths;
    for (const TGlyphRow& r : p.rows)
        for (TGlyph* g : r.glyphs) widths.push_back(g->width);
    EXPECT_EQ(106, p.NaturalWidth());  // aaa and a tab to 32, aaaa to 72, a tab to 96, b to 106
    std::vector<int> after;
    for (const TGlyphRow& r : p.rows)
        for (TGlyph* g : r.glyphs) after.push_back(g->width);
    EXPECT_EQ(widths, after);
}

TEST_F(GlyphParagraphTest, SelectionRunsOverRowsAndOverlapsThemByOnePixel) {
    TGlyphParagraph p = Make(L"abcdefgh\r", 35);  // abc | def | gh\r
    p.y = 50;
    RECT clip = {0, 0, 100, 500};
    // The last two numbers are the first index and the count. Each row touched gets one rectangle,
    // here c alone at 20 to 30 and then all of def.
    p.DrawSelection(&view, nullptr, clip, 0, 0, 2, 4);  // c, d, e, f
    ASSERT_EQ(2u, view.selections.size());
    const TGlyphRow& r0 = p.rows[0];
    const TGlyphRow& r1 = p.rows[1];
    // The bottom is one pixel lower than the row, so the rectangles of neighbouring rows overlap
    // and leave no gap between them.
    EXPECT_EQ((RECT{20, 50 + r0.y, 30, 50 + r0.y + r0.height + 1}), view.selections[0]);
    EXPECT_EQ((RECT{0, 50 + r1.y, 30, 50 + r1.y + r1.height + 1}), view.selections[1]);
    EXPECT_EQ(view.selections[0].bottom - 1, view.selections[1].top);

    // The view adds each rectangle to its list, so the list is emptied before the next drawing is
    // counted.
    view.selections.clear();
    // Index 3 is located forward, so row 0 gets no rectangle of zero width at its end.
    p.DrawSelection(&view, nullptr, clip, 0, 0, 3, 1);  // on the border: the run starts in row 1
    ASSERT_EQ(1u, view.selections.size());
    EXPECT_EQ(0, view.selections[0].left);
    EXPECT_EQ(10, view.selections[0].right);
}
