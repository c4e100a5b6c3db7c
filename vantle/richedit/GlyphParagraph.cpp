// Paragraph layout: locating indices in rows, insertion with splitting, removal with re-filling, re-flow,
// stacking of rows with the icon, hit tests and caret geometry.
#include "GlyphParagraph.h"

#include <algorithm>
#include <iterator>

#include "FormatChar.h"
#include "GlyphImage.h"
#include "View.h"

// Starts without rows; the first insertion creates one. Code that indexes rows has to test for
// that state first.
TGlyphParagraph::TGlyphParagraph(int w, TView* view) : TGlyph(view) { width = w; }

// Icon width plus a gap of 3: an icon 16 wide moves the rows to 19.
int TGlyphParagraph::Indent() const { return icon ? icon->width + 3 : 0; }

// Rows created during filling take the paragraph's current settings from here, while existing rows
// hold their own copies that the setters must update. With width 500 and an icon 16 wide, a row
// gets 481.
TGlyphRow TGlyphParagraph::NewRow() const {
    TGlyphRow row(surface);
    row.factor = factor;
    row.alignment = alignment;
    row.wrap = wrap;
    row.width = width - Indent();
    row.height = 0;
    row.Measure();
    return row;
}

SIZE TGlyphParagraph::GetSize() const {
    if (rows.empty()) return SIZE{0, 0};
    SIZE s = {0, 0};
    for (const TGlyphRow& r : rows) {
        SIZE rs = r.GetSize();
        // Adding r.x counts the icon's indent in the width.
        s.cx = std::max<LONG>(s.cx, r.x + rs.cx);
        s.cy = std::max<LONG>(s.cy, r.y + r.height);
    }
    return s;
}

int TGlyphParagraph::Length() const {
    int n = 0;
    for (const TGlyphRow& r : rows) n += r.Length();
    return n;
}

std::wstring TGlyphParagraph::GetText() const {
    std::wstring text;
    for (const TGlyphRow& r : rows)
        for (const TGlyph* g : r.glyphs) {
            std::wstring t = g->GetText();
            // A glyph without text, such as a picture, contributes one space, so that positions in
            // the string match glyph indices.
            text += t.empty() ? std::wstring(L" ") : t;
        }
    return text;
}

// An index on a row boundary means two places, and hint settles which. With rows of 5 and 4
// glyphs, index 5 gives row 0, offset 5, but with hint 1 it gives row 1, offset 0; index 7 gives
// row 1, offset 2. An index past the end is clamped to the end of the last row.
void TGlyphParagraph::Locate(int index, int* row, int* offset, int hint) const {
    *row = 0;
    *offset = 0;
    if (rows.empty() || index <= 0) return;
    int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        int len = rows[i].Length();
        if (index > len) {
            index -= len;
            continue;
        }
        if (index == len && hint == i + 1 && i + 1 < n) {
            *row = i + 1;
            *offset = 0;
        } else {
            *row = i;
            *offset = index;
        }
        return;
    }
    *row = n - 1;
    *offset = rows[n - 1].Length();
}

// Differs from Locate in that a boundary goes to the start of the next row without a hint: with
// rows of 5 and 4 glyphs, index 5 gives row 1, offset 0, and 9 stays at row 1, offset 4.
void TGlyphParagraph::LocateForward(int index, int* row, int* offset) const {
    *row = 0;
    *offset = 0;
    if (rows.empty() || index <= 0) return;
    int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        int len = rows[i].Length();
        if (index > len) {
            index -= len;
            continue;
        }
        if (index == len) {
            if (i + 1 < n) {
                *row = i + 1;
                *offset = 0;
            } else {
                *row = i;
                *offset = len;
            }
        } else {
            *row = i;
            *offset = index;
        }
        return;
    }
    *row = n - 1;
    *offset = rows[n - 1].Length();
}

// Cuts the row at the index, queues the inserted glyphs and the cut tail, and refills rows from
// there until the queue runs dry. Each inserted CR starts a new paragraph, which is appended to
// splits in text order; this paragraph keeps what precedes the first split.
void TGlyphParagraph::InsertGlyphs(int index, std::vector<TGlyphParagraph>& splits, const TGlyphList& list) {
    if (rows.empty()) rows.push_back(NewRow());
    int cur = 0, offset = 0;
    Locate(index, &cur, &offset, 0);
    // Only the inserted CR glyphs break: the other inserted glyphs need not be looked up.
    TGlyphSet hard;
    for (TGlyph* g : list)
        if (g->IsCR()) hard.insert(g);
    // The glyphs after the insertion point follow the inserted ones.
    TGlyphQueue pending(list.begin(), list.end());
    // This reference becomes invalid once a row is inserted into the vector below, so it must not
    // be used inside the loop.
    TGlyphList& at = rows[cur].glyphs;
    pending.insert(pending.end(), at.begin() + std::min<size_t>(offset, at.size()), at.end());
    at.resize(std::min<size_t>(offset, at.size()));
    std::vector<int> starts;
    for (;;) {
        int hit = 0;
        rows[cur].FillFrom(pending, hard, &hit, x);
        // Queue empty without a break: the rows further down were not touched and keep their
        // glyphs.
        if (pending.empty() && !hit) break;
        // The overflow runs into the next row, whose own glyphs queue up behind it to keep the
        // text order.
        if (!pending.empty() && !hit && cur + 1 < static_cast<int>(rows.size())) {
            ++cur;
            TGlyphList& next = rows[cur].glyphs;
            pending.insert(pending.end(), next.begin(), next.end());
            next.clear();
            continue;
        }
        // Reached after a break or when the last row overflows. After a break a fresh row is
        // needed even if nothing is pending: a CR inserted at the very end gives a new paragraph
        // with one empty row.
        rows.insert(rows.begin() + cur + 1, NewRow());
        ++cur;
        if (hit) starts.push_back(cur);
        if (pending.empty()) break;
    }
    // Rows up to `cur` were filled by this pass, one after the other: they are packed. The rows after it
    // still carry the breaks they had before.
    const size_t filled = static_cast<size_t>(cur);
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t from = starts[k];
        // A split runs to the next start, the last one to the end of the rows. With starts 1 and 3
        // and five rows, row 0 stays, rows 1 and 2 form one paragraph, rows 3 and 4 another.
        size_t to = k + 1 < starts.size() ? starts[k + 1] : rows.size();
        TGlyphParagraph p(width, surface);
        p.factor = factor;
        p.wrap = wrap;
        p.linkDetection = linkDetection;
        // Leaves moved-from rows behind, which the erase after the loop discards.
        p.rows.assign(std::make_move_iterator(rows.begin() + from), std::make_move_iterator(rows.begin() + to));
        for (TGlyphRow& r : p.rows) {
            r.alignment = 0;
            r.width = p.width;
            r.x = 0;  // no icon indents them any more: tab stops count from the new paragraph's edge
        }
        // Split-off rows that still carry old breaks, or were laid out narrower (beside an icon) or
        // aligned, are re-flowed so that they are packed again at the new paragraph's settings.
        bool packed = to - 1 <= filled && !icon && alignment == 0;
        if (p.Length() > 0 && !packed) p.Reflow();
        p.Layout();
        splits.push_back(std::move(p));
    }
    if (!starts.empty()) rows.erase(rows.begin() + starts[0], rows.end());
    Layout();
}

// Works in two passes: take the glyphs out row by row, then pour what remains from the first
// affected row onwards back into the rows. The removed glyphs are handed over in removed.
void TGlyphParagraph::RemoveGlyphs(int index, int count, TGlyphList& removed) {
    if (rows.empty()) return;
    int r = 0, offset = 0;
    Locate(index, &r, &offset, 0);
    // An index on a row boundary locates to the end of the upper row. Nothing is removed there,
    // but that row is refilled too, so following text can move up into it.
    const int firstRow = r;
    while (count > 0 && r < static_cast<int>(rows.size())) {
        // The row lowers count by what it took. An erased row brings the next one to position r,
        // so r advances only past rows that remain.
        rows[r].RemoveGlyphs(offset, &count, removed);
        if (rows[r].glyphs.empty())
            rows.erase(rows.begin() + r);
        else
            ++r;
        offset = 0;
    }
    TGlyphQueue rest;
    for (size_t i = firstRow; i < rows.size(); ++i) {
        rest.insert(rest.end(), rows[i].glyphs.begin(), rows[i].glyphs.end());
        rows[i].glyphs.clear();
    }
    size_t cur = firstRow;
    // No glyph is a hard break here, so refilling does not split the paragraph at a CR.
    TGlyphSet none;
    while (!rest.empty()) {
        if (cur >= rows.size()) rows.push_back(NewRow());
        int hit = 0;
        rows[cur].FillFrom(rest, none, &hit, x);
        ++cur;
    }
    // Drops the rows that refilling no longer needed. When every glyph was removed, no row is left
    // and Layout keeps the previous height.
    while (rows.size() > cur && rows.size() > static_cast<size_t>(firstRow) && rows.back().glyphs.empty())
        rows.pop_back();
    Layout();
}

// Lays the glyphs out afresh by inserting them into their own emptied rows. They must be collected
// before the rows are cleared.
void TGlyphParagraph::Reflow() {
    TGlyphList all;
    GetAllGlyphs(all);
    for (TGlyphRow& r : rows) r.glyphs.clear();
    // Counts on a CR being the last glyph: it then splits off just an empty paragraph, which is
    // discarded with scratch. Glyphs behind a CR in the middle would end up in scratch and be lost
    // from this paragraph.
    std::vector<TGlyphParagraph> scratch;
    InsertGlyphs(0, scratch, all);
    // Rows left over from a longer layout: without them the paragraph is laid out again, so that its
    // height no longer counts them.
    bool dropped = false;
    while (!rows.empty() && rows.back().glyphs.empty()) {
        rows.pop_back();
        dropped = true;
    }
    if (dropped) Layout();
}

// Existing rows are reused by Reflow with their own settings, so the paragraph's values have to be
// copied into them first.
void TGlyphParagraph::ReflowWithSettings() {
    if (rows.empty()) return;
    for (TGlyphRow& r : rows) {
        r.factor = factor;
        r.alignment = alignment;
        r.wrap = wrap;
        r.width = width - Indent();
    }
    Reflow();
}

// Stacks the rows from the top and sets the height to their sum. It moves no glyph between rows;
// new breaks need Reflow.
void TGlyphParagraph::Layout() {
    if (rows.empty()) {
        // Without rows a height set earlier is kept; otherwise one default line gives the caret
        // something to stand on.
        if (height <= 0)
            height = TFormatCharTable::Instance().Get(L'M', kFaceSong, 10.0f, 0, kUnitPoint, 0xFF000000, 0)->lineHeight;
        return;
    }
    int indent = Indent();
    int py = 0;
    for (TGlyphRow& r : rows) {
        r.SetPos(indent, py);
        r.width = width - indent;
        py += r.height;
    }
    height = py;
    if (icon) {
        int b = rows[0].baseline, h = icon->height;
        // An icon that fits above the first baseline rests on it: baseline 20, height 16 gives y
        // 4. A taller one is centred on the excess: baseline 12, height 16 gives y -2.
        icon->SetPos(icon->x, b >= h ? b - h : -((h - b) / 2));
    }
    DetectLinks();
}

int TGlyphParagraph::NaturalWidth() const {
    if (rows.empty()) return x;
    // Measures on a copy of the first row, which carries its settings, so that the real layout
    // stays untouched.
    TGlyphRow scratch(rows[0]);
    scratch.glyphs.clear();
    TGlyphList all;
    GetAllGlyphs(all);
    TGlyphSet hard(all.begin(), all.end());
    return x + scratch.MeasureUnbounded(all, hard, x);
}

// *index is the caret's index on entry and the hit index on return. *rowHint receives the row,
// which Locate needs later to tell a row's end from the next row's start. Both stay unchanged for
// an empty paragraph.
BOOL TGlyphParagraph::HitTestPoint(int* index, int* rowHint, BOOL half, int px, int py) const {
    int caretRow = 0, caretOffset = 0;
    Locate(*index, &caretRow, &caretOffset, 0);
    if (IsEmpty()) return FALSE;
    px -= x;
    py -= y;
    int n = static_cast<int>(rows.size());
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
        int top = rows[i].y, bottom = rows[i].y + rows[i].height;
        if (i == 0 && py <= top) { chosen = 0; break; }
        // Both edges count, so a point on a shared edge goes to the upper row: rows at 0 to 20 and
        // 20 to 40 give row 0 for 20.
        if (top <= py && py <= bottom) { chosen = i; break; }
        if (i == n - 1 && py >= bottom) { chosen = i; break; }
    }
    if (chosen < 0) chosen = caretRow;
    *rowHint = chosen;
    int inRow = 0;
    // The row's own verdict is ignored: once a row is chosen, the paragraph reports a hit.
    rows[chosen].HitTest(px, py, &inRow, half);
    int before = 0;
    for (int i = 0; i < chosen; ++i) before += rows[i].Length();
    *index = before + inRow;
    return TRUE;
}

POINT TGlyphParagraph::CaretPoint(int index, int rowHint) const {
    int r = 0, off = 0;
    Locate(index, &r, &off, rowHint);
    if (rows.empty() || rows[r].glyphs.empty()) return icon ? POINT{icon->width + 3, y} : POINT{x, y};
    // The row answers in paragraph coordinates; adding x and y turns them into the owner's.
    POINT p = rows[r].CaretPoint(off);
    p.x += x;
    p.y += y;
    return p;
}

SIZE TGlyphParagraph::CaretSize(int index, int rowHint) const {
    if (rows.empty()) return SIZE{width, height};
    int r = 0, off = 0;
    Locate(index, &r, &off, rowHint);
    return rows[r].GlyphSizeAt(off);
}

int TGlyphParagraph::RowHeightAt(int index, int rowHint) const {
    if (rows.empty()) return height;
    int r = 0, off = 0;
    Locate(index, &r, &off, rowHint);
    return rows[r].height;
}

BOOL TGlyphParagraph::GlyphRectAt(int index, int rowHint, RECT* rect) const {
    if (rows.empty()) return FALSE;
    int r = 0, off = 0;
    Locate(index, &r, &off, rowHint);
    if (!rows[r].GlyphRect(off, rect)) return FALSE;
    ::OffsetRect(rect, x, y);
    return TRUE;
}

// Unlike Locate, an index on a boundary means the glyph that follows it: with rows of 5 and 4
// glyphs, 5 is the first glyph of row 1 and 9 gives null.
TGlyph* TGlyphParagraph::GlyphAt(int index) const {
    if (index < 0) return nullptr;
    for (const TGlyphRow& r : rows) {
        if (index < r.Length()) return r.glyphs[index];
        index -= r.Length();
    }
    return nullptr;
}

void TGlyphParagraph::GetAllGlyphs(TGlyphList& list) const {
    for (const TGlyphRow& r : rows) r.AppendGlyphsTo(list);
}

void TGlyphParagraph::CopyGlyphRange(int start, int count, TGlyphList& list) const {
    TGlyphList all;
    GetAllGlyphs(all);
    int n = static_cast<int>(all.size());
    start = std::max(0, start);
    // The end is counted from the clamped start: start -2 with count 5 copies glyphs 0 to 4.
    // Pointers are copied, not glyphs.
    int end = std::min(n, start + std::max(0, count));
    if (start < end) list.insert(list.end(), all.begin() + start, all.begin() + end);
}

// Having no rows and having a single row without glyphs both count as empty.
BOOL TGlyphParagraph::IsEmpty() const { return rows.empty() || (rows.size() == 1 && rows[0].glyphs.empty()); }

// The index just before a closing CR: two letters and a CR give 2, two letters alone also 2.
int TGlyphParagraph::ContentEnd() const {
    if (rows.empty()) return 0;
    int n = Length();
    const TGlyphRow& last = rows.back();
    if (!last.glyphs.empty() && last.glyphs.back()->IsCR()) --n;
    return n;
}

BOOL TGlyphParagraph::IsCRAt(int index) const {
    if (rows.empty()) return FALSE;
    int r = 0, off = 0;
    Locate(index, &r, &off, 0);
    const TGlyphRow& row = rows[r];
    if (row.glyphs.empty()) return FALSE;
    // At a row's end there is no glyph at the offset, so the one before it is tested.
    if (off >= row.Length()) off = row.Length() - 1;
    return row.glyphs[off]->IsCR();
}

TFormatChar* TGlyphParagraph::FormatAt(int index, int rowHint) const {
    if (rows.empty()) return nullptr;
    int r = 0, off = 0;
    Locate(index, &r, &off, rowHint);
    return rows[r].FormatAt(&off);
}

void TGlyphParagraph::ApplyFormatRange(int start, TFormatChar* source, int flags, int count, TFormatMap& oldFormats) {
    if (rows.empty()) return;
    int r = 0, off = 0;
    Locate(start, &r, &off, 0);
    // Each row lowers count by the glyphs it handled; the offset applies to the first row, later
    // ones start at 0.
    for (; r < static_cast<int>(rows.size()) && count > 0; ++r, off = 0)
        rows[r].ApplyFormatRange(source, flags, off, &count, oldFormats);
    // Restacks the rows for their new heights but leaves the breaks where they were.
    Layout();
}

void TGlyphParagraph::RestoreFormats(int start, const TFormatMap& oldFormats, int count) {
    if (rows.empty()) return;
    int r = 0, off = 0;
    Locate(start, &r, &off, 0);
    for (; r < static_cast<int>(rows.size()) && count > 0; ++r, off = 0)
        rows[r].RestoreFormats(oldFormats, off, &count);
    Layout();
}

BOOL TGlyphParagraph::ResizeGlyphAt(int index, int rowHint, int w, int h) {
    if (rows.empty()) return FALSE;
    int r = 0, off = 0;
    Locate(index, &r, &off, rowHint);
    if (!rows[r].ResizeGlyph(off, w, h)) return FALSE;
    // A different glyph width can shift the breaks of its row and those after it.
    Reflow();
    return TRUE;
}

// newWidth is measured in the owner's coordinates: 600 with x at 20 gives 580, and a row indented
// by 19 gets 561. Switching wrap off keeps the width, and an unchanged flag returns before
// newWidth is looked at.
void TGlyphParagraph::SetWrap(int flag, int newWidth) {
    if (flag == wrap) return;
    wrap = flag;
    if (flag) {
        width = newWidth - x;
        for (TGlyphRow& r : rows) r.width = width - r.x;
    }
    for (TGlyphRow& r : rows) r.wrap = flag;
    Reflow();
}

void TGlyphParagraph::SetWrapFlag(int flag) {
    if (flag == wrap) return;
    wrap = flag;
    for (TGlyphRow& r : rows) r.wrap = flag;
    Reflow();
}

BOOL TGlyphParagraph::SetLineHeight(float f) {
    if (f == factor) return FALSE;
    factor = f;
    for (TGlyphRow& r : rows) {
        r.factor = f;
        // Rows must be measured with the new factor before Layout adds up their heights.
        r.Measure();
    }
    Layout();
    return TRUE;
}

BOOL TGlyphParagraph::SetAlignment(int a) {
    if (a == alignment) return FALSE;
    alignment = a;
    linksFresh_ = false;  // the glyphs moved within their rows
    for (TGlyphRow& r : rows) {
        r.alignment = a;
        r.Measure();
    }
    return TRUE;
}

// A null image removes the icon. On FALSE the passed image was not stored, so it remains the
// caller's; the icon being replaced is not deleted here.
BOOL TGlyphParagraph::SetIcon(TGlyphImage* image) {
    if (!icon && !image) return FALSE;
    if (icon && image && _wcsicmp(icon->path.c_str(), image->path.c_str()) == 0 && icon->width == image->width &&
        icon->height == image->height)
        return FALSE;
    icon = image;
    // Layout has to come first: it gives the rows the width left by the new indent, which Reflow
    // then fills.
    Layout();
    Reflow();
    return TRUE;
}

// Copies the rows as they stand, so both paragraphs refer to the same glyphs. The new rows keep
// their old positions and widths until the next Layout or Reflow.
void TGlyphParagraph::AppendRowsOf(const TGlyphParagraph& other) {
    rows.insert(rows.end(), other.rows.begin(), other.rows.end());
    linksFresh_ = false;
}

void TGlyphParagraph::DrawSelection(TView* view, HDC target, const RECT& clip, int destX, int destY, int start,
                                    int count) const {
    if (rows.empty()) return;
    int r = 0, off = 0;
    Locate(start, &r, &off, 0);
    for (; r < static_cast<int>(rows.size()) && count > 0; ++r, off = 0)
        rows[r].DrawSelection(view, target, x, y, clip, destX, destY, off, &count);
}

void TGlyphParagraph::Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) {
    int ox = x + dx, oy = y + dy;
    for (TGlyphRow& r : rows) {
        SIZE s = r.GetSize();
        RECT rr = {r.x + ox, r.y + oy, r.x + ox + s.cx, r.y + oy + s.cy};
        RECT hit;
        if (!::IntersectRect(&hit, &rr, &clip)) continue;
        // The target point moves with the clipped part: clip top 100, hit top 130 and destY 0 draw
        // at 30.
        r.Draw(hit, destX + hit.left - clip.left, destY + hit.top - clip.top, target, ox, oy);
    }
    // Tested against the clip separately, since an icon taller than the baseline reaches above the
    // first row.
    if (icon) {
        RECT ir = {icon->x + ox, icon->y + oy, icon->x + ox + icon->width, icon->y + oy + icon->height};
        RECT hit;
        if (::IntersectRect(&hit, &ir, &clip))
            icon->Draw(hit, destX + hit.left - clip.left, destY + hit.top - clip.top, target, ox, oy);
    }
}
