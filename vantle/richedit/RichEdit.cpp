// The editor window: registry, attaching, painting, the operations the exports call, growth and scrolling.
#include "RichEdit.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "AppTheme.h"
#include "FileIo.h"
#include "FormatChar.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "Module.h"
#include "TDrawManager.h"
#include "VantleApi.h"

namespace {

// A file longer than this fills more than any window: its load shows the vertical bar first.
constexpr long long kLongFileBytes = 64 * 1024;

std::unordered_map<HWND, TRichEdit*>& Editors() {
    static auto* map = new std::unordered_map<HWND, TRichEdit*>;
    return *map;
}

// The natural size of a picture file; false when it does not load as a picture.
bool PictureSize(const std::wstring& path, SIZE* size) {
    if (path.empty() || !EnsureGdiplus()) return false;
    Gdiplus::Image image(path.c_str());
    if (image.GetLastStatus() != Gdiplus::Ok) return false;
    size->cx = static_cast<LONG>(image.GetWidth());
    size->cy = static_cast<LONG>(image.GetHeight());
    return size->cx > 0 && size->cy > 0;
}

}  // namespace

TSub* NewTRichEdit() { return new TRichEdit; }

void BindRichEditSkin() { BindSkin(L"TRichEdit", NewTRichEdit); }

TRichEdit* TRichEdit::FromHandle(HWND wnd) {
    auto it = Editors().find(wnd);
    return it == Editors().end() ? nullptr : it->second;
}

BOOL TRichEdit::RegisterWindowClass() {
    return TRegisterClass(L"TRichEdit", classlib::LibraryModule(), ::DefWindowProcW);
}

TRichEdit::TRichEdit() : document(&view) {
    RegisterWindowClass();
    SetFontName(kFaceSong);
    SetFontSize(9.0f);
    SetTextColor(0xFF000000);
    cursor = 32513;  // IDC_IBEAM
}

TRichEdit::~TRichEdit() {
    auto it = Editors().find(hwnd);
    if (it != Editors().end() && it->second == this) Editors().erase(it);
}

BOOL TRichEdit::OnAttach() {
    // The frame skin's registry, but not its border object: the editor draws its own frame.
    EnterRegistry();
    Editors()[hwnd] = this;
    frame.CreateFrame(hwnd);
    view.owner = hwnd;
    RECT client;
    if (document.wordWrap && ::GetClientRect(hwnd, &client) && client.right > 0) document.LayoutToWidth(client.right);
    return TRUE;
}

// ---- painting ----

void TRichEdit::DrawClient(RECT area, TPaintContext* ctx) {
    if (!ctx || !ctx->dc) return;
    RECT client, met;
    ::GetClientRect(hwnd, &client);
    if (!::IntersectRect(&met, &client, &area)) return;
    const int destX = met.left - area.left, destY = met.top - area.top;
    ::OffsetRect(&met, horizontal.nPos, vertical.nPos);
    document.Draw(&view, ctx->dc, met, destX, destY);
}

void TRichEdit::DrawNonClient(RECT area, TPaintContext* ctx) {
    TWnd::DrawNonClient(area, ctx);
    if (!ctx || !ctx->dc) return;
    if ((::GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) && (!hideBorderWhenInactive || ::IsWindowEnabled(hwnd)))
        TGdiPlusDrawWndFrame(hwnd, GetAppColor(), area, ctx->dc);
}

void TRichEdit::Repaint() { TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0); }

void TRichEdit::RepaintParent() {
    if (!::IsWindowVisible(hwnd) || !(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return;
    HWND parent = ::GetParent(hwnd);
    if (parent) TDoInvalidateAndPaint(parent, 0, 0, 0, 0);
}

POINT TRichEdit::ToDocument(int x, int y) const { return POINT{x + horizontal.nPos, y + vertical.nPos}; }

RECT TRichEdit::ToClient(RECT r) const {
    ::OffsetRect(&r, -horizontal.nPos, -vertical.nPos);
    RECT client, met = {};
    ::GetClientRect(hwnd, &client);
    if (!::IntersectRect(&met, &r, &client)) return RECT{};
    return met;
}

// ---- caret ----

RECT TRichEdit::CaretArea(const TCaretInfo& info) const {
    // The switch's record and the bar the document draws (which reaches a descent above its row).
    RECT record = {info.x, info.y, info.x + info.width, info.y + info.height};
    RECT drawn = document.GetCaretRect(0);
    if (document.format) drawn.top -= document.format->descent;
    RECT both;
    ::UnionRect(&both, &record, &drawn);
    return ToClient(both);
}

void TRichEdit::SetCaret(int on) {
    const TCaretInfo info = document.SetCaretSwitch(on);
    if (!hwnd) return;
    // Only the caret's own pixels: an empty rectangle would mark the whole window dirty.
    RECT r = CaretArea(info);
    if (!::IsRectEmpty(&r))
        ::SendMessageW(hwnd, TM_INVALIDATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&r));
}

void TRichEdit::RestartCaretTimer(int phase) {
    if (!hwnd || !document.caretSwitch || readOnly || !::IsWindowEnabled(hwnd)) return;
    ::KillTimer(hwnd, kCaretTimer);
    ::SetTimer(hwnd, kCaretTimer, kCaretPeriodMs, nullptr);
    caretPhase = phase;
}

void TRichEdit::KillCaretTimer() {
    if (hwnd) ::KillTimer(hwnd, kCaretTimer);
}

// ---- resize frame ----

BOOL TRichEdit::FrameShown() const {
    return frame.Handle() && (::GetWindowLongW(frame.Handle(), GWL_STYLE) & WS_VISIBLE);
}

bool TRichEdit::HideFrame() {
    if (!FrameShown()) return false;
    ::ShowWindow(frame.Handle(), SW_HIDE);
    return true;
}

void TRichEdit::RepaintFrame() {
    if (FrameShown()) TDoInvalidateAndPaint(frame.Handle(), 0, 0, 0, 0);
}

bool TRichEdit::PictureSelected() const {
    const TDocPos& c = document.caret;
    const TDocPos& a = document.anchor;
    if (c.para != a.para || a.index != c.index + 1) return false;
    if (c.para < 0 || c.para >= static_cast<int>(document.paragraphs.size())) return false;
    TGlyph* g = document.paragraphs[c.para].GlyphAt(c.index);
    return g && g->IsImage();
}

void TRichEdit::PlaceResizeFrame() {
    if (!FrameShown()) return;
    RECT r = document.GetCaretGlyphRect();
    // The frame belongs to a selected picture alone: a caret move or an edit that leaves none hides it.
    if (::IsRectEmpty(&r) || !PictureSelected()) {
        HideFrame();
        return;
    }
    if (Shown(horizontal)) ::OffsetRect(&r, -horizontal.nPos, 0);
    if (Shown(vertical)) ::OffsetRect(&r, 0, -vertical.nPos);
    ::MoveWindow(frame.Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TRichEdit::OnImageResized(int width, int height) {
    if (!document.ResizeImage(document.caret, FALSE, width, height)) return;
    UpdateLayout();
    UpdateScrollBars();
    PlaceResizeFrame();
    Repaint();
}

// ---- operations ----

void TRichEdit::InsertText(const std::wstring& text) {
    document.InsertString(text, &view);
    UpdateLayout();
    Repaint();
}

BOOL TRichEdit::InsertImage(const std::wstring& path) {
    const bool hidden = HideFrame();
    SIZE natural = {};
    if (!PictureSize(path, &natural)) {
        // Nothing that could never be seen or selected again goes into the document.
        if (hidden) Repaint();
        return FALSE;
    }
    const RECT fit = TFitRectKeepAspect(RECT{0, 0, kFirstPictureBox, kFirstPictureBox}, RECT{0, 0, natural.cx, natural.cy});
    const int w = std::max<int>(1, fit.right - fit.left), h = std::max<int>(1, fit.bottom - fit.top);
    document.InsertImage(path, &view, w, h);
    UpdateLayout();
    UpdateScrollBars();
    Repaint();
    return TRUE;
}

std::wstring TRichEdit::GetText(BOOL selectedOnly) {
    return selectedOnly ? document.GetSelText() : document.GetText();
}

void TRichEdit::Undo() { StepHistory(false); }

void TRichEdit::Redo() { StepHistory(true); }

void TRichEdit::StepHistory(bool redo) {
    const bool hidden = HideFrame();
    const BOOL done = redo ? document.Redo() : document.Undo();
    document.UpdateCurrentFormat();
    document.RememberCaretPoint();
    if (!done) {
        if (hidden) Repaint();  // the hidden frame's pixels go
        return;
    }
    UpdateLayout();
    KillCaretTimer();
    SetCaret(1);
    RestartCaretTimer(0);
    UpdateScrollBars();
    ScrollCaretIntoView(0);
    Repaint();
}

void TRichEdit::ToggleStyle(int bits) {
    document.ToggleStyle(bits);
    UpdateLayout();
    Repaint();
}

void TRichEdit::SetFontSize(float size) {
    document.SetFontSize(size);
    UpdateLayout();
    UpdateScrollBars();
    Repaint();
}

void TRichEdit::SetFontName(const std::wstring& face) {
    document.SetFontName(face);
    UpdateLayout();
    Repaint();
}

void TRichEdit::SetTextColor(DWORD argb) {
    document.SetTextColor(argb);
    Repaint();
}

void TRichEdit::SetTextBkColor(DWORD argb) {
    document.SetTextBkColor(argb);
    Repaint();
}

void TRichEdit::ClearFormat() {
    document.ClearFormat();
    if (autoExtend) UpdateLayout();
    UpdateScrollBars();
    Repaint();
}

void TRichEdit::SetLineHeight(float factor) {
    if (!document.SetLineHeight(factor)) return;
    UpdateLayout();
    UpdateScrollBars();
    Repaint();
}

void TRichEdit::SetLineIcon(const std::wstring& path) {
    if (!document.SetLineIcon(path, &view, TRUE)) return;
    UpdateLayout();
    UpdateScrollBars();
    Repaint();
}

void TRichEdit::SetAutoChangeLine(BOOL wrap) {
    const int flag = wrap ? 1 : 0;
    RECT client = {};
    if (hwnd) ::GetClientRect(hwnd, &client);
    if (flag == (document.wordWrap ? 1 : 0)) {
        if (document.wordWrap && client.right > 0) document.LayoutToWidth(client.right);
        return;
    }
    if (!document.SetWrap(flag, client.right)) return;
    vertical.nPos = horizontal.nPos = 0;
    UpdateScrollBars();
    UpdateLayout();
    UpdateScrollBars();
    Repaint();
}

int TRichEdit::LoadRtf(const std::wstring& path, BOOL replace) {
    // A replacing load deletes the old content first; when the file then cannot be read, that deletion
    // is undone, so that a bad file never costs the text already there.
    bool cleared = false;
    if (replace && !document.IsEmpty()) {
        document.SelectAll();
        document.DeleteForward();
        cleared = true;
    }
    // A long file will not fit: the vertical bar is shown before the load, so that the document is laid
    // out once, at the width it keeps. Should the content fit after all, the bars' update hides the bar
    // again and the document takes the whole width.
    if (!autoExtend && document.wordWrap && !Shown(vertical) && FileSize(path) > kLongFileBytes) {
        barHeld_ = true;
        UpdateScrollBars();
    }
    const int result = document.LoadRtf(&view, path);
    barHeld_ = false;
    if (result != 0 && cleared) document.Undo();
    UpdateLayout();
    UpdateScrollBars();
    UpdateLayout();
    Repaint();
    return result;
}

bool TRichEdit::SaveRtf(const std::wstring& path) { return document.SaveRtf(path); }

void TRichEdit::KeepUndoFloor() { document.KeepUndoFloor(); }

void TRichEdit::EnableAutoExtend(BOOL on) {
    autoExtend = on ? 1 : 0;
    if (autoExtend && ::IsWindow(hwnd) && ::IsWindowVisible(hwnd)) UpdateLayout();
}

// ---- growth and scrolling ----

void TRichEdit::UpdateLayout() {
    if (!autoExtend || !::IsWindow(hwnd)) return;
    HWND parent = (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hwnd) : nullptr;
    RECT limit = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (parent && ::IsWindow(parent)) ::GetWindowRect(parent, &limit);
    RECT w, client;
    ::GetWindowRect(hwnd, &w);
    ::GetClientRect(hwnd, &client);
    const LONG limitRight = std::max(limit.right, w.right), limitBottom = std::max(limit.bottom, w.bottom);
    const int frameWidth = (w.right - w.left) - client.right, frameHeight = (w.bottom - w.top) - client.bottom;
    const LONG right = std::min<LONG>(w.left + frameWidth + document.GetNaturalWidth(), limitRight);
    if (right != w.right) document.LayoutToWidth(client.right + (right - w.right));
    const LONG bottom = std::min<LONG>(w.top + frameHeight + document.GetContentSize().cy, limitBottom);
    if (right == w.right && bottom == w.bottom) return;
    RECT next = {w.left, w.top, right, bottom};
    if (parent) TScreenToClient(parent, &next);
    ::MoveWindow(hwnd, next.left, next.top, next.right - next.left, next.bottom - next.top, FALSE);
}

void TRichEdit::UpdateScrollBars() {
    if (!hwnd) return;
    RECT client;
    ::GetClientRect(hwnd, &client);
    SIZE content = document.GetContentSize();
    if (barHeld_) content.cy = std::max<LONG>(content.cy, 2 * client.bottom + 1);
    SCROLLINFO v = {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content.cy,
                    static_cast<UINT>(client.bottom), vertical.nPos, 0};
    SetScrollBar(1, &v);
    // The vertical bar may have narrowed the client area (and re-laid the document out).
    ::GetClientRect(hwnd, &client);
    content = document.GetContentSize();
    SCROLLINFO h = {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content.cx,
                    static_cast<UINT>(client.right), horizontal.nPos, 0};
    SetScrollBar(0, &h);
}

BOOL TRichEdit::ScrollCaretIntoView(int which) {
    const RECT r = document.GetCaretRect(which);
    BOOL changed = FALSE;
    auto fit = [&](SCROLLINFO& si, LONG nearEdge, LONG farEdge) {
        if (!Shown(si)) return;
        const int page = static_cast<int>(si.nPage);
        int pos = si.nPos;
        if (farEdge > pos + page) pos = farEdge - page;
        if (nearEdge < pos) pos = nearEdge;
        pos = std::max(0, std::min(pos, si.nMax - page));  // the caret's margin may reach past the content
        if (pos != si.nPos) {
            si.nPos = pos;
            changed = TRUE;
        }
    };
    fit(vertical, r.top, r.bottom);
    fit(horizontal, r.left, r.right);
    PlaceResizeFrame();
    return changed;
}

void TRichEdit::OnScroll() {
    PlaceResizeFrame();
    Repaint();
}

void TRichEdit::OnSize(UINT, int, int) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    if (document.wordWrap && client.right > 0) document.LayoutToWidth(client.right);
    UpdateScrollBars();
    PlaceResizeFrame();
    if (!barHeld_) RepaintParent();  // a load that holds the bar repaints the editor when it is done
}

void TRichEdit::OnMove(int, int) { RepaintParent(); }
