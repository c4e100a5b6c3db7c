// The memory drawing surface on real fonts: the atlas, Chinese text drawn into a memory surface,
// fallback faces that stay visible, masking, fills and the picture cache.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "AppTheme.h"
#include "VantleApi.h"
#include "FormatChar.h"
#include "GlyphChar.h"
#include "GlyphImage.h"
#include "GlyphParagraph.h"
#include "PictureFiles.h"
#include "TempDir.h"
#include "TestSurface.h"
#include "ViewMem.h"

namespace {

// Draws text, fills and pictures through TViewMem into a TestSurface and checks single pixels or
// counts inked ones. Glyphs ask the view for a cell when they are constructed; the view places
// cells on atlas pages, marks them in an occupancy map and shares them by use count. Items too
// large for a page carry cellX -1 and are drawn directly. Glyphs keep using the view, so tests
// declare it ahead of them and it is destroyed last. Formats come from the shared
// TFormatCharTable, and the application colour is shared state too.
TFormatChar* Format(const wchar_t* face, float size, DWORD text = 0xFF000000, DWORD bk = 0) {
    return TFormatCharTable::Instance().GetOrCreate(face, size, 0, kUnitPoint, text, bk);
}

// A paragraph of the text, owning its glyphs.
struct Text {
    // The paragraph works with plain pointers into glyphs. Because glyphs is declared before
    // paragraph, the paragraph is destroyed first and does not outlive what it points to.
    Text(TView* view, const std::wstring& text, TFormatChar* format, int width) : paragraph(width, view) {
        TGlyphList list;
        for (wchar_t ch : text) {
            glyphs.emplace_back(new TGlyphChar(ch, format, view));
            list.push_back(glyphs.back().get());
        }
        std::vector<TGlyphParagraph> splits;
        // The texts used here have at most one paragraph mark, at the end, so the tests look at
        // this paragraph and leave the split list alone.
        paragraph.InsertGlyphs(0, splits, list);
    }
    // Rectangles of the glyphs in document coordinates.
    std::vector<RECT> Boxes() const {
        // A glyph's position is relative to its row, so the row's offset is added. The boxes come
        // in text order, with the paragraph mark as a box of its own.
        std::vector<RECT> boxes;
        for (const TGlyphRow& r : paragraph.rows)
            for (const TGlyph* g : r.glyphs)
                boxes.push_back(RECT{r.x + g->x, r.y + g->y, r.x + g->x + g->width, r.y + g->y + g->height});
        return boxes;
    }
    std::vector<std::unique_ptr<TGlyph>> glyphs;
    TGlyphParagraph paragraph;
};

// The edges are half open: a cell at 0 with width 10 and one at 10 touch without overlapping.
// Cells on different pages cannot overlap.
bool Overlap(const TGlyphCell& a, const TGlyphCell& b) {
    return a.page == b.page && a.cellX < b.cellX + b.cellWidth && b.cellX < a.cellX + a.cellWidth &&
           a.cellY < b.cellY + b.cellHeight && b.cellY < a.cellY + a.cellHeight;
}

}  // namespace

TEST(ViewMemTest, TheFirstCellCreatesAPageThatGrowsBy50) {
    TViewMem view;
    EXPECT_TRUE(view.pages.empty());
    TGlyphCell a = view.GetGlyphCell(L'a', Format(L"Arial", 9.0f));
    ASSERT_EQ(1u, view.pages.size());
    EXPECT_EQ(50, view.pages[0].width);
    EXPECT_EQ(50, view.pages[0].height);
    EXPECT_EQ(0, a.cellX);
    EXPECT_EQ(0, a.cellY);
    // The size is given in pixels, not points, so that the cell is taller than the first 50-pixel
    // page whatever the screen resolution.
    TFormatChar* huge = TFormatCharTable::Instance().GetOrCreate(L"Arial", 70.0f, 0, kUnitPixel, 0xFF000000, 0);
    TGlyphCell big = view.GetGlyphCell(L'M', huge);
    EXPECT_GT(big.cellHeight, 50);
    EXPECT_EQ(100, view.pages[0].height);  // grown until the taller cell fits
    // Growing the page must leave the cell handed out earlier where it was.
    EXPECT_FALSE(Overlap(a, big));
    // A paragraph mark takes no width.
    EXPECT_EQ(0, view.GetGlyphCell(L'\r', huge).advance);
}

TEST(ViewMemTest, CellsAreSharedPerCharacterAndFormat) {
    TViewMem view;
    TFormatChar* black = Format(L"宋体", 12.0f);
    // Each TGlyphChar takes one use of the cell in its constructor, so two equal characters give
    // one cell with a count of 2.
    TGlyphChar one(L'中', black, &view), two(L'中', black, &view);
    ASSERT_EQ(1u, view.glyphCells[L'中'].size());
    EXPECT_EQ(2, view.glyphCells[L'中'][0].useCount);
    EXPECT_EQ(one.cellX, two.cellX);
    TGlyphChar onYellow(L'中', Format(L"宋体", 12.0f, 0xFF000000, 0xFFFFFF00), &view);
    EXPECT_EQ(1u, view.glyphCells[L'中'].size()) << "the background is not part of the cell";
    // The text colour is rendered into the cell, so another colour needs a second one.
    TGlyphChar red(L'中', Format(L"宋体", 12.0f, 0xFFFF0000), &view);
    EXPECT_EQ(2u, view.glyphCells[L'中'].size());
}

TEST(ViewMemTest, AtlasCellsNeverOverlap) {
    TViewMem view;
    // Pages grow in steps of 50, and 250 would exceed 230, so growth stops at 200.
    view.maxPageWidth = view.maxPageHeight = 230;  // full pages of 200 x 200, so that several fill up
    TFormatChar* f = Format(L"宋体", 20.0f);
    std::vector<TGlyphCell> cells;
    for (wchar_t ch = 0x4E00; ch < 0x4E00 + 120; ++ch) cells.push_back(view.GetGlyphCell(ch, f));
    ASSERT_GE(view.pages.size(), 2u);
    for (size_t i = 0; i < view.pages.size(); ++i) {
        const TViewMem::Page& p = view.pages[i];
        EXPECT_EQ(0, p.width % 50);
        EXPECT_EQ(p.width, p.height);
        // For the last page the expected value is its own width, so just the pages before it are
        // held to 200.
        EXPECT_EQ(i + 1 < view.pages.size() ? 200 : p.width, p.width) << "only the last page is still growing";
        EXPECT_LE(p.width, 200);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const TGlyphCell& c = cells[i];
        ASSERT_GE(c.cellX, 0);
        const TViewMem::Page& p = view.pages[c.page];
        EXPECT_LE(c.cellX + c.cellWidth, p.width);
        EXPECT_LE(c.cellY + c.cellHeight, p.height);
        // Compares each cell with all earlier ones, which covers every pair once.
        for (size_t j = 0; j < i; ++j) ASSERT_FALSE(Overlap(c, cells[j])) << i << " and " << j;
    }
    // Every cell is still there when asked again, and was rendered once.
    TGlyphCell again = view.GetGlyphCell(0x4E00, f);
    EXPECT_EQ(cells[0].cellX, again.cellX);
    EXPECT_EQ(cells[0].page, again.page);
    // The loop took the first use and this request the second.
    EXPECT_EQ(2, again.useCount);
}

// First fit by a plain look at every place of every page, through sums of the occupancy.
bool FirstFreePlace(const TViewMem& view, int w, int h, int* page, int* x, int* y) {
    // Pages are searched in order, each from top to bottom and within a row from left to right.
    // Only their present size counts: false means that the cell needs a larger or a new page, and
    // the outputs stay untouched.
    for (size_t p = 0; p < view.pages.size(); ++p) {
        const TViewMem::Page& pg = view.pages[p];
        // One extra row and column of zeros spare the border checks. at(x, y) becomes the number
        // of occupied pixels above and to the left of (x, y).
        std::vector<int> sum(static_cast<size_t>(pg.width + 1) * (pg.height + 1), 0);
        auto at = [&](int xx, int yy) -> int& { return sum[static_cast<size_t>(yy) * (pg.width + 1) + xx]; };
        for (int yy = 0; yy < pg.height; ++yy)
            for (int xx = 0; xx < pg.width; ++xx)
                at(xx + 1, yy + 1) = pg.occupancy[static_cast<size_t>(yy) * pg.width + xx] + at(xx, yy + 1) +
                                     at(xx + 1, yy) - at(xx, yy);
        for (int yy = 0; yy + h <= pg.height; ++yy)
            for (int xx = 0; xx + w <= pg.width; ++xx)
                if (at(xx + w, yy + h) - at(xx, yy + h) - at(xx + w, yy) + at(xx, yy) == 0) {
                    *page = static_cast<int>(p);
                    *x = xx;
                    *y = yy;
                    return true;
                }
    }
    return false;
}

TEST(ViewMemTest, CellsGoToTheFirstFreePlace) {
    TempDir dir;
    std::wstring png = dir.File(L"cell.png");
    ASSERT_TRUE(WriteSolidPng(png, 4, 4, 0xFF00FF00));
    TViewMem view;
    // Growth in steps of 50 stops at 300, since 350 would exceed 330.
    view.maxPageWidth = view.maxPageHeight = 330;  // full pages of 300 x 300
    // The fixed seed repeats the same sequence of sizes and releases on every run, so a failing
    // step number can be found again.
    std::mt19937 random(42);
    std::vector<SIZE> live;
    int checked = 0;
    for (int i = 0; i < 500; ++i) {
        if (!live.empty() && random() % 3 == 0) {  // holes of every size
            size_t k = random() % live.size();
            view.ReleaseImageCell(png, live[k].cx, live[k].cy);
            live.erase(live.begin() + k);
            continue;
        }
        // Sides from 2 to 46 pixels.
        SIZE size = {static_cast<LONG>(2 + random() % 45), static_cast<LONG>(2 + random() % 45)};
        bool known = false;
        // The same file at a size already in use would share that cell instead of taking a new
        // place, so such sizes are skipped. It also lets a release name its cell by size alone.
        for (const SIZE& l : live) known = known || (l.cx == size.cx && l.cy == size.cy);
        if (known) continue;
        int page = -1, x = -1, y = -1;
        // Must come before GetImageCell, which marks the chosen place as occupied.
        bool room = FirstFreePlace(view, size.cx, size.cy, &page, &x, &y);
        TImageCell cell = view.GetImageCell(png, size.cx, size.cy);
        ASSERT_GE(cell.cellX, 0);
        // Without room the view has to grow or add a page, and the position is then not compared.
        if (room) {
            ASSERT_EQ(page, cell.page) << i;
            ASSERT_EQ(x, cell.cellX) << i;
            ASSERT_EQ(y, cell.cellY) << i;
            ++checked;
        }
        live.push_back(size);
    }
    // Guards against a run in which hardly any placement was compared.
    EXPECT_GT(checked, 200);
    EXPECT_GE(view.pages.size(), 2u);
}

TEST(ViewMemTest, ChineseTextIsDrawnIntoTheGlyphBoxes) {
    TViewMem view;
    TFormatChar* red = Format(L"宋体", 16.0f, 0xFFFF0000);
    Text text(&view, L"中文日记，你好\r", red, 400);
    ASSERT_EQ(1u, text.paragraph.rows.size());
    TestSurface surface(400, 60);
    RECT area = {0, 0, 400, 60};
    text.paragraph.Draw(area, 0, 0, surface.dc(), 0, 0);
    std::vector<RECT> boxes = text.Boxes();
    // The mark has no ink of its own and would fail the checks below.
    boxes.pop_back();  // the paragraph mark
    for (const RECT& b : boxes) {
        EXPECT_GT(b.right - b.left, 4);
        EXPECT_GT(surface.Inked(b), 3) << "glyph at " << b.left;
    }
    // Opaque ink is the text colour.
    bool opaque = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x) {
            DWORD px = surface.At(x, y);
            // Glyph edges are partly transparent and premultiplied, so their colour values differ;
            // only full alpha shows the text colour unchanged.
            if ((px >> 24) != 255) continue;
            opaque = true;
            EXPECT_EQ(0xFFFF0000u, px);
        }
    EXPECT_TRUE(opaque);
    RECT beyond = {boxes.back().right + 2, 0, 400, 60};
    EXPECT_EQ(0, surface.Inked(beyond));

    // Drawn shifted through a destination offset, the same ink lands moved.
    TestSurface moved(400, 60);
    // Starts at the second character, so the destination offset and the left edge of the area are
    // tested together.
    RECT part = {boxes[1].left, 0, 400, 60};
    text.paragraph.Draw(part, 10, 5, moved.dc(), 0, 0);
    // Document x lands at 10 + x - boxes[1].left and y at y + 5. The loops stop at 380 and 50 so
    // that the shifted points stay on the 400 by 60 surface.
    for (int y = 0; y < 50; ++y)
        for (int x = boxes[1].left; x < 380; ++x)
            ASSERT_EQ(surface.At(x, y), moved.At(10 + x - boxes[1].left, y + 5)) << x << "," << y;
}

TEST(ViewMemTest, ACharacterTooLargeForAPageIsDrawnDirectly) {
    TViewMem view;
    TFormatChar* giant = TFormatCharTable::Instance().GetOrCreate(L"Arial", 1100.0f, 0, kUnitPixel, 0xFF0000FF, 0);
    ASSERT_GT(giant->lineHeight, 1000) << "taller than a full page";
    Text text(&view, L"HM", giant, 4000);
    TGlyphCell cell = view.GetGlyphCell(L'H', giant);
    // The cell still carries its advance, which the layout needs although nothing is stored in the
    // atlas.
    EXPECT_EQ(-1, cell.cellX) << "no place in the atlas";
    EXPECT_GT(cell.advance, 300);
    std::vector<RECT> boxes = text.Boxes();
    ASSERT_EQ(2u, boxes.size());
    TestSurface surface(boxes[1].right + 10, giant->lineHeight + 10);
    RECT area = {0, 0, surface.width(), surface.height()};
    text.paragraph.Draw(area, 0, 0, surface.dc(), 0, 0);
    for (const RECT& b : boxes) EXPECT_GT(surface.Inked(b), 10000) << "glyph at " << b.left;
    // The middle of the H's left stem is opaque blue.
    RECT h = boxes[0];
    bool stem = false;
    // Looks through the left third of the H, at a height one third of the ascent above the
    // baseline; with an ascent of 900 that is row 600.
    for (int x = h.left; x < h.left + (h.right - h.left) / 3 && !stem; ++x)
        stem = surface.At(x, giant->ascent - giant->ascent / 3) == 0xFF0000FFu;
    EXPECT_TRUE(stem);

    // Drawn in two halves through clips, the picture is the same.
    TestSurface halves(surface.width(), surface.height());
    // The cut goes through the H itself, so the same glyph is drawn twice with different clips.
    // The second call starts at mid in the document and on the surface, which keeps the ink in
    // place.
    int mid = (h.left + h.right) / 2;
    text.paragraph.Draw(RECT{0, 0, mid, area.bottom}, 0, 0, halves.dc(), 0, 0);
    text.paragraph.Draw(RECT{mid, 0, area.right, area.bottom}, mid, 0, halves.dc(), 0, 0);
    // Samples every 7th row and 5th column, as each read flushes GDI and the surface is large.
    for (int y = 0; y < surface.height(); y += 7)
        for (int x = 0; x < surface.width(); x += 5) ASSERT_EQ(surface.At(x, y), halves.At(x, y)) << x << "," << y;
}

TEST(ViewMemTest, FacesThatAreNotInstalledStayVisible) {
    TViewMem view;
    // Besides the unknown face, Arial matters here too: it has no 中, so that character depends on
    // a fallback.
    for (const wchar_t* face : {L"宋体", L"Arial", L"NoSuchFace"}) {
        Text text(&view, L"Ag中", Format(face, 14.0f), 300);
        TestSurface surface(300, 40);
        RECT area = {0, 0, 300, 40};
        text.paragraph.Draw(area, 0, 0, surface.dc(), 0, 0);
        for (const RECT& b : text.Boxes()) {
            EXPECT_GT(b.right - b.left, 3) << face;
            EXPECT_GT(surface.Inked(b), 3) << face << " at " << b.left;
        }
    }
}

TEST(ViewMemTest, MaskedTextShowsStars) {
    TViewMem plain, masked;
    // Set before the text is built, because the glyphs fetch their cells from the view while they
    // are constructed.
    masked.masked = 1;
    TFormatChar* f = Format(L"Arial", 14.0f);
    Text stars(&plain, L"*", f, 100), secret(&masked, L"W", f, 100);
    TestSurface a(100, 40), b(100, 40);
    RECT area = {0, 0, 100, 40};
    stars.paragraph.Draw(area, 0, 0, a.dc(), 0, 0);
    secret.paragraph.Draw(area, 0, 0, b.dc(), 0, 0);
    int starWidth = stars.glyphs[0]->width;
    // Two blank surfaces would also be equal, so the star must have left ink.
    ASSERT_GT(a.Inked(RECT{0, 0, 100, 40}), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < starWidth; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
    // A W is wider than a star: ink to the right of the star would mean that the real character,
    // or its width, shows through.
    EXPECT_EQ(0, b.Inked(RECT{starWidth, 0, 100, 40}));
}

TEST(ViewMemTest, FillsLandInTheAreaAndTheSelectionUsesTheAppColour) {
    TViewMem view;
    TestSurface s(50, 50);
    RECT area = {100, 200, 150, 250};  // document coordinates shown at (0, 0)
    // Position and size: the square covers 90 to 110 by 190 to 210, of which the area keeps 100 to
    // 110 by 200 to 210, surface pixels 0 to 9.
    view.FillRect(90, 190, 20, 20, 0xFF0000FF, area, 0, 0, s.dc());
    EXPECT_EQ(0xFF0000FFu, s.At(0, 0));
    EXPECT_EQ(0xFF0000FFu, s.At(9, 9));
    EXPECT_EQ(0u, s.At(10, 10));
    // Here the colour comes first and the rectangle is given by its edges. From (140, 240) on it
    // shows at surface pixel 40, and the area cuts off the rest.
    view.FillRectColor(0xFF00FF00, RECT{140, 240, 400, 400}, area, 0, 0, s.dc());
    EXPECT_EQ(0xFF00FF00u, s.At(49, 49));
    EXPECT_EQ(0u, s.At(39, 39));

    TestSurface sel(10, 10);
    view.FillSelection(0, 0, 10, 10, RECT{0, 0, 10, 10}, 0, 0, sel.dc());
    DWORD px = sel.At(5, 5);
    EXPECT_EQ(0x58u, px >> 24);
    // The surface is premultiplied: red is 0x81 * 0x58 / 255 = 129 * 88 / 255 = 44.5. One step
    // either way allows for rounding.
    auto within1 = [](int got, int want) { return got >= want - 1 && got <= want + 1; };
    EXPECT_TRUE(within1((px >> 16) & 0xFF, 0x81 * 0x58 / 255)) << std::hex << px;
    EXPECT_TRUE(within1((px >> 8) & 0xFF, 0xD8 * 0x58 / 255)) << std::hex << px;
    EXPECT_TRUE(within1(px & 0xFF, 0xCF * 0x58 / 255)) << std::hex << px;
    // The view already exists, so this also checks that the colour is read at drawing time. Green
    // and blue of pure red are 0.
    TSetAppColor(nullptr, 0xFFFF0000);
    TestSurface sel2(10, 10);
    view.FillSelection(0, 0, 10, 10, RECT{0, 0, 10, 10}, 0, 0, sel2.dc());
    EXPECT_EQ(0u, sel2.At(5, 5) & 0xFFFF);
    // The colour would stay set for later tests. The checks above are EXPECTs, which do not leave
    // the function, so this line is reached after a failure too.
    TSetAppColor(nullptr, 0xFF81D8CF);
}

TEST(ViewMemTest, TextBackgroundsFillTheRowHeight) {
    TViewMem view;
    Text text(&view, L"ab", Format(L"Arial", 12.0f, 0xFF000000, 0xFF00FF00), 200);
    const TGlyphRow& row = text.paragraph.rows[0];
    RECT area = {0, 0, 200, row.height + 5};
    // The row paints its background from its top to one pixel below its bottom ...
    TestSurface s(200, row.height + 5);
    // Called on the row directly, without the paragraph's clip. With a row height of 20, rows 0 to
    // 20 are green and 21 is bare.
    text.paragraph.rows[0].Draw(area, 0, 0, s.dc(), 0, 0);
    EXPECT_EQ(0xFF00FF00u, s.At(1, 0));
    EXPECT_EQ(0xFF00FF00u, s.At(1, row.height));
    EXPECT_EQ(0u, s.At(1, row.height + 1));
    EXPECT_EQ(0u, s.At(row.contentRight + 1, 0));
    // ... and through its paragraph, which clips it to the row.
    TestSurface p(200, row.height + 5);
    // The same row through its paragraph loses the extra line: at height 20 the last green row is
    // 19.
    text.paragraph.Draw(area, 0, 0, p.dc(), 0, 0);
    EXPECT_EQ(0xFF00FF00u, p.At(1, row.height - 1));
    EXPECT_EQ(0u, p.At(1, row.height));
}

TEST(ViewMemTest, PicturesShareCellsUntilTheLastOneGoes) {
    TempDir dir;
    std::wstring png = dir.File(L"blue.png");
    ASSERT_TRUE(WriteSolidPng(png, 8, 8, 0xFF0000FF));
    TViewMem view;
    // The pictures are released one at a time below, so they are held by pointer. Both show the
    // same file at the same size and share one cell.
    auto one = std::make_unique<TGlyphImage>(png, &view, 16, 12);
    auto two = std::make_unique<TGlyphImage>(png, &view, 16, 12);
    EXPECT_EQ(1, one->frameCount);
    EXPECT_EQ(8, one->naturalWidth);
    ASSERT_EQ(1u, view.imageCells[png].size());
    EXPECT_EQ(2, view.imageCells[png][0].useCount);

    TestSurface s(40, 40);
    RECT area = {0, 0, 40, 40};
    // At (4, 4) with 16 by 12 pixels the picture covers x 4 to 19 and y 4 to 15.
    one->SetPos(4, 4);
    one->Draw(area, 0, 0, s.dc(), 0, 0);
    EXPECT_EQ(0xFF0000FFu, s.At(10, 10));
    EXPECT_EQ(0u, s.At(21, 10));

    // A copy, because the entry vanishes with the last picture and its place is still needed for
    // the occupancy check.
    TImageCell cell = view.imageCells[png][0];
    one.reset();
    ASSERT_EQ(1u, view.imageCells[png].size());
    two.reset();
    // Uses count, since operator[] would create the entry again.
    EXPECT_EQ(0u, view.imageCells.count(png));
    const TViewMem::Page& page = view.pages[cell.page];
    // The freed place must be cleared completely, or later cells could not use it.
    for (int y = cell.cellY; y < cell.cellY + 12; ++y)
        for (int x = cell.cellX; x < cell.cellX + 16; ++x) ASSERT_EQ(0, page.occupancy[y * page.width + x]);

    // An unreadable file gives a picture with no frames and no cell, which draws nothing and has
    // no animation rectangle.
    TGlyphImage missing(dir.File(L"none.png"), &view, 16, 16);
    EXPECT_EQ(0, missing.frameCount);
    EXPECT_EQ(-1, missing.cellX);
    TestSurface m(20, 20);
    missing.Draw(RECT{0, 0, 20, 20}, 0, 0, m.dc(), 0, 0);
    EXPECT_EQ(0, m.Inked(RECT{0, 0, 20, 20}));
    RECT never = view.GetTimerRect(missing.timerId);
    EXPECT_TRUE(::IsRectEmpty(&never));
}

TEST(ViewMemTest, PicturesLargerThanAPageAreDrawnUncached) {
    TempDir dir;
    std::wstring png = dir.File(L"wide.png");
    ASSERT_TRUE(WriteSolidPng(png, 20, 2, 0xFF00FF00));
    TViewMem view;
    // The display width decides, not the file: 20 pixels are stretched to 1200, too wide for a
    // page.
    TGlyphImage wide(png, &view, 1200, 20);
    EXPECT_EQ(-1, wide.cellX);
    EXPECT_EQ(20, wide.naturalWidth);
    TestSurface s(1210, 30);
    wide.Draw(RECT{0, 0, 1210, 30}, 0, 0, s.dc(), 0, 0);
    EXPECT_EQ(0xFF00FF00u, s.At(600, 10));
    EXPECT_EQ(0xFF00FF00u, s.At(1000, 10));
    EXPECT_EQ(0u, s.At(1205, 10));
}

TEST(ViewMemTest, MetafilesAreDrawnFromTheCache) {
    TempDir dir;
    // The upper-case extension must be recognised as a metafile as well.
    std::wstring emf = dir.File(L"red.EMF");
    ASSERT_TRUE(WriteRedMetafile(emf, 30, 20));
    TViewMem view;
    TGlyphImage pic(emf, &view, 15, 10);
    EXPECT_EQ(1, pic.frameCount);
    // The object keeps no image of its own, so the red pixel below has to come from the cell.
    EXPECT_EQ(nullptr, pic.image.get());
    EXPECT_GT(pic.naturalWidth, 0);
    TestSurface s(20, 20);
    pic.Draw(RECT{0, 0, 20, 20}, 0, 0, s.dc(), 0, 0);
    EXPECT_EQ(0xFFFF0000u, s.At(7, 5));
}
