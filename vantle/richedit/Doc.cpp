// The document core: construction, drawing, hit tests, caret and selection, the insertion and deletion
// primitives with their undo records, paragraph primitives of the undo commands, stacking and layout.
#include "Doc.h"

#include <algorithm>
#include <iterator>

#include "FormatChar.h"
#include "GlyphChar.h"
#include "GlyphImage.h"
#include "ShellOpen.h"
#include "View.h"

// A document starts with one paragraph, giving the caret a place from the outset; RemoveParagraph
// in turn refuses to take the last one.
TDoc::TDoc(TView* view) {
    format = TFormatCharTable::Instance().GetOrCreate(kFaceSong, 9.0f, 0, kUnitPoint, 0xFF000000, 0);
    paragraphs.emplace_back(64, view);
    paragraphs[0].SetWrapFlag(wordWrap);
}

// The history deletes every command; the paragraphs only point at glyphs.
TDoc::~TDoc() = default;

// The last index a caret may have in the paragraph, which lies before its mark, whereas Length
// counts the mark. An unknown paragraph gives 0.
int TDoc::ContentEnd(int para) const {
    if (para < 0 || para >= static_cast<int>(paragraphs.size())) return 0;
    return paragraphs[para].ContentEnd();
}

TDocPos TDoc::Clamp(const TDocPos& pos) const {
    TDocPos p = pos;
    int n = static_cast<int>(paragraphs.size());
    if (n == 0) return TDocPos();
    // The paragraph is brought into range first, as the limit for the index depends on it: (5,3)
    // in a document of two paragraphs becomes (1,3), or less if paragraph 1 is shorter.
    p.para = std::max(0, std::min(p.para, n - 1));
    p.index = std::max(0, std::min(p.index, ContentEnd(p.para)));
    return p;
}

void TDoc::ClampEnds() {
    caret = Clamp(caret);
    anchor = Clamp(anchor);
}

void TDoc::OrderedSelection(TDocPos* start, TDocPos* end) const {
    if (Before(anchor, caret)) {
        *start = anchor;
        *end = caret;
    } else {
        *start = caret;
        *end = anchor;
    }
}

// Paints in layers: glyphs, then either the caret or the selection, then the link underlines.
// Without a view only the glyphs are drawn.
void TDoc::Draw(TView* view, HDC target, RECT area, int destX, int destY) {
    for (TGlyphParagraph& p : paragraphs) p.Draw(area, destX, destY, target, 0, 0);
    if (!view) return;
    if (!HasSelection()) {
        if (caretSwitch && format) {
            RECT r = GetCaretRect(0);
            // The caret bar is extended upward by the font's descent; its bottom edge stays where
            // GetCaretRect put it.
            int d = format->descent;
            view->FillRect(r.left, r.top - d, r.right - r.left, r.bottom - r.top + d, format->textColor, area, destX,
                           destY, target);
        }
    } else {
        TDocPos s, e;
        OrderedSelection(&s, &e);
        TGlyph* single = nullptr;
        if (s.para == e.para && e.index == s.index + 1) single = paragraphs[s.para].GlyphAt(s.index);
        if (!(single && single->IsImage())) {  // a single picture is marked by the resize frame instead
            for (int p = s.para; p <= e.para; ++p) {
                int from = p == s.para ? s.index : 0;
                // Paragraphs before the last are marked up to Length, so the highlight takes in
                // their paragraph marks.
                int to = p == e.para ? e.index : paragraphs[p].Length();
                if (to > from) paragraphs[p].DrawSelection(view, target, area, destX, destY, from, to - from);
            }
        }
    }
    std::vector<RECT> links;
    CollectLinkRects(links);
    for (const RECT& r : links) {
        RECT line = {r.left, r.bottom - 1, r.right, r.bottom};
        view->FillRectColor(0xFF0000FF, line, area, destX, destY, target);
    }
}

TDocPos TDoc::HitTest(BOOL nearest, int x, int y) const {
    TDocPos result = caret;
    int n = static_cast<int>(paragraphs.size());
    if (n == 0) return result;
    int chosen = -1;
    // The first match wins, so a y on the border of two paragraphs belongs to the upper one.
    // Points above the text go to the first paragraph and points below it to the last.
    for (int i = 0; i < n && chosen < 0; ++i) {
        const TGlyphParagraph& p = paragraphs[i];
        if (i == 0 && y <= p.y) chosen = 0;
        else if (p.y <= y && y <= p.y + p.height) chosen = i;
        else if (i == n - 1 && y >= p.y + p.height) chosen = i;
    }
    if (chosen < 0) chosen = 0;
    int index = 0, hint = 0;
    paragraphs[chosen].HitTestPoint(&index, &hint, nearest, x, y);
    result.para = chosen;
    // Keeps the caret in front of the paragraph mark even when the point lies beyond it.
    result.index = std::min(index, ContentEnd(chosen));
    result.rowHint = hint;
    return result;
}

BOOL TDoc::SetCaretByPoint(BOOL nearest, BOOL remember, int x, int y) {
    TDocPos hit = HitTest(nearest, x, y);
    // A click on the place the caret already has, with nothing selected, still takes over the row
    // hint but reports no change.
    if (SamePlace(hit, caret) && !HasSelection()) {
        caret.rowHint = anchor.rowHint = hit.rowHint;
        return FALSE;
    }
    caret = anchor = hit;
    UpdateCurrentFormat();
    if (remember) RememberCaretPoint();
    return TRUE;
}

BOOL TDoc::DragTo(int x, int y) {
    TDocPos hit = HitTest(TRUE, x, y);
    if (SamePlace(hit, anchor)) return FALSE;
    // Dragging moves `anchor` and leaves `caret` where the drag began, so code that needs the ends
    // in text order has to go through OrderedSelection.
    anchor = hit;
    // The current format follows the glyph before the moving end, or the first glyph at index 0;
    // where there is none, the old format stays.
    if (TFormatChar* f = paragraphs[anchor.para].FormatAt(anchor.index > 0 ? anchor.index - 1 : 0)) format = f;
    return TRUE;
}

BOOL TDoc::IsImageAtPoint(int x, int y, RECT* rect) const {
    if (paragraphs.empty()) return FALSE;
    TDocPos hit = HitTest(FALSE, x, y);
    const TGlyphParagraph& p = paragraphs[hit.para];
    TGlyph* g = p.GlyphAt(hit.index);
    RECT r;
    if (!g || !p.GlyphRectAt(hit.index, hit.rowHint, &r)) return FALSE;
    // The rectangle is filled for any glyph that was hit; only the return value tells whether it
    // is a picture.
    if (rect) *rect = r;
    return g->IsImage();
}

void TDoc::OpenImageAt(int x, int y) const {
    if (paragraphs.empty()) return;
    TDocPos hit = HitTest(FALSE, x, y);
    TGlyph* g = paragraphs[hit.para].GlyphAt(hit.index);
    if (!g || !g->HasFile()) return;
    // The cast rests on HasFile alone, so a glyph type that answers true there must be a
    // TGlyphImage.
    const std::wstring& path = static_cast<TGlyphImage*>(g)->path;
    if (!path.empty()) ShellOpen(path.c_str());
}

// Inserts glyphs that may contain paragraph marks. The paragraph at the position takes the first
// part and hands back one new paragraph per split, which go in right behind it; then positions,
// caret and remembered point are renewed.
void TDoc::InsertGlyphs(const TDocPos& pos, const TGlyphList& glyphs, TDocPos* out, BOOL noRecord, BOOL close) {
    if (paragraphs.empty()) return;
    // Never after a paragraph mark: that would leave a CR inside a paragraph.
    TDocPos at = Clamp(pos);
    at.rowHint = pos.rowHint;
    // Recorded at the clamped position, so that the undo entry names the place where the glyphs
    // really go.
    if (!noRecord && !glyphs.empty()) history.RecordInsert(this, at, glyphs);
    std::vector<TGlyphParagraph> splits;
    paragraphs[at.para].InsertGlyphs(at.index, splits, glyphs);
    for (TGlyphParagraph& s : splits) {
        // A split laid out with the document's switch found its links with its layout.
        const bool found = s.linkDetection == linkDetection;
        s.linkDetection = linkDetection;
        if (!linkDetection)
            s.links.clear();
        else if (!found)
            s.DetectLinks();
    }
    paragraphs.insert(paragraphs.begin() + at.para + 1, std::make_move_iterator(splits.begin()),
                      std::make_move_iterator(splits.end()));
    // The position after the new text. Inserting a, CR, b, c at (2,5) makes one split and gives
    // (3,2), the glyphs after the last mark being counted; three glyphs without a mark give (2,8).
    TDocPos next = at;
    if (!splits.empty()) {
        int after = 0;
        for (auto it = glyphs.rbegin(); it != glyphs.rend() && !(*it)->IsCR(); ++it) ++after;
        next.para = at.para + static_cast<int>(splits.size());
        next.index = after;
    } else {
        next.index = at.index + static_cast<int>(glyphs.size());
    }
    // Written before `anchor` is set, because callers pass &caret here: the selection then
    // collapses at the end of the new text.
    if (out) *out = next;
    anchor = caret;
    Restack();
    ClampEnds();
    RememberCaretPoint();
    if (close) ++UndoGroupCounter();
}

void TDoc::InsertChar(wchar_t ch, TView* view) {
    // The undo group is left open here and closed by the insertion, so typing over a selection is
    // undone in one step. InsertImage does the same.
    DeleteSelection(FALSE);
    TGlyphList list{new TGlyphChar(ch, format, view)};
    InsertGlyphs(caret, list, &caret, FALSE, TRUE);
}

void TDoc::InsertImage(const std::wstring& path, TView* view, int width, int height) {
    DeleteSelection(FALSE);
    TGlyphList list{new TGlyphImage(path, view, width, height)};
    InsertGlyphs(caret, list, &caret, FALSE, TRUE);
}

// Deletes `count` glyphs after the position, or before it when negative; paragraph marks count as
// one each. The range is first turned into `start` and `end`, then removed from the back to the
// front.
void TDoc::DeleteRange(const TDocPos& pos, BOOL caretAfter, int count, BOOL noRecord, BOOL close) {
    const int n = static_cast<int>(paragraphs.size());
    if (count == 0 || n == 0) return;
    TDocPos start, end;
    TDocPos at = Clamp(pos);
    at.rowHint = pos.rowHint;
    if (count < 0) {
        end = at;
        int p = at.para, idx = at.index + count;
        // Walks back through whole paragraphs: from (2,1) with count -3 the index is -2, and a
        // paragraph 1 of length 4 makes it 2, so the range starts at (1,2). Beyond the start of
        // the document it stops at (0,0).
        while (idx < 0 && p > 0) {
            --p;
            idx += paragraphs[p].Length();
        }
        start.para = idx < 0 ? 0 : p;
        start.index = std::max(0, idx);
    } else {
        start = at;
        int p = at.para, rest = count;
        int avail = paragraphs[p].Length() - at.index;
        if (rest <= avail) {
            end.para = p;
            end.index = at.index + rest;
        } else {
            rest -= avail;
            for (++p; p < n; ++p) {
                int len = paragraphs[p].Length();
                if (rest <= len) break;
                rest -= len;
            }
            if (p < n) {
                end.para = p;
                end.index = rest;
            } else {
                // A count that runs past the text ends at the last caret position, so the final
                // paragraph's mark is not taken.
                end.para = n - 1;
                end.index = ContentEnd(n - 1);
            }
        }
    }
    start.rowHint = at.rowHint;
    // A range that takes in a paragraph mark ends at the start of the next paragraph, so that the two merge.
    // (Only a mark inside the range counts: the one right after its end stays.)
    if (end.para + 1 < n && end.index >= paragraphs[end.para].Length() && paragraphs[end.para].IsCRAt(end.index)) {
        // Deleting one glyph at (0,2) of "ab" plus mark first gives the end (0,3), which turns
        // into (1,0) and makes this a deletion over two paragraphs.
        end.para += 1;
        end.index = 0;
    }
    if (start.para + 1 < n && start.index >= paragraphs[start.para].Length()) {
        start.para += 1;
        start.index = 0;
    }
    if (Before(start, end)) {
        TGlyphList removed;
        if (start.para == end.para) {
            paragraphs[start.para].RemoveGlyphs(start.index, end.index - start.index, removed);
            if (!noRecord) history.RecordDelete(this, start, caretAfter, removed);
        } else {
            // Going from the last paragraph to the first keeps the remaining indexes valid, and
            // each undo record describes the document as it stands at that moment.
            if (end.index > 0) {
                paragraphs[end.para].RemoveGlyphs(0, end.index, removed);
                TDocPos head = {end.para, 0, 0};
                if (!noRecord) history.RecordDelete(this, head, caretAfter, removed);
                // The list is used again for the first paragraph's glyphs; left filled, it would
                // bring these into that record a second time.
                removed.clear();
            }
            for (int i = end.para - 1; i > start.para; --i) {
                // The record has to be made before the paragraph is erased, as it is taken from
                // it.
                if (!noRecord) history.RecordParagraph(this, i, 0, paragraphs[i]);
                paragraphs.erase(paragraphs.begin() + i);
            }
            TGlyphParagraph& first = paragraphs[start.para];
            // Counted before the next paragraph's rows are appended, so it covers only the first
            // one's tail and mark: with "abc" plus mark and start 1, k is 4 - 1 = 3, and `a` is
            // left in front of the appended text.
            int k = first.Length() - start.index;
            if (!first.IsEmpty() && first.IsCRAt(first.Length()) && start.para + 1 < static_cast<int>(paragraphs.size())) {
                TGlyphParagraph& next = paragraphs[start.para + 1];
                if (!noRecord) history.RecordParagraph(this, start.para + 1, 1, next);
                // Has to be worked out while `next` still exists; it is erased a few lines on.
                bool differs = next.factor != first.factor || next.alignment != first.alignment ||
                               next.wrap != first.wrap || next.width != first.width || next.icon != first.icon;
                first.AppendRowsOf(next);
                paragraphs.erase(paragraphs.begin() + start.para + 1);
                TGlyphParagraph& merged = paragraphs[start.para];
                merged.RemoveGlyphs(start.index, k, removed);
                // Rows taken over from a paragraph with other settings are laid out with this one's.
                if (differs) merged.ReflowWithSettings();
            } else {
                first.RemoveGlyphs(start.index, k, removed);
            }
            if (!noRecord) history.RecordDelete(this, start, caretAfter, removed);
        }
    }
    // The caret moves to the start even when nothing was removed. `caretAfter` has no effect on it
    // here and only goes into the undo records.
    caret = start;
    if (close) ++UndoGroupCounter();
    anchor = caret;
    Restack();
    ClampEnds();
}

// Expects start not after end. From (0,1) to (2,2) with lengths 4 and 3 the count is 3 + 3 + 2 =
// 8; marks are included, as DeleteRange expects.
int TDoc::CountRange(const TDocPos& start, const TDocPos& end) const {
    if (start.para == end.para) return end.index - start.index;
    int count = paragraphs[start.para].Length() - start.index;
    for (int p = start.para + 1; p < end.para; ++p) count += paragraphs[p].Length();
    return count + end.index;
}

BOOL TDoc::DeleteSelection(BOOL close) {
    if (!HasSelection()) return FALSE;
    TDocPos s, e;
    OrderedSelection(&s, &e);
    int count = CountRange(s, e);
    // Tells the undo record whether the caret stood at the end of the removed text. The function
    // returns TRUE whenever there was a selection, so callers do not delete another glyph.
    if (count > 0) DeleteRange(s, SamePlace(caret, e), count, FALSE, close);
    return TRUE;
}

void TDoc::DeleteForward() {
    if (DeleteSelection(TRUE)) return;
    int n = static_cast<int>(paragraphs.size());
    if (n == 0) return;
    if (n == 1 && paragraphs[0].IsEmpty()) return;
    // Nothing follows the last caret position. At the end of any earlier paragraph the deletion
    // below takes the mark and joins the next paragraph on.
    if (caret.para == n - 1 && caret.index >= ContentEnd(n - 1)) return;
    DeleteRange(caret, FALSE, 1, FALSE, TRUE);
}

void TDoc::Backspace() {
    if (DeleteSelection(TRUE)) return;
    if (paragraphs.empty()) return;
    // At the very start there is no glyph to delete; the key takes away the first paragraph's icon
    // instead, if it has one.
    if (caret.para == 0 && caret.index == 0) {
        if (paragraphs[0].icon && SetParagraphIcon(nullptr, 0, FALSE, TRUE)) Restack();
        return;
    }
    DeleteRange(caret, TRUE, -1, FALSE, TRUE);
    UpdateCurrentFormat();
    RememberCaretPoint();
}

// Changes the list without writing an undo record, as do InsertParagraph and ReplaceParagraph. The
// last remaining paragraph is kept.
void TDoc::RemoveParagraph(int index) {
    if (index < 0 || index >= static_cast<int>(paragraphs.size()) || paragraphs.size() < 2) return;
    paragraphs.erase(paragraphs.begin() + index);
    Restack();
    ClampEnds();
}

void TDoc::InsertParagraph(int index, const TGlyphParagraph& paragraph) {
    index = std::max(0, std::min(index, static_cast<int>(paragraphs.size())));
    paragraphs.insert(paragraphs.begin() + index, paragraph);
    SettleParagraph(index);
}

// Brings a paragraph that was just put in into line with the document: settings first, then rows
// and layout, and positions last, since Restack uses the resulting height.
void TDoc::SettleParagraph(int index) {
    AdoptSettings(index);
    TGlyphParagraph& p = paragraphs[index];
    if (!p.rows.empty()) {
        p.Reflow();
        p.Layout();
    }
    Restack();
    ClampEnds();
}

void TDoc::AdoptSettings(int index) {
    // A copy kept by an undo command may be older than the last width, wrap or link change.
    TGlyphParagraph& p = paragraphs[index];
    const int n = static_cast<int>(paragraphs.size());
    if (n > 1) {
        // The width comes from the paragraph before, or for the first from the one after it. A
        // lone paragraph has no neighbour and keeps its own width.
        const TGlyphParagraph& other = paragraphs[index > 0 ? index - 1 : index + 1];
        p.width = other.width;
    }
    p.wrap = wordWrap;
    // Each row holds its own copy of the switch, so all are set before the text is flowed again.
    for (TGlyphRow& r : p.rows) r.wrap = wordWrap;
    p.ReflowWithSettings();
    p.linkDetection = linkDetection;
    if (!linkDetection) p.links.clear();
}

void TDoc::ReplaceParagraph(int index, const TGlyphParagraph& paragraph) {
    if (index < 0 || index >= static_cast<int>(paragraphs.size())) return;
    paragraphs[index] = paragraph;
    SettleParagraph(index);
}

// Puts each paragraph directly below the one before: heights 20 and 30 give tops 0, 20 and 50. It
// has to run after every change of height or order, and the links are moved along.
void TDoc::Restack() {
    int y = 0;
    for (TGlyphParagraph& p : paragraphs) {
        p.SetPos(p.x, y);
        y += p.height;
        p.FollowLinks();
    }
}

void TDoc::LayoutToWidth(int width) {
    for (TGlyphParagraph& p : paragraphs) {
        // `width` is the right edge shared by all paragraphs: for 300, a paragraph at x = 20
        // becomes 280 wide. Those that already end there are not laid out again.
        if (p.x + p.width == width) continue;
        p.width = width - p.x;
        p.ReflowWithSettings();
        p.Layout();
    }
    Restack();
}

void TDoc::ReflowAll() {
    for (TGlyphParagraph& p : paragraphs) p.ReflowWithSettings();
    Restack();
}

BOOL TDoc::SetWrap(int flag, int width) {
    // FALSE means that nothing changed, so no paragraph is laid out again.
    if (flag == wordWrap) return FALSE;
    wordWrap = flag;
    for (TGlyphParagraph& p : paragraphs) p.SetWrap(flag, width);
    Restack();
    return TRUE;
}

BOOL TDoc::Undo() {
    BOOL done = history.Undo();
    // The commands may leave fewer or shorter paragraphs, so both ends of the selection are
    // brought back into the text. Redo does the same.
    ClampEnds();
    return done;
}

BOOL TDoc::Redo() {
    BOOL done = history.Redo();
    ClampEnds();
    return done;
}
