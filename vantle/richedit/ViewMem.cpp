// Memory drawing surface: atlas placement (first fit, pages growing by 50 pixels), character and picture
// rendering, blending from cells, fills in document coordinates and animated frames.
#include "ViewMem.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "AppTheme.h"
#include "FormatChar.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "Surface.h"
#include "VantleApi.h"

namespace {
// Caches characters and pictures in atlas pages and blends them from there onto a target.
// GetGlyphCell and GetImageCell look for a known cell, else reserve room with PlaceCell and
// MarkCell; a picture is drawn at once, a character when DrawGlyph first needs it. Each page keeps
// a byte per pixel in occupancy, summarised per row in freeEnd and innerRun, and these must change
// together or FindRoom will hand out used room. PlaceCell only finds room, so the cell must be
// marked before the next placement. Drawing calls clip in document coordinates, then shift to the
// target.
const int kGrowStep = 50;

// AC_SRC_ALPHA expects colours already multiplied by their alpha; the constant 255 adds no further
// fading.
BLENDFUNCTION PerPixelBlend() {
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return bf;
}

// Compares from the last dot, ignoring case: "chart.EMF" matches, "chart.emf.png" does not.
bool IsMetafilePath(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    return dot != std::wstring::npos && _wcsicmp(path.c_str() + dot, L".emf") == 0;
}

// Luminance lookup tables, built on first use.
struct Luminance {
    // The three weights add up to 1, so grey levels keep their value and black gives 0.
    float r[256], g[256], b[256];
    Luminance() {
        for (int i = 0; i < 256; ++i) {
            r[i] = 0.3f * i;
            g[i] = 0.59f * i;
            b[i] = 0.11f * i;
        }
    }
};
const Luminance& LuminanceTables() {
    static Luminance tables;
    return tables;
}

// Loads a picture for drawing; a metafile is first played into a 32-bit bitmap of its own size.
std::unique_ptr<Gdiplus::Image> LoadPicture(const std::wstring& path) {
    // Returns null for each failure checked here, so callers must test the result. A GDI+ image
    // can keep its file open while it lives, so callers hold it only for the drawing.
    EnsureGdiplus();
    if (IsMetafilePath(path)) {
        Gdiplus::Metafile mf(path.c_str());
        if (mf.GetLastStatus() != Gdiplus::Ok) return nullptr;
        int w = static_cast<int>(mf.GetWidth()), h = static_cast<int>(mf.GetHeight());
        if (w < 1 || h < 1) return nullptr;
        auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppRGB);
        if (bmp->GetLastStatus() != Gdiplus::Ok) return nullptr;
        Gdiplus::Graphics g(bmp.get());
        // The bitmap format has no usable alpha, so the parts a metafile leaves unpainted become
        // white.
        g.Clear(Gdiplus::Color(255, 255, 255, 255));
        g.DrawImage(&mf, 0, 0, w, h);
        return bmp;
    }
    auto img = std::make_unique<Gdiplus::Image>(path.c_str());
    if (img->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return img;
}

}  // namespace

TViewMem::TViewMem() { EnsureGdiplus(); }

TViewMem::~TViewMem() {
    pages.clear();
    glyphCells.clear();
    imageCells.clear();
    animationRects.clear();
}

// ---- atlas ----

RECT TViewMem::FindRoom(int w, int h, int* page) {
    // On entry *page is the first page to search. It is changed only on success; an empty
    // rectangle means no room. Pages go in order, rows from the top, and within a row the leftmost
    // place that the scan finds wins.
    RECT none = {0, 0, 0, 0};
    if (pages.empty()) {
        pages.emplace_back();
        if (GrowPage(0) < 0) return none;
    }
    for (int p = std::max(0, *page); p < static_cast<int>(pages.size()); ++p) {
        const Page& pg = pages[p];
        for (int y = 0; y + h <= pg.height; ++y) {
            // A row without w free pixels in a row cannot hold the block: no start row above it can.
            int full = -1;
            for (int yy = y + h - 1; yy >= y; --yy)
                if (pg.FreeRun(yy) < w) {
                    full = yy;
                    break;
                }
            // Each start row from y to full would include the row full, so the search resumes
            // below it: the loop's own ++y makes it full + 1. The scan runs from the bottom up to
            // find the lowest such row and so make the longest jump.
            if (full >= 0) {
                y = full;
                continue;
            }
            // Where no row has an inner gap of w pixels, the block can only start in the free ends, at
            // the rightmost of them: no scan of the pixels is needed.
            int tail = 0;
            bool gaps = false;
            for (int yy = y; yy < y + h; ++yy) {
                tail = std::max(tail, pg.freeEnd[yy]);
                gaps = gaps || pg.innerRun[yy] >= w;
            }
            // The block must start at or after the largest freeEnd of its rows. With free ends at
            // 10 and 30 on a page 50 wide, a block of 20 fits at x = 30, while one of 25 fails and
            // the next row is tried.
            if (!gaps) {
                if (tail + w > pg.width) continue;
                *page = p;
                return RECT{tail, y, tail + w, y + h};
            }
            // Some row has a wide enough gap, so the pixels decide. The rightmost used pixel in
            // the window sets the next start: for w = 10 at x = 0 with pixels 4 and 7 used,
            // blocked is 7 and the next x is 8.
            int x = 0;
            while (x + w <= pg.width) {
                int blocked = -1;
                // Once blocked is the window's last column, no other row can push it further, so
                // the rows left are skipped.
                for (int yy = y; yy < y + h && blocked < x + w - 1; ++yy) {
                    const BYTE* row = &pg.occupancy[static_cast<size_t>(yy) * pg.width];
                    for (int xx = x + w - 1; xx > blocked && xx >= x; --xx)
                        if (row[xx]) {
                            blocked = xx;
                            break;
                        }
                }
                if (blocked < 0) {
                    *page = p;
                    return RECT{x, y, x + w, y + h};
                }
                x = blocked + 1;
            }
        }
    }
    return none;
}

// Adds one step to both the width and height of a page and returns the index of the page that
// grew, which may be a new one, or -1 when no surface could be made. Cells already placed keep
// their coordinates.
int TViewMem::GrowPage(int page) {
    if (pages.empty()) pages.emplace_back();
    page = std::max(0, std::min(page, static_cast<int>(pages.size()) - 1));
    // A new page starts only when a further step would pass both limits.
    if (pages[page].width + kGrowStep > maxPageWidth && pages[page].height + kGrowStep > maxPageHeight) {
        pages.emplace_back();
        page = static_cast<int>(pages.size()) - 1;
    }
    Page& pg = pages[page];
    int nw = pg.width + kGrowStep, nh = pg.height + kGrowStep;
    if (nw > pg.surfaceWidth || nh > pg.surfaceHeight) {
        // The pixels live in a surface that doubles (up to a full page), so that a page that fills up
        // is copied a few times, not at each step of 50.
        int sw = std::max(nw, std::min(2 * pg.surfaceWidth, FullPageWidth()));
        int sh = std::max(nh, std::min(2 * pg.surfaceHeight, FullPageHeight()));
        raii::SurfaceDc dc(TCreateColorHDC(nullptr, sw, sh, 0));
        // Leaving here, before the page's size or contents change, keeps its surface and occupancy
        // in agreement.
        if (!dc) return -1;
        if (pg.dc) ::BitBlt(dc.get(), 0, 0, pg.width, pg.height, pg.dc.get(), 0, 0, SRCCOPY);
        pg.dc = std::move(dc);
        pg.surfaceWidth = sw;
        pg.surfaceHeight = sh;
        // With room reserved for the whole surface, later resizes need no reallocation until the
        // surface grows again.
        pg.occupancy.reserve(static_cast<size_t>(sw) * sh);
    }
    // The rows move apart in place, last row first, and the new columns become free.
    const size_t ow = pg.width;
    pg.occupancy.resize(static_cast<size_t>(nw) * nh, 0);
    BYTE* occ = pg.occupancy.data();
    // A row's new place overlaps the old places of later rows. Going from 50 to 100 columns, row 1
    // moves to bytes 100-149, where row 2 was, so row 2 must have left first. The bytes behind
    // each moved row still hold old marks and are cleared.
    for (int y = pg.height - 1; y >= 0; --y) {
        std::memmove(occ + static_cast<size_t>(y) * nw, occ + static_cast<size_t>(y) * ow, ow);
        std::memset(occ + static_cast<size_t>(y) * nw + ow, 0, nw - ow);
    }
    pg.width = nw;
    pg.height = nh;
    // The old rows keep their runs (their free ends only grew longer); the new rows are free.
    pg.freeEnd.resize(nh, 0);
    pg.innerRun.resize(nh, 0);
    return page;
}

// Recounts rows [fromRow, toRow) from occupancy. freeEnd is where the unused right part starts,
// innerRun the longest gap before it. For the row 1 1 0 0 1 0 0 0, freeEnd is 5 and innerRun is 2.
void TViewMem::UpdateFreeRuns(Page& page, int fromRow, int toRow) {
    for (int y = std::max(0, fromRow); y < toRow && y < page.height; ++y) {
        const BYTE* row = &page.occupancy[static_cast<size_t>(y) * page.width];
        int end = page.width;
        while (end > 0 && !row[end - 1]) --end;
        int best = 0, run = 0;
        for (int x = 0; x < end; ++x) {
            run = row[x] ? 0 : run + 1;
            best = std::max(best, run);
        }
        page.freeEnd[y] = end;
        page.innerRun[y] = best;
    }
}

// [x0, x1) of row y, free before, is now used. Cells are placed from the left, so this is nearly always
// at the start of the free end, which needs no scan.
void TViewMem::NoteUsed(Page& page, int y, int x0, int x1) {
    // Columns skipped before the cell turn into an inner gap: with freeEnd 40 and a cell at [50,
    // 60), a gap of 10 is recorded and freeEnd becomes 60.
    if (x0 >= page.freeEnd[y]) {
        page.innerRun[y] = std::max(page.innerRun[y], x0 - page.freeEnd[y]);
        page.freeEnd[y] = x1;
        return;
    }
    // Inside a gap: only when that gap was the longest does the longest change.
    const BYTE* row = &page.occupancy[static_cast<size_t>(y) * page.width];
    // Widening [x0, x1) to both sides restores the old gap's extent. A cell at [20, 30) in a gap
    // from 15 to 40 gives length 25; if innerRun is greater, a longer gap remains elsewhere and
    // the value still holds.
    int a = x0, b = x1;
    while (a > 0 && !row[a - 1]) --a;
    while (b < page.width && !row[b]) ++b;
    if (b - a >= page.innerRun[y]) UpdateFreeRuns(page, y, y + 1);
}

// Finds room, growing the atlas when needed, but does not reserve it. *page is the first page to
// try on entry and the page found on success; on failure both coordinates stay -1, which the rest
// of the class reads as "not placed".
bool TViewMem::PlaceCell(int w, int h, int* cellX, int* cellY, int* page) {
    *cellX = *cellY = -1;
    // A cell larger than a full page can never be placed; such pictures are drawn uncached.
    if (w < 1 || h < 1 || w > FullPageWidth() || h > FullPageHeight()) return false;
    int p = std::max(0, *page);
    RECT r = FindRoom(w, h, &p);
    // Only the last page grows, and the search then repeats from p. On an empty page of 50 x 50, a
    // cell 120 wide fails at widths 50 and 100 and fits at 150, if the limits allow that. The size
    // check above keeps this loop from growing pages without end.
    while (::IsRectEmpty(&r)) {
        int grown = GrowPage(static_cast<int>(pages.size()) - 1);
        if (grown < 0) return false;  // no memory for a larger page
        // A starting page beyond the last one is pulled back, so that the page just grown is
        // searched.
        p = std::min(p, grown);
        r = FindRoom(w, h, &p);
    }
    *cellX = r.left;
    *cellY = r.top;
    *page = p;
    return true;
}

// Sets the occupancy of a cell and updates the row summaries. An unplaced cell, with coordinates
// of -1, is ignored, and the area is clipped to the page.
void TViewMem::MarkCell(int page, int cellX, int cellY, int w, int h, BYTE value) {
    if (page < 0 || page >= static_cast<int>(pages.size()) || cellX < 0 || cellY < 0) return;
    Page& pg = pages[page];
    const int x1 = std::min(cellX + w, pg.width);
    for (int y = cellY; y < cellY + h && y < pg.height; ++y) {
        BYTE* row = &pg.occupancy[static_cast<size_t>(y) * pg.width];
        if (value && cellX < x1) {
            // Marked before the scan of its gap: the gap is measured without the cell.
            std::fill(row + cellX, row + x1, value);
            NoteUsed(pg, y, cellX, x1);
        } else {
            std::fill(row + cellX, row + std::max(cellX, x1), value);
            // Freeing can join gaps or lengthen the free end, so the row is counted anew.
            UpdateFreeRuns(pg, y, y + 1);
        }
    }
}

void TViewMem::FreeCell(int page, int cellX, int cellY, int w, int h) {
    if (page < 0 || page >= static_cast<int>(pages.size()) || cellX < 0 || cellY < 0) return;
    raii::SurfaceDc clear(TCreateColorHDC(nullptr, w, h, 0));
    // The pixels are cleared as well as the marks, because RenderCell writes only the pixels a
    // character covers and leaves the others as they are. Old pixels would show through the next
    // cell.
    if (clear) ::BitBlt(pages[page].dc.get(), cellX, cellY, w, h, clear.get(), 0, 0, SRCCOPY);
    MarkCell(page, cellX, cellY, w, h, 0);
}

// ---- cells ----

TGlyphCell* TViewMem::FindGlyphCell(wchar_t ch, const TFormatChar* format) {
    // The same format object is tried first as the cheap test; only then are formats compared by
    // content, so that equal formats share one cell.
    auto it = glyphCells.find(ch);
    if (it == glyphCells.end() || !format) return nullptr;
    for (TGlyphCell& c : it->second)
        if (c.format == format) return &c;
    for (TGlyphCell& c : it->second)
        if (c.format && c.format->IsEqual(*format, TRUE)) return &c;
    return nullptr;
}

// The widths and the cell's place are found at once; the pixels are drawn at the cell's first use, so
// that a long text costs one font measurement per new character, not a rendering.
TGlyphCell TViewMem::GetGlyphCell(wchar_t ch, TFormatChar* format) {
    // The cell keeps the format pointer, and later lookups and rendering read through it, so the
    // format must stay valid as long as the cell is stored.
    if (!format) return TView::GetGlyphCell(ch, format);
    if (TGlyphCell* known = FindGlyphCell(ch, format)) {
        ++known->useCount;
        return *known;
    }
    TGlyphCell cell;
    cell.format = format;
    ABCFLOAT abc = {0, 0, 0};
    const bool font = fonts_.AbcWidths(format, ch, &abc);
    cell.a = abc.abcfA;
    cell.b = abc.abcfB;
    cell.c = abc.abcfC;
    // A carriage return keeps advance 0. For others each part is truncated by itself and negative
    // bearings are left out: a = -1.6, b = 7.8, c = 0.5 give an advance of 7.
    if (ch != 13) {
        int adv = static_cast<int>(std::trunc(cell.b));
        if (cell.a > 0) adv += static_cast<int>(std::trunc(cell.a));
        if (cell.c > 0) adv += static_cast<int>(std::trunc(cell.c));
        cell.advance = std::max(0, adv);
    }
    // The cell must hold overhanging parts too, so negative bearings add to its width: the same
    // widths give trunc(9.9) = 9.
    cell.cellWidth = std::max(0, static_cast<int>(std::trunc(std::fabs(cell.a) + std::fabs(cell.b) + std::fabs(cell.c))));
    cell.cellHeight = cell.lineHeight = std::max(0, format->lineHeight);
    if (font && PlaceCell(cell.cellWidth, cell.cellHeight, &cell.cellX, &cell.cellY, &cell.page))
        MarkCell(cell.page, cell.cellX, cell.cellY, cell.cellWidth, cell.cellHeight, 1);
    // Stored even without a font or a place, so the next request finds this record and does not
    // measure again.
    glyphCells[ch].push_back(cell);
    return cell;
}

void TViewMem::EnsureRendered(wchar_t ch, TGlyphCell& cell) {
    // Takes the stored cell by reference, since the flag must outlast the call. An unplaced cell
    // keeps rendered false; DrawGlyph renders it separately at each paint.
    if (cell.rendered || cell.cellX < 0 || cell.cellY < 0 || cell.page < 0 ||
        cell.page >= static_cast<int>(pages.size()))
        return;
    cell.rendered = true;  // once, whether or not the font could draw it
    RenderCell(ch, cell, pages[cell.page].dc.get(), cell.cellX, cell.cellY);
}

bool TViewMem::RenderCell(wchar_t ch, const TGlyphCell& cell, HDC dc, int x, int y) {
    const int w = cell.cellWidth, h = cell.cellHeight;
    const TFormatChar* format = cell.format;
    const Gdiplus::Font* font = fonts_.FontOf(format);
    if (!font || w < 1 || h < 1) return false;
    int dw = 0, dh = 0;
    BYTE* page = SurfaceBits(dc, &dw, &dh);
    // The pixels are written straight to memory without GDI clipping, so the whole cell must lie
    // inside the surface.
    if (!page || x < 0 || y < 0 || x + w > dw || y + h > dh) return false;
    // Black text in the text colour's alpha on opaque white ...
    void* bits = nullptr;
    raii::Bitmap white(TCreateARGBBitmap2(w, h, nullptr, &bits, 0xFF));
    if (!white) return false;
    if (!scratch_) {
        raii::WindowDc screen(nullptr);
        scratch_.reset(::CreateCompatibleDC(screen.get()));
        if (!scratch_) return false;
    }
    {
        raii::Select sel(scratch_.get(), white.get());
        Gdiplus::Graphics g(scratch_.get());
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<Gdiplus::ARGB>(format->textColor & 0xFF000000)));
        // A negative A width reaches left of the origin; starting that far to the right keeps the
        // overhang inside the cell, whose width includes it.
        float left = cell.a < 0 ? -cell.a : 0.0f;
        g.DrawString(&ch, 1, font, Gdiplus::PointF(left, 0), Gdiplus::StringFormat::GenericTypographic(), &brush);
        // The pixels are read directly afterwards, so GDI+ and then GDI must have finished
        // drawing.
        g.Flush(Gdiplus::FlushIntentionSync);
    }
    ::GdiFlush();
    // ... turned into coverage: darkness becomes alpha in the text colour, premultiplied; pure white stays
    // transparent. Both are bottom-up surfaces, and the cell's place is transparent.
    const Luminance& lum = LuminanceTables();
    const BYTE tr = static_cast<BYTE>(format->textColor >> 16), tg = static_cast<BYTE>(format->textColor >> 8),
               tb = static_cast<BYTE>(format->textColor);
    for (int row = 0; row < h; ++row) {
        const BYTE* src = static_cast<const BYTE*>(bits) + static_cast<size_t>(h - 1 - row) * w * 4;
        // Bottom-up surfaces store the last row first: on a surface 100 high, a cell at y = 10 has
        // its top row in memory row 89. The source is flipped the same way.
        BYTE* dst = page + (static_cast<size_t>(dh - 1 - (y + row)) * dw + x) * 4;
        for (int col = 0; col < w; ++col, src += 4, dst += 4) {
            // White is tested by its bytes because the sum of three rounded floats might fall just
            // below 255 and leave a faint mark.
            bool pureWhite = src[0] == 255 && src[1] == 255 && src[2] == 255;
            float l = pureWhite ? 255.0f : lum.r[src[2]] + lum.g[src[1]] + lum.b[src[0]];
            if (src[3] == 0 || l < 255.0f) {
                // Black gives l = 0 and alpha 255; lighter pixels give less. The brush carried the
                // text's own alpha, so that is already part of the darkness and is not applied
                // again.
                const BYTE a = static_cast<BYTE>(255 - static_cast<int>(l));
                dst[0] = Premultiply(tb, a);
                dst[1] = Premultiply(tg, a);
                dst[2] = Premultiply(tr, a);
                dst[3] = a;
            }
        }
    }
    return true;
}

TImageCell TViewMem::GetImageCell(const std::wstring& path, int width, int height) {
    auto it = imageCells.find(path);
    if (it != imageCells.end())
        for (TImageCell& c : it->second)
            if (c.width == width && c.height == height) {
                ++c.useCount;
                return c;
            }
    // A missing file or a size below 1 gets a default record that is not stored, so a file that
    // appears later is found.
    if (!::PathFileExistsW(path.c_str()) || width < 1 || height < 1) return TImageCell();
    TImageCell cell;
    cell.width = width;
    cell.height = height;
    cell.path = path;
    auto image = LoadPicture(path);
    if (image) {
        cell.naturalWidth = static_cast<int>(image->GetWidth());
        cell.naturalHeight = static_cast<int>(image->GetHeight());
    }
    // The page's context is fetched only after placement, since growing a page may replace it. A
    // file that exists but cannot be loaded still takes its place and stays transparent, and the
    // record is reused until released.
    if (PlaceCell(width, height, &cell.cellX, &cell.cellY, &cell.page)) {
        if (image) TGdiPlusDrawImage(pages[cell.page].dc.get(), image.get(), cell.cellX, cell.cellY, width, height, FALSE, FALSE);
        MarkCell(cell.page, cell.cellX, cell.cellY, width, height, 1);
    }
    imageCells[path].push_back(cell);
    return cell;
}

void TViewMem::ReleaseImageCell(const std::wstring& path, int width, int height) {
    auto it = imageCells.find(path);
    if (it == imageCells.end()) return;
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i) {
        TImageCell& c = list[i];
        if (c.width != width || c.height != height) continue;
        // Each GetImageCell call that returned a stored cell needs one release of the same path
        // and size; the last one frees the room. A picture that was never placed only loses its
        // record, as FreeCell ignores coordinates of -1.
        if (--c.useCount <= 0) {
            FreeCell(c.page, c.cellX, c.cellY, c.width, c.height);
            list.erase(list.begin() + i);
            if (list.empty()) imageCells.erase(it);
        }
        return;
    }
}

// Gives the picture's whole rectangle in document coordinates as DrawImage last stored it, or an
// empty one for an unknown timer.
RECT TViewMem::GetTimerRect(UINT timerId) const {
    auto it = animationRects.find(timerId);
    return it == animationRects.end() ? RECT{0, 0, 0, 0} : it->second;
}

// ---- drawing ----

void TViewMem::DrawGlyph(wchar_t ch, TFormatChar* format, const RECT& glyph, const RECT& clip, int destX, int destY,
                         HDC target, int cellX, int cellY, int page) {
    RECT in;
    if (!::IntersectRect(&in, &glyph, &clip) || !target) return;
    int w = in.right - in.left, h = in.bottom - in.top;
    TGlyphCell* cell = nullptr;
    wchar_t shown = ch;
    // In masked mode the star's cell replaces the caller's cell and position, and its advance
    // limits the width drawn.
    if (masked && format) {
        TGlyphCell* star = FindGlyphCell(L'*', format);
        if (!star) {
            GetGlyphCell(L'*', format);
            // GetGlyphCell returns a copy, so the stored record is looked up again: EnsureRendered
            // has to set its flag there.
            star = FindGlyphCell(L'*', format);
        }
        if (star) {
            cell = star;
            shown = L'*';
            cellX = star->cellX;
            cellY = star->cellY;
            page = star->page;
            w = std::min(w, star->advance);
            h = std::min(h, star->cellHeight);
        }
    }
    if (!cell) cell = FindGlyphCell(ch, format);
    BLENDFUNCTION blend = PerPixelBlend();
    // Clipping on the left or top moves the start inside the cell by the same amount: for a glyph
    // at 100 and a clip from 104, sx is 4 and the remainder lands at destX.
    const int sx = in.left - glyph.left, sy = in.top - glyph.top;
    if (cell && cell->cellX < 0) {
        // A cell too large for an atlas page has no place there: it is drawn for this paint only.
        w = std::min(w, cell->cellWidth - sx);
        h = std::min(h, cell->cellHeight - sy);
        if (w <= 0 || h <= 0) return;
        raii::SurfaceDc direct(TCreateColorHDC(nullptr, cell->cellWidth, cell->cellHeight, 0));
        if (direct && RenderCell(shown, *cell, direct.get(), 0, 0))
            ::AlphaBlend(target, destX + in.left - clip.left, destY + in.top - clip.top, w, h, direct.get(), sx, sy,
                         w, h, blend);
        return;
    }
    if (pages.empty()) return;
    // Must precede the blend, or the first paint of a character would copy an empty cell.
    if (cell) EnsureRendered(shown, *cell);
    page = std::max(0, std::min(page, static_cast<int>(pages.size()) - 1));
    if (cellX < 0 || cellY < 0 || w <= 0 || h <= 0) return;
    ::AlphaBlend(target, destX + in.left - clip.left, destY + in.top - clip.top, w, h, pages[page].dc.get(),
                 cellX + sx, cellY + sy, w, h, blend);
}

void TViewMem::Fill(const RECT& rect, DWORD argb, const RECT& area, int destX, int destY, HDC target) {
    RECT in;
    if (!::IntersectRect(&in, &rect, &area) || !target) return;
    // With rect 10-50, area 20-100 and destX 5, the visible part 20-50 lands at 5-35.
    int l = destX + in.left - area.left, t = destY + in.top - area.top;
    TGdiPlusFillRectangle(target, argb, l, t, l + (in.right - in.left), t + (in.bottom - in.top));
}

void TViewMem::FillRect(int x, int y, int width, int height, DWORD argb, const RECT& area, int destX, int destY,
                        HDC target) {
    Fill(RECT{x, y, x + width, y + height}, argb, area, destX, destY, target);
}

void TViewMem::FillSelection(int x, int y, int width, int height, const RECT& area, int destX, int destY, HDC target) {
    // The theme colour's own alpha is replaced by 0x58, 88 of 255 or about 35 percent, so what
    // lies beneath shows through.
    DWORD color = 0x58000000 | (GetAppColor() & 0x00FFFFFF);
    Fill(RECT{x, y, x + width, y + height}, color, area, destX, destY, target);
}

void TViewMem::FillRectColor(DWORD argb, const RECT& rect, const RECT& area, int destX, int destY, HDC target) {
    Fill(rect, argb, area, destX, destY, target);
}

void TViewMem::DrawImageCell(const std::wstring& path, const RECT& picture, const RECT& area, int destX, int destY,
                             HDC target, int cellX, int cellY, int page) {
    RECT in;
    if (!::IntersectRect(&in, &picture, &area) || !target) return;
    int w = in.right - in.left, h = in.bottom - in.top;
    if (cellX < 0 || cellY < 0 || pages.empty()) {
        // A picture too large for the atlas is drawn from its file, scaled to its rectangle.
        if (picture.right - picture.left <= FullPageWidth() && picture.bottom - picture.top <= FullPageHeight()) return;
        auto image = LoadPicture(path);
        if (!image) return;
        double sx = image->GetWidth() / static_cast<double>(picture.right - picture.left);
        double sy = image->GetHeight() / static_cast<double>(picture.bottom - picture.top);
        // The visible part is scaled to the file's pixels: for a file 8000 wide shown at 4000, sx
        // is 2 and columns 1000-1500 come from 2000-3000.
        RECT src = {static_cast<LONG>((in.left - picture.left) * sx), static_cast<LONG>((in.top - picture.top) * sy),
                    static_cast<LONG>((in.right - picture.left) * sx), static_cast<LONG>((in.bottom - picture.top) * sy)};
        // A narrow strip of a much enlarged picture can truncate to nothing. It must stop here,
        // because an empty source means the whole image to the drawing function.
        if (::IsRectEmpty(&src)) return;
        TGdiPlusDrawImageRect(image.get(), target, destX + in.left - area.left, destY + in.top - area.top,
                                         w, h, src);
        return;
    }
    // Keeps an out-of-range page number from indexing past the pages.
    page = std::max(0, std::min(page, static_cast<int>(pages.size()) - 1));
    ::AlphaBlend(target, destX + in.left - area.left, destY + in.top - area.top, w, h, pages[page].dc.get(),
                 cellX + in.left - picture.left, cellY + in.top - picture.top, w, h, PerPixelBlend());
}

void TViewMem::DrawImage(Gdiplus::Image* image, const RECT& picture, const RECT& area, int destX, int destY,
                         HDC target, UINT duration, UINT timerId) {
    RECT in;
    if (!image || !::IntersectRect(&in, &picture, &area) || !target) return;
    // The overlap is not empty, so neither side of the picture is 0 in the divisions below.
    double rw = picture.right - picture.left, rh = picture.bottom - picture.top;
    double fx0 = (in.left - picture.left) / rw, fy0 = (in.top - picture.top) / rh;
    double fx1 = (in.right - picture.left) / rw, fy1 = (in.bottom - picture.top) / rh;
    double iw = image->GetWidth(), ih = image->GetHeight();
    RECT src = {static_cast<LONG>(fx0 * iw), static_cast<LONG>(fy0 * ih), static_cast<LONG>(fx1 * iw),
                static_cast<LONG>(fy1 * ih)};
    // The same guard against an empty source as for pictures drawn from their file.
    if (!::IsRectEmpty(&src))
        TGdiPlusDrawImageRect(image, target, destX + in.left - area.left, destY + in.top - area.top,
                                         in.right - in.left, in.bottom - in.top, src);
    // The timer is armed again by each visible paint, and setting the same id on a window replaces
    // the earlier timer. A picture outside the area returned above, so it arms nothing.
    if (duration != 0 && owner && ::IsWindow(owner)) {
        animationRects[timerId] = picture;
        ::SetTimer(owner, timerId, duration, nullptr);
    }
}
