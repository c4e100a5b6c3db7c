// Row layout on a surface with fixed metrics: tab stops, alignment, wrapping, metrics, caret and hit tests.
#include <gtest/gtest.h>

#include "FakeView.h"
#include "GlyphRow.h"

namespace {

class GlyphRowTest : public testing::Test {
protected:
    GlyphRowTest() : store(&view) {
        view.widths[L'b'] = 16;
        view.widths[L'c'] = 1;
        view.widths[L'W'] = 40;
    }
    // A row of the given width filled with the text; returns what did not fit.
    TGlyphList FillRow(TGlyphRow& row, const std::wstring& text, int width, int wrap = 1) {
        row.width = width;
        row.wrap = wrap;
        TGlyphList pending = store.Make(text);
        TGlyphSet hard(pending.begin(), pending.end());
        int hit = 0;
        row.Fill(pending, hard, &hit, 0, -1);
        return pending;
    }
    FakeView view;
    GlyphStore store;
};

}  // namespace

TEST_F(GlyphRowTest, TabsReachTheNextStopEvery32Pixels) {
    struct Case {
        const wchar_t* text;
        int rowX;
        std::vector<int> tabWidths;
    } cases[] = {
        {L"\t", 0, {32}},           // a tab on a stop is a full stop wide
        {L"aaa\t", 0, {2}},         // starts at 30
        {L"bb\t", 0, {32}},         // starts at 32
        {L"bbc\t", 0, {31}},        // starts at 33
        {L"a\t\t", 0, {22, 32}},
        {L"\ta\t", 0, {32, 22}},
        {L"\t", 21, {11}},          // behind a paragraph icon the row starts at 21
        {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\t", 0, {16}},  // 400: past 12 stops
    };
    for (const Case& c : cases) {
        TGlyphRow row(&view);
        row.x = c.rowX;
        FillRow(row, c.text, 1000);
        std::vector<int> widths;
        for (TGlyph* g : row.glyphs)
            if (g->IsTab()) widths.push_back(g->width);
        EXPECT_EQ(c.tabWidths, widths) << c.text << " at " << c.rowX;
        // Measuring again places the tabs on the same stops.
        row.Measure();
        widths.clear();
        for (TGlyph* g : row.glyphs)
            if (g->IsTab()) widths.push_back(g->width);
        EXPECT_EQ(c.tabWidths, widths) << c.text << " measured";
    }
}

TEST_F(GlyphRowTest, AlignmentPlacesTheContentInTheRow) {
    struct Case {
        int alignment;
        const wchar_t* text;
        int width;
        int firstX;
    } cases[] = {
        {0, L"aaaaaaaaaac", 200, 0},
        {1, L"aaaaaaaaaac", 200, 49},  // 101 wide: (200 - 101) / 2
        {2, L"aaaaaaaaaac", 200, 99},
        {1, L"aa", 21, 0},             // (21 - 20) / 2
        {2, L"aa", 21, 1},
        {1, L"", 200, -1},
    };
    for (const Case& c : cases) {
        TGlyphRow row(&view);
        row.alignment = c.alignment;
        FillRow(row, c.text, c.width);
        if (row.glyphs.empty()) {
            EXPECT_EQ(0, row.height) << "an empty row keeps height 0";
            continue;
        }
        EXPECT_EQ(c.firstX, row.glyphs[0]->x) << c.alignment << " " << c.text;
        int x = c.firstX;
        for (TGlyph* g : row.glyphs) {
            EXPECT_EQ(x, g->x);
            x += g->width;
        }
        EXPECT_EQ(x, row.contentRight);
    }
}

TEST_F(GlyphRowTest, WrappingKeepsWhatFitsAndTheFirstGlyphAlways) {
    struct Case {
        const wchar_t* text;
        int width;
        int wrap;
        const wchar_t* kept;
        const wchar_t* left;
    } cases[] = {
        {L"abcd", 30, 1, L"abc", L"d"},   // 10 + 16 + 1 = 27, d would end at 37
        {L"Wa", 30, 1, L"W", L"a"},       // wider than the row: stays alone
        {L"aaa", 30, 1, L"aaa", L""},     // ends exactly at the width
        {L"aaaa", 30, 0, L"aaaa", L""},   // without wrap only hard breaks end a row
        {L"a\ra", 100, 1, L"a\r", L"a"},  // a hard break ends the row after itself
        {L"aaa\r", 30, 1, L"aaa\r", L""}, // the CR has no width
    };
    for (const Case& c : cases) {
        TGlyphRow row(&view);
        TGlyphList left = FillRow(row, c.text, c.width, c.wrap);
        EXPECT_EQ(std::wstring(c.kept), TextOf(row.glyphs)) << c.text;
        EXPECT_EQ(std::wstring(c.left), TextOf(left)) << c.text;
    }
}

TEST_F(GlyphRowTest, MetricsShareOneBaselineAndTheFactorAddsEqualSpace) {
    TFormatChar* def = DefaultRowFormat();
    TGlyphRow pic(&view);
    FillRow(pic, L"", 100);
    TGlyphImage tall(MissingFile(L"none.png"), &view, 30, 40);
    TGlyphList pending{&tall};
    int hit = 0;
    pic.Fill(pending, {}, &hit, 0, -1);
    EXPECT_EQ(40, pic.height);
    EXPECT_EQ(40, pic.baseline);
    EXPECT_EQ(0, tall.y);
    EXPECT_EQ(def->descent, pic.maxDescent);

    TGlyphImage small(MissingFile(L"none.png"), &view, 30, 17);
    TGlyphRow doubled(&view);
    doubled.factor = 2.0f;
    doubled.width = 100;
    pending = {&small};
    doubled.Fill(pending, {}, &hit, 0, -1);
    EXPECT_EQ(33, doubled.height);  // 8 above and below
    EXPECT_EQ(8, small.y);

    // Characters of two sizes stand on one baseline.
    TFormatChar* big = TFormatCharTable::Instance().GetOrCreate(L"宋体", 20.0f, 0, kUnitPoint, 0xFF000000, 0);
    TGlyphRow mixed(&view);
    mixed.width = 300;
    TGlyphList glyphs = store.Make(L"a");
    TGlyphList more = store.Make(L"A", big);
    glyphs.insert(glyphs.end(), more.begin(), more.end());
    mixed.Fill(glyphs, {}, &hit, 0, -1);
    ASSERT_EQ(2u, mixed.glyphs.size());
    for (TGlyph* g : mixed.glyphs)
        EXPECT_EQ(mixed.baseline, g->y + g->GetFormat()->ascent) << TextOf({g});
    EXPECT_EQ(std::max(mixed.glyphs[0]->GetFormat()->lineHeight, mixed.glyphs[1]->GetFormat()->lineHeight),
              mixed.height);
}

TEST_F(GlyphRowTest, HitTestsAndCaretPointsAtTheRowsEdges) {
    TGlyphRow row(&view);
    row.x = 5;
    row.y = 7;
    FillRow(row, L"aaa\r", 100);  // glyphs at 0, 10, 20; CR at 30
    struct Case {
        int x;
        BOOL half;
        int index;
    } cases[] = {
        {5, TRUE, 0},     // on the left edge
        {0, TRUE, 0},     // left of the row
        {10, TRUE, 0},    // the middle of glyph 0 counts as before it
        {11, TRUE, 1},
        {25, TRUE, 2},    // right edge of glyph 0 is the left edge of glyph 1
        {35, TRUE, 3},    // right edge of the last letter: before the CR
        {200, TRUE, 3},   // far right: never after the paragraph mark
        {11, FALSE, 0},   // without half any point inside is before the glyph
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_TRUE(row.HitTest(c.x, 0, &index, c.half));
        EXPECT_EQ(c.index, index) << c.x;
    }
    EXPECT_EQ(5 + 0, row.CaretPoint(0).x);
    EXPECT_EQ(5 + 30, row.CaretPoint(3).x);
    EXPECT_EQ(5 + 30, row.CaretPoint(4).x);  // past the end: after the last glyph
    EXPECT_EQ(7 + row.glyphs[2]->y, row.CaretPoint(3).y);

    TGlyphRow empty(&view);
    int index = 9;
    EXPECT_FALSE(empty.HitTest(3, 3, &index, TRUE));
    EXPECT_EQ(0, index);
    EXPECT_EQ(0, empty.CaretPoint(0).x);
}

TEST_F(GlyphRowTest, FormatRangesCountAcrossRows) {
    TGlyphRow row(&view);
    FillRow(row, L"aaaa", 100);
    TFormatChar* red = TFormatCharTable::Instance().GetOrCreate(L"宋体", 9.0f, 0, kUnitPoint, 0xFFFF0000, 0);
    TFormatMap old;
    int count = 2;
    row.ApplyFormatRange(red, kApplyTextColor, 1, &count, old);
    EXPECT_LE(count, 0);  // the range ended inside the row
    EXPECT_EQ(2u, old.size());
    EXPECT_EQ(0xFFFF0000u, row.glyphs[1]->GetFormat()->textColor);
    EXPECT_EQ(0xFF000000u, row.glyphs[3]->GetFormat()->textColor);
    count = 10;
    row.ApplyFormatRange(red, kApplyTextColor, 2, &count, old);
    EXPECT_EQ(8, count);  // the rest is left for the next row
    EXPECT_EQ(3u, old.size());
    count = 10;
    row.RestoreFormats(old, 0, &count);
    for (TGlyph* g : row.glyphs) EXPECT_EQ(0xFF000000u, g->GetFormat()->textColor);
}

TEST_F(GlyphRowTest, NegativeBearingsOverlapAndTheirInkKeepsItsPlace) {
    view.bearings[L'f'] = {-3.0f, -2.0f};
    TGlyphRow row(&view);
    FillRow(row, L"afa", 100);
    // f moves left by 3 (its negative A after a glyph with C 0); the next glyph by f's C of -2.
    EXPECT_EQ(7, row.glyphs[1]->x);
    EXPECT_EQ(15, row.glyphs[2]->x);

    RECT clip = {0, 0, 100, 100};
    row.Draw(clip, 50, 60, nullptr, 0, 0);
    ASSERT_EQ(3u, view.glyphDraws.size());
    const FakeView::GlyphDraw& f = view.glyphDraws[1];
    EXPECT_EQ(4, f.glyph.left);  // widened by the 3 pixels of overhang
    EXPECT_EQ(19, f.glyph.right);
    // The destination still maps document x to target x with the offset of the other glyphs.
    for (const FakeView::GlyphDraw& d : view.glyphDraws) EXPECT_EQ(50, d.destX - d.clip.left) << d.ch;
}
