// The document's formats, line heights, alignment, paragraph icons, picture resizing, text read-back,
// caret keys and geometry, sizes and the link switch.
#include <shlwapi.h>

#include <algorithm>

#include "Doc.h"
#include "FormatChar.h"
#include "GlyphChar.h"
#include "GlyphImage.h"
#include "View.h"

namespace {
// Changes formats, paragraph settings and picture sizes, reads text back and moves the caret. The
// font setters build a shared format from the current one with one value replaced, and pass it
// with flags naming the part that counts; that delta then goes to the selection and to the current
// format. Recorded changes enter the history first and the group counter is raised afterwards, so
// one user action stays one undo step. Caret moves share the remembered point, which lets vertical
// steps hold their column.
TFormatChar* Intern(const TFormatChar* f, const std::wstring& face, float size, int style, DWORD text, DWORD bk) {
    return TFormatCharTable::Instance().GetOrCreate(face, size, style, f->unit, text, bk);
}
}  // namespace

// The current format is derived even when a selection was changed, so the next typed glyph follows
// the new setting in both cases.
void TDoc::ApplyFormatDelta(TFormatChar* delta, int flags) {
    if (!delta) return;
    if (HasSelection()) {
        TDocPos s, e;
        OrderedSelection(&s, &e);
        ApplyFormatRange(delta, flags, s, e);
    }
    format = TFormatCharTable::Instance().Derive(format, delta, flags);
}

// Splits the range into one run per paragraph, the end index being exclusive. From paragraph 1
// index 4 to paragraph 3 index 2, with paragraph 1 of length 10, the runs are 4 to 10, all of
// paragraph 2, and 0 to 2. Each recorded run is its own command.
void TDoc::ApplyFormatRange(TFormatChar* delta, int flags, const TDocPos& start, const TDocPos& end) {
    if (start.para > end.para || paragraphs.empty()) return;
    int last = std::min(end.para, static_cast<int>(paragraphs.size()) - 1);
    bool any = false;
    for (int p = start.para; p <= last; ++p) {
        int from = p == start.para ? start.index : 0;
        int to = p == end.para ? end.index : paragraphs[p].Length();
        if (to <= from) continue;
        TFormatMap old;
        paragraphs[p].ApplyFormatRange(from, delta, flags, to - from, old);
        // An empty map leaves nothing to restore, so no command is recorded for this paragraph.
        if (old.empty()) continue;
        TDocPos run = {p, from, 0};
        history.RecordFormat(this, run, to - from, flags, delta, old);
        any = true;
    }
    if (any) {
        // Raised once after the loop, so the commands of all paragraphs share a group and are
        // undone together.
        ++UndoGroupCounter();
        Restack();
    }
}

void TDoc::SetFontName(const std::wstring& face) {
    ApplyFormatDelta(Intern(format, face, format->size, format->style, format->textColor, format->bkColor), kApplyFace);
}

void TDoc::SetFontSize(float size) {
    ApplyFormatDelta(Intern(format, format->face, size, format->style, format->textColor, format->bkColor), kApplySize);
    ReflowAll();
}

// The current format alone decides the direction, not the glyphs selected. The test is for any
// shared bit: style 1 with bits 3 chooses clearing. The delta's style holds just the bits to
// toggle, unlike the other setters, which pass the full style.
void TDoc::ToggleStyle(int bits) {
    int flags = (format->style & bits) ? kApplyStyleClear : kApplyStyleSet;
    ApplyFormatDelta(Intern(format, format->face, format->size, bits, format->textColor, format->bkColor), flags);
}

void TDoc::SetTextColor(DWORD argb) {
    ApplyFormatDelta(Intern(format, format->face, format->size, format->style, argb, format->bkColor),
                     kApplyTextColor);
}

void TDoc::SetTextBkColor(DWORD argb) {
    ApplyFormatDelta(Intern(format, format->face, format->size, format->style, format->textColor, argb),
                     kApplyBkColor);
}

void TDoc::ClearFormat() {
    ApplyFormatDelta(TFormatCharTable::Instance().GetOrCreate(kFaceSong, 10.0f, 0, kUnitPoint, 0xFF000000, 0),
                     kApplyAll);
}

void TDoc::ReapplyFormatRun(TFormatChar* delta, int flags, const TDocPos& pos, int count) {
    if (pos.para < 0 || pos.para >= static_cast<int>(paragraphs.size())) return;
    // The old formats gathered here are dropped; the command being redone already holds its own
    // map.
    TFormatMap scratch;
    paragraphs[pos.para].ApplyFormatRange(pos.index, delta, flags, count, scratch);
    UpdateCurrentFormat();
    ReflowAll();
    // Must follow the reflow, since the caret's point depends on the new layout.
    RememberCaretPoint();
}

void TDoc::RestoreFormatRun(const TFormatMap& oldFormats, const TDocPos& pos, int count) {
    if (pos.para < 0 || pos.para >= static_cast<int>(paragraphs.size())) return;
    paragraphs[pos.para].RestoreFormats(pos.index, oldFormats, count);
    UpdateCurrentFormat();
    ReflowAll();
    RememberCaretPoint();
}

// Works on whole paragraphs, from the one holding the selection's start to the one holding its
// end, or the caret's alone without a selection. The change is not entered in the history.
BOOL TDoc::SetAlignment(int alignment) {
    if (paragraphs.empty()) return FALSE;
    TDocPos s, e;
    OrderedSelection(&s, &e);
    BOOL changed = FALSE;
    for (int p = s.para; p <= e.para && p < static_cast<int>(paragraphs.size()); ++p)
        if (paragraphs[p].SetAlignment(alignment)) changed = TRUE;
    return changed;
}

// Leaves restacking to the caller, so that several paragraphs can be changed before a single
// Restack. The old factor has to be read before SetLineHeight overwrites it.
BOOL TDoc::SetParagraphLineHeight(int index, float factor, BOOL noRecord) {
    if (index < 0 || index >= static_cast<int>(paragraphs.size())) return FALSE;
    float old = paragraphs[index].factor;
    if (!paragraphs[index].SetLineHeight(factor)) return FALSE;
    if (!noRecord) history.RecordLineHeight(this, index, old, factor);
    return TRUE;
}

BOOL TDoc::SetLineHeight(float factor) {
    if (paragraphs.empty()) return FALSE;
    TDocPos s, e;
    OrderedSelection(&s, &e);
    BOOL changed = FALSE;
    for (int p = s.para; p <= e.para; ++p)
        if (SetParagraphLineHeight(p, factor, FALSE)) changed = TRUE;
    if (changed) {
        ++UndoGroupCounter();
        Restack();
    }
    return changed;
}

float TDoc::GetCurLineHeight() const {
    if (caret.para < 0 || caret.para >= static_cast<int>(paragraphs.size())) return 1.0f;
    return paragraphs[caret.para].factor;
}

// On success with recording, the new command takes ownership of the icon; on FALSE it stays with
// the caller. Pass close as FALSE to keep the undo group open for further changes.
BOOL TDoc::SetParagraphIcon(TGlyphImage* icon, int index, BOOL noRecord, BOOL close) {
    if (index < 0 || index >= static_cast<int>(paragraphs.size())) return FALSE;
    TGlyphImage* old = paragraphs[index].icon;
    if (!paragraphs[index].SetIcon(icon)) return FALSE;
    if (!noRecord) history.RecordIcon(this, index, old, icon);
    if (close) ++UndoGroupCounter();
    return TRUE;
}

BOOL TDoc::SetLineIcon(const std::wstring& path, TView* view, BOOL close) {
    if (paragraphs.empty()) return FALSE;
    // An empty path or a missing file means "remove the icon", and reports TRUE even if the
    // paragraph had none.
    if (path.empty() || !::PathFileExistsW(path.c_str())) {
        SetParagraphIcon(nullptr, caret.para, FALSE, close);
        Restack();
        return TRUE;
    }
    TGlyphImage* icon = new TGlyphImage(path, view, 18, 18);
    if (!SetParagraphIcon(icon, caret.para, FALSE, close)) {
        // The refused icon reached neither the paragraph nor a command, so it is freed here.
        delete icon;
        return FALSE;
    }
    Restack();
    return TRUE;
}

// Undo and redo come through here too, with noRecord set and the recorded position. That position
// finds the same picture because the history replays commands strictly in order.
BOOL TDoc::ResizeImage(const TDocPos& pos, BOOL noRecord, int width, int height) {
    if (pos.para < 0 || pos.para >= static_cast<int>(paragraphs.size())) return FALSE;
    TGlyphParagraph& p = paragraphs[pos.para];
    TGlyph* g = p.GlyphAt(pos.index);
    if (!g || !g->IsImage()) return FALSE;  // only pictures change their size
    // Read before the resize, as the glyph itself holds the only copy of its old size.
    int oldWidth = g->width, oldHeight = g->height;
    // The row that holds the glyph: on a row border the glyph starts the later row.
    int row = 0, offset = 0;
    p.LocateForward(pos.index, &row, &offset);
    if (!p.ResizeGlyphAt(pos.index, row, width, height)) return FALSE;
    Restack();
    if (!noRecord) {
        history.RecordResize(UndoGroupCounter(), this, pos, oldWidth, oldHeight, width, height);
        ++UndoGroupCounter();
    }
    return TRUE;
}

void TDoc::InsertString(const std::wstring& text, TView* view) {
    TGlyphList list;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t ch = text[i];
        // Drops a line feed that touches a carriage return on either side, so a CR LF pair yields
        // one CR glyph. A lone line feed is kept as a glyph.
        if (ch == 10 && ((i > 0 && text[i - 1] == 13) || (i + 1 < text.size() && text[i + 1] == 13))) continue;
        list.push_back(new TGlyphChar(ch, format, view));
    }
    if (list.empty()) return;
    // The caret is passed both by reference as the start and as the output, so a write through the
    // output also changes the start position seen inside InsertGlyphs.
    InsertGlyphs(caret, list, &caret, FALSE, TRUE);
}

// Rebuilds the cache on every call and returns a copy of it, so an earlier result stays valid
// after later edits.
std::wstring TDoc::GetText() {
    textCache.clear();
    for (const TGlyphParagraph& p : paragraphs)
        for (const TGlyphRow& r : p.rows)
            for (const TGlyph* g : r.glyphs) textCache += g->GetText();
    return textCache;
}

// Counts wchar_t units of the text, not glyphs; each glyph adds as many as its GetText returns.
int TDoc::GetTextLength(BOOL selectionOnly) {
    if (selectionOnly) return static_cast<int>(GetSelText().size());
    return static_cast<int>(GetText().size());
}

void TDoc::CollectRun(const TDocPos& start, const TDocPos& end, TGlyphList& out) const {
    for (int p = start.para; p <= end.para && p < static_cast<int>(paragraphs.size()); ++p) {
        int from = p == start.para ? start.index : 0;
        int to = p == end.para ? end.index : paragraphs[p].Length();
        if (to > from) paragraphs[p].CopyGlyphRange(from, to - from, out);
    }
}

std::wstring TDoc::GetSelText() const {
    TDocPos s, e;
    OrderedSelection(&s, &e);
    if (SamePlace(s, e)) return std::wstring();
    TGlyphList glyphs;
    CollectRun(s, e, glyphs);
    std::wstring text;
    for (const TGlyph* g : glyphs) text += g->GetText();
    return text;
}

// Takes the format of the glyph before the caret, so at index 5 it asks for glyph 4; at index 0 it
// asks for the first glyph. If none is found the present format stays, and the default is used
// only when there is no format yet.
void TDoc::UpdateCurrentFormat() {
    if (paragraphs.empty() || caret.para >= static_cast<int>(paragraphs.size())) return;
    TFormatChar* f = paragraphs[caret.para].FormatAt(caret.index > 0 ? caret.index - 1 : 0, caret.rowHint);
    if (f)
        format = f;
    else if (!format)
        format = TFormatCharTable::Instance().GetOrCreate(kFaceSong, 10.0f, 0, kUnitPoint, 0xFF000000, 0);
}

void TDoc::RememberCaretPoint() {
    if (paragraphs.empty() || caret.para >= static_cast<int>(paragraphs.size())) return;
    desired = paragraphs[caret.para].CaretPoint(caret.index, caret.rowHint);
    desiredSet = true;
}

void TDoc::SelectAll() {
    if (paragraphs.empty()) return;
    anchor.para = 0;
    anchor.index = 0;
    caret.para = static_cast<int>(paragraphs.size()) - 1;
    caret.index = paragraphs.back().Length();
}

namespace {

// 1 letters, digits and '_'; 2 ideographs and kana; 0 anything else (spaces, punctuation, pictures).
int WordClass(const TGlyph* g) {
    if (!g || g->IsImage() || g->IsCR() || g->IsTab()) return 0;
    const wchar_t ch = g->TextUnit();
    // Tested before IsCharAlphaNumericW, which accepts ideographs as letters too; in the other
    // order Latin text and ideographs next to it would select as one word.
    if (ch >= 0x2E80 && ch <= 0x9FFF) return 2;
    if (ch >= 0xF900 && ch <= 0xFAFF) return 2;
    if (ch == L'_' || ::IsCharAlphaNumericW(ch)) return 1;
    return 0;
}

}  // namespace

// Grows from the hit glyph in both directions while the class stays the same. In "ab 12," a hit on
// glyph 4 sets anchor 3 and caret 5. A hit at or past the content end returns FALSE and keeps the
// old selection, so the paragraph mark is not picked up.
BOOL TDoc::SelectWordAt(int x, int y) {
    if (paragraphs.empty()) return FALSE;
    const TDocPos hit = HitTest(FALSE, x, y);
    const TGlyphParagraph& p = paragraphs[hit.para];
    const int end = ContentEnd(hit.para);
    if (hit.index < 0 || hit.index >= end) return FALSE;
    const int kind = WordClass(p.GlyphAt(hit.index));
    int first = hit.index, last = hit.index + 1;
    if (kind) {
        while (first > 0 && WordClass(p.GlyphAt(first - 1)) == kind) --first;
        while (last < end && WordClass(p.GlyphAt(last)) == kind) ++last;
    }
    anchor = TDocPos{hit.para, first, hit.rowHint};
    caret = TDocPos{hit.para, last, hit.rowHint};
    UpdateCurrentFormat();
    RememberCaretPoint();
    return TRUE;
}

void TDoc::MoveLeft() {
    if (paragraphs.empty()) return;
    if (caret.para == 0)
        caret.index = std::max(0, caret.index - 1);
    else if (caret.index == 0) {
        // The previous paragraph's last caret stop lies before its paragraph mark.
        --caret.para;
        caret.index = ContentEnd(caret.para);
    } else
        --caret.index;
    anchor = caret;
    UpdateCurrentFormat();
    RememberCaretPoint();
}

// Outside the last paragraph the caret skips the place after the paragraph mark: with "ab" and its
// CR, the step from index 2 goes to index 0 of the next paragraph. The last paragraph is bounded
// by its full length instead.
void TDoc::MoveRight() {
    if (paragraphs.empty()) return;
    int last = static_cast<int>(paragraphs.size()) - 1;
    if (caret.para == last) {
        if (caret.index < paragraphs[last].Length()) ++caret.index;
    } else if (caret.index >= ContentEnd(caret.para)) {
        ++caret.para;
        caret.index = 0;
    } else
        ++caret.index;
    anchor = caret;
    UpdateCurrentFormat();
    RememberCaretPoint();
}

void TDoc::MoveUp() {
    if (paragraphs.empty()) return;
    if (!desiredSet) RememberCaretPoint();
    desired.y -= paragraphs[caret.para].RowHeightAt(caret.index, caret.rowHint);
    // Called without remembering, so desired.x survives rows that are too short. With desired at
    // (120, 41) and a row height of 20 it aims at (120, 21), even if the caret can only land at x
    // 60.
    SetCaretByPoint(TRUE, FALSE, desired.x, desired.y);
    POINT p = paragraphs[caret.para].CaretPoint(caret.index, caret.rowHint);
    // Takes the height from the row really reached, so steps against the document's edge do not
    // add up. The extra 1 puts the point just below the row's caret point.
    desired.y = p.y + 1;
    anchor = caret;
}

void TDoc::MoveDown() {
    if (paragraphs.empty()) return;
    if (!desiredSet) RememberCaretPoint();
    desired.y += paragraphs[caret.para].RowHeightAt(caret.index, caret.rowHint);
    SetCaretByPoint(TRUE, FALSE, desired.x, desired.y);
    POINT p = paragraphs[caret.para].CaretPoint(caret.index, caret.rowHint);
    desired.y = p.y + 1;
    anchor = caret;
}

// desired.y picks the row, so Home stays on the caret's visual row, not the paragraph's start.
// Unlike the vertical moves, this one remembers the new point.
void TDoc::MoveHome() {
    if (paragraphs.empty()) return;
    if (!desiredSet) RememberCaretPoint();
    desired.x = 0;
    SetCaretByPoint(TRUE, TRUE, 0, desired.y);
    anchor = caret;
}

void TDoc::MoveEnd() {
    if (paragraphs.empty()) return;
    if (!desiredSet) RememberCaretPoint();
    // The paragraph's full width is used as the target, and the nearest-place search turns it into
    // the row's last stop.
    desired.x = paragraphs[caret.para].width;
    SetCaretByPoint(TRUE, TRUE, desired.x, desired.y);
    anchor = caret;
}

RECT TDoc::GetCaretRect(int which) const {
    RECT r = {0, 0, 0, 0};
    const TDocPos& pos = which ? anchor : caret;
    if (pos.para < 0 || pos.para >= static_cast<int>(paragraphs.size())) return r;
    const TGlyphParagraph& p = paragraphs[pos.para];
    // The bar takes its height from the glyph on the left; at index 0 there is none, so the
    // position itself is measured.
    int prev = pos.index > 0 ? pos.index - 1 : pos.index;
    POINT a = p.CaretPoint(pos.index, pos.rowHint);
    POINT b = p.CaretPoint(prev, pos.rowHint);
    SIZE s = p.CaretSize(prev, pos.rowHint);
    int height = s.cy > 0 ? s.cy : format->lineHeight;
    // If the previous place lies further right, the caret has wrapped to a new row and uses its
    // own top: a (0, 40) and b (200, 20) give 40. On the same row the left glyph's top is used, so
    // a (50, 24) and b (40, 20) give 20.
    int top = b.x > a.x ? a.y : b.y;
    return RECT{a.x, top, a.x + margin, top + height};
}

// The state is stored even when the caret has no paragraph; the record then keeps position 0, 0
// with the current format's line height.
TCaretInfo TDoc::SetCaretSwitch(int state) {
    caretSwitch = state;
    TCaretInfo info;
    if (paragraphs.empty() || caret.para >= static_cast<int>(paragraphs.size())) {
        info.height = format->lineHeight;
        return info;
    }
    const TGlyphParagraph& p = paragraphs[caret.para];
    POINT pt = p.CaretPoint(caret.index, caret.rowHint);
    info.x = pt.x;
    info.y = pt.y;
    info.height = std::max<int>(p.CaretSize(caret.index, 0).cy, format->lineHeight);
    return info;
}

RECT TDoc::GetCaretGlyphRect() const {
    RECT r = {0, 0, 0, 0};
    if (caret.para < 0 || caret.para >= static_cast<int>(paragraphs.size())) return r;
    // Resets the rectangle on failure, in case the call had already written part of it.
    if (!paragraphs[caret.para].GlyphRectAt(caret.index, caret.rowHint, &r)) r = RECT{0, 0, 0, 0};
    return r;
}

int TDoc::GetNaturalWidth() const {
    int w = 0;
    for (const TGlyphParagraph& p : paragraphs) w = std::max(w, p.NaturalWidth());
    // The margin is also the caret's width in GetCaretRect, so a caret behind the widest row still
    // fits.
    return w + margin;
}

SIZE TDoc::GetContentSize() const {
    SIZE s = {0, 0};
    for (const TGlyphParagraph& p : paragraphs) {
        s.cx = std::max<LONG>(s.cx, p.width);
        // A paragraph without a height counts as one line of the current format: heights 40, 0 and
        // 20 with a line height of 16 give 76.
        s.cy += p.height < 1 ? format->lineHeight : p.height;
    }
    return s;
}

BOOL TDoc::IsEmpty() const {
    for (const TGlyphParagraph& p : paragraphs)
        if (!p.IsEmpty()) return FALSE;
    return TRUE;
}

// Appends to the list without clearing it, so callers pass an empty one for a fresh result.
void TDoc::CollectLinkRects(std::vector<RECT>& rects) const {
    for (const TGlyphParagraph& p : paragraphs)
        for (const TLinkArea& l : p.links) rects.push_back(l.rect);
}

void TDoc::EnableUrl(int flag) {
    linkDetection = flag;
    for (TGlyphParagraph& p : paragraphs) {
        // Each paragraph carries its own copy of the switch, so it has to be set here as well as
        // in the document, and before DetectLinks runs.
        p.linkDetection = flag;
        if (flag)
            p.DetectLinks();
        else
            p.links.clear();
    }
}
