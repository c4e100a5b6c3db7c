// Row layout: per-glyph breaking, tab stops every 32 pixels, bearing overlap, alignment and baseline.
#include "GlyphRow.h"

#include <algorithm>
#include <cmath>

#include "FormatChar.h"
#include "View.h"

const int kTabStop = 32;

namespace {
// Distance from p to the next stop, from 1 to 32: 40 gives 24, while 64, already on a stop, gives
// a full 32. The correction of m covers negative positions.
int TabWidth(int p) {
    int m = p % kTabStop;
    if (m < 0) m += kTabStop;
    return kTabStop - m;
}
}  // namespace

TGlyphRow::TGlyphRow(TView* view) : TGlyph(view) {
    TFormatChar* def = DefaultRowFormat();
    maxDescent = minDescent = def->descent;
    baseline = def->lineHeight - def->descent;
}

SIZE TGlyphRow::GetSize() const { return SIZE{std::max(width, contentRight), height}; }

// The result is zero or negative, so glyphs are only pulled together. The layout loops have
// already added a negative c to their position, so a = -5 with c = -2 returns just the missing -3,
// and the total overlap is the larger of the two. With a = 1 and c = 3 the result is -2.
int TGlyphRow::BearingAdjust(int a, int c) {
    if (a < 0) {
        if (c >= 0) return a;
        return a < c ? a - c : 0;
    }
    if (a == 0) return 0;
    if (c > 0) return a < c ? a - c : 0;
    if (c == 0) return 0;
    return a + c < 0 ? a + c : 0;
}

int TGlyphRow::Fill(TGlyphList& pending, const TGlyphSet& hardBreaks, int* hit, int xOffset, int insertPos) {
    if (insertPos < 0 || insertPos > static_cast<int>(glyphs.size())) insertPos = static_cast<int>(glyphs.size());
    // The row's glyphs after the insertion point follow the pending ones.
    TGlyphQueue queue(pending.begin(), pending.end());
    queue.insert(queue.end(), glyphs.begin() + insertPos, glyphs.end());
    glyphs.erase(glyphs.begin() + insertPos, glyphs.end());
    int px = FillFrom(queue, hardBreaks, hit, xOffset);
    pending.assign(queue.begin(), queue.end());
    return px;
}

int TGlyphRow::FillFrom(TGlyphQueue& pending, const TGlyphSet& hardBreaks, int* hit, int xOffset) {
    // The pass runs over the row's own glyphs, then over the queue's.
    const size_t own = glyphs.size();
    size_t keep = own;  // own glyphs that stay
    int px = 0;
    const TGlyph* prev = nullptr;
    for (size_t i = 0;; ++i) {
        TGlyph* g = i < own ? glyphs[i] : (pending.empty() ? nullptr : pending.front());
        if (!g) break;
        if (g->IsTab()) g->SetSize(TabWidth(x + px + xOffset), g->height);
        if (i > 0) px += BearingAdjust(g->LeftBearing(), prev->RightBearing());
        const bool hard = g->IsCR() && !hardBreaks.empty() && hardBreaks.count(g);
        // The first glyph is taken even when it is wider than the row, otherwise filling would
        // never advance. A hard CR does not wrap either, so it stays with the text it ends. With
        // width 100 and px 95, a glyph 10 wide has to wait for another row.
        if (!hard && i > 0 && wrap && px + g->width > width) {
            keep = std::min(i, own);
            break;
        }
        if (i >= own) {
            glyphs.push_back(g);
            pending.pop_front();
        }
        px += g->width;
        if (hard) {
            if (hit) *hit = 1;
            keep = std::min(i + 1, own);
            break;
        }
        const bool more = i + 1 < own || !pending.empty();
        if (more && g->RightBearing() < 0) px += g->RightBearing();
        prev = g;
    }
    if (keep < own) {
        // These glyphs go to the front of the queue because they precede everything still waiting
        // there.
        pending.insert(pending.begin(), glyphs.begin() + keep, glyphs.begin() + own);
        glyphs.erase(glyphs.begin() + keep, glyphs.begin() + own);
    }
    Measure();
    return px;
}

int TGlyphRow::MeasureUnbounded(TGlyphList& pending, const TGlyphSet& hardBreaks, int xOffset) const {
    TGlyphList all(pending);
    all.insert(all.end(), glyphs.begin(), glyphs.end());
    pending.clear();
    // Tab widths are set for the trial only and put back afterwards, so the real layout stays intact.
    std::vector<std::pair<TGlyph*, SIZE>> tabs;
    int px = 0;
    size_t stop = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        TGlyph* g = all[i];
        if (g->IsTab()) {
            tabs.emplace_back(g, SIZE{g->width, g->height});
            g->SetSize(TabWidth(x + px + xOffset), g->height);
        }
        if (i > 0) px += BearingAdjust(g->LeftBearing(), all[i - 1]->RightBearing());
        px += g->width;
        if (g->IsCR() && hardBreaks.count(g)) {
            // The break glyph itself belongs to the measured part; without one, stop covers the
            // whole list and pending ends up empty.
            stop = i + 1;
            break;
        }
        if (i + 1 < all.size() && g->RightBearing() < 0) px += g->RightBearing();
    }
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) it->first->SetSize(it->second.cx, it->second.cy);
    pending.assign(all.begin() + stop, all.end());
    return x + px;
}

// Glyph positions are stored relative to the row, and CaretPoint, GlyphRect and Draw add x and y.
// It must run after a change of glyphs, sizes, formats or alignment, since those methods read what
// it stored.
void TGlyphRow::Measure() {
    int h = 0;
    maxDescent = 0;
    minDescent = 0;
    int sum = 0;
    for (TGlyph* g : glyphs) {
        h = std::max(h, g->height);
        if (TFormatChar* f = g->GetFormat()) {
            maxDescent = std::max(maxDescent, f->descent);
            h = std::max(h, f->lineHeight);
            if (f->descent != 0 && (minDescent == 0 || f->descent < minDescent)) minDescent = f->descent;
        }
        sum += g->width;
    }
    int x0 = 0;
    // The sum ignores bearings. With width 200 and sum 150 the content starts at 25 when centred
    // and at 50 when right-aligned.
    if (alignment == 1)
        x0 = (width - sum) / 2;
    else if (alignment == 2)
        x0 = width - sum;
    // Extra line spacing is split evenly above and below the glyphs: h = 20 with factor 1.5 gives
    // extra 5 and height 30. An odd remaining pixel is dropped.
    int extra = (static_cast<int>(std::trunc(factor * h)) - h) / 2;
    int px = x0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        TGlyph* g = glyphs[i];
        TFormatChar* f = g->GetFormat();
        // A glyph without a format counts its whole height as ascent, so its bottom rests on the
        // baseline if there is room.
        int ascent = f ? f->ascent : g->height;
        if (i > 0) px += BearingAdjust(g->LeftBearing(), glyphs[i - 1]->RightBearing());
        if (g->IsTab()) g->SetSize(TabWidth(x + px), g->height);
        // Different fonts meet on one baseline: y + ascent equals h - maxDescent + extra, except
        // where a glyph too tall for that is held at the top.
        g->SetPos(px, extra + std::max(0, h - ascent - maxDescent));
        px += g->width;
        if (i + 1 < glyphs.size() && g->RightBearing() < 0) px += g->RightBearing();
    }
    TFormatChar* def = DefaultRowFormat();
    baseline = h - maxDescent + extra;
    height = h + 2 * extra;
    // The fallbacks come last so that they cannot shift the glyph positions or the height; they
    // matter for an empty row or one without descents.
    if (maxDescent == 0) maxDescent = def->descent;
    if (baseline <= 0) baseline = def->lineHeight - def->descent;
    contentRight = px;
}

// The count drops by the number taken, so a caller can carry the remainder into the next row.
// Glyphs that stay keep their old positions until Fill or Measure runs.
BOOL TGlyphRow::RemoveGlyphs(int start, int* count, TGlyphList& removed) {
    int n0 = static_cast<int>(glyphs.size());
    if (start < 0 || start >= n0) return FALSE;
    int n = std::min(*count, n0 - start);
    if (n < 0) n = 0;
    removed.insert(removed.end(), glyphs.begin() + start, glyphs.begin() + start + n);
    glyphs.erase(glyphs.begin() + start, glyphs.begin() + start + n);
    *count -= n;
    return TRUE;
}

void TGlyphRow::CopyGlyphs(int start, int* count, TGlyphList& list) const {
    int n0 = static_cast<int>(glyphs.size());
    if (start < 0 || start >= n0) return;
    int n = std::min(*count, n0 - start);
    if (n <= 0) return;
    list.insert(list.end(), glyphs.begin() + start, glyphs.begin() + start + n);
    *count -= n;
}

POINT TGlyphRow::CaretPoint(int index) const {
    if (glyphs.empty()) return POINT{x, y};
    int n = static_cast<int>(glyphs.size());
    POINT p;
    if (index >= n) {
        const TGlyph* last = glyphs.back();
        p = POINT{last->x + last->width, last->y};
    } else {
        if (index < 0) index = 0;
        const TGlyph* g = glyphs[index];
        p = POINT{g->x, g->y};
        // A CR takes the top of the glyph before it, so the caret does not jump at the end of the
        // line.
        if (g->IsCR() && index > 0) p.y = glyphs[index - 1]->y;
    }
    p.x += x;
    p.y += y;
    return p;
}

SIZE TGlyphRow::GlyphSizeAt(int index) const {
    if (glyphs.empty()) return SIZE{width, height};
    int n = static_cast<int>(glyphs.size());
    int i = std::max(0, std::min(index, n - 1));
    // Matches CaretPoint: in front of a CR the caret gets the size of the preceding glyph.
    if (glyphs[i]->IsCR() && index > 0 && i > 0) --i;
    return glyphs[i]->GetSize();
}

TFormatChar* TGlyphRow::FormatAt(int* index) const {
    if (glyphs.empty()) return nullptr;
    int n = static_cast<int>(glyphs.size());
    if (*index > n - 1) *index = n - 1;
    if (*index < 0) *index = 0;
    return glyphs[*index]->GetFormat();
}

// The count drops by all glyphs from start to the row's end, so zero or less means the range ended
// here: n = 10, start = 2 and count = 3 leave -5.
void TGlyphRow::ApplyFormatRange(TFormatChar* source, int flags, int start, int* count, TFormatMap& oldFormats) {
    int n = static_cast<int>(glyphs.size());
    for (int i = std::max(0, start); i < start + *count && i < n; ++i) {
        TFormatChar* before = glyphs[i]->GetFormat();
        // The emplace call does not overwrite, so a glyph already in the map keeps its earliest
        // format.
        if (glyphs[i]->ApplyFormat(source, flags)) oldFormats.emplace(glyphs[i], before);
    }
    *count -= n - start;
    Measure();
}

void TGlyphRow::RestoreFormats(const TFormatMap& oldFormats, int start, int* count) {
    int n = static_cast<int>(glyphs.size());
    for (int i = std::max(0, start); i < start + *count && i < n; ++i) {
        auto it = oldFormats.find(glyphs[i]);
        if (it != oldFormats.end() && it->second) glyphs[i]->SetFormat(it->second);
    }
    *count -= n - start;
    Measure();
}

BOOL TGlyphRow::GlyphRect(int index, RECT* rect) const {
    if (index < 0 || index >= static_cast<int>(glyphs.size()) || !rect) return FALSE;
    const TGlyph* g = glyphs[index];
    *rect = RECT{g->x + x, g->y + y, g->x + x + g->width, g->y + y + g->height};
    return TRUE;
}

BOOL TGlyphRow::ResizeGlyph(int index, int w, int h) {
    if (index < 0 || index >= static_cast<int>(glyphs.size())) return FALSE;
    TGlyph* g = glyphs[index];
    if (g->width == w && g->height == h) return FALSE;
    g->SetSize(w, h);
    Measure();
    return TRUE;
}

BOOL TGlyphRow::HitTest(int px, int py, int* index, BOOL half) const {
    *index = 0;
    if (glyphs.empty()) return FALSE;
    px -= x;
    py -= y;
    int n = static_cast<int>(glyphs.size());
    for (int i = 0; i < n; ++i) {
        const TGlyph* g = glyphs[i];
        // Beyond either end of the row only px counts, whatever the height of the point. If no
        // glyph claims the point, the index stays 0.
        if (i == 0 && px <= g->x) {
            *index = 0;
            break;
        }
        if (i == n - 1 && px >= g->x + g->width) {
            *index = n;
            break;
        }
        int idx = i;
        if (g->HitTest(px, py, &idx, half)) {
            *index = idx;
            break;
        }
    }
    // A point past the end of a line lands before its CR, not after it.
    if (*index == n && glyphs.back()->IsCR()) --*index;
    return TRUE;
}

void TGlyphRow::Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) {
    int ox = x + dx, oy = y + dy;
    for (TGlyph* g : glyphs) {
        RECT r = {g->x + ox, g->y + oy, g->x + ox + g->width, g->y + oy + g->height};
        RECT hit;
        if (!::IntersectRect(&hit, &r, &clip)) continue;
        TFormatChar* f = g->GetFormat();
        // A zero top byte in the colour means that no background is painted.
        if (f && (f->bkColor >> 24) > 0 && surface) {
            // Background over the glyph's visible extent and the row's full height.
            RECT bk = {hit.left, oy, hit.right, oy + height + 1};
            RECT vis;
            if (::IntersectRect(&vis, &bk, &clip))
                surface->FillRect(vis.left, vis.top, vis.right - vis.left, vis.bottom - vis.top, f->bkColor, clip,
                                  destX, destY, target);
        }
        // The clip's corner maps to destX, destY: with clip.left 100, destX 10 and hit.left 130
        // the visible part starts at 40.
        g->Draw(hit, destX + hit.left - clip.left, destY + hit.top - clip.top, target, ox, oy);
    }
}

void TGlyphRow::DrawSelection(TView* view, HDC target, int dx, int dy, const RECT& clip, int destX, int destY,
                              int start, int* count) const {
    int n = std::min(*count, static_cast<int>(glyphs.size()) - start);
    if (n <= 0) return;
    if (view) {
        // The caret points give the horizontal extent only; top and height come from the row, so
        // the bar is even across glyphs of different height.
        POINT p0 = CaretPoint(start), p1 = CaretPoint(start + n);
        view->FillSelection(p0.x + dx, y + dy, p1.x - p0.x, height + 1, clip, destX, destY, target);
    }
    *count -= n;
}
