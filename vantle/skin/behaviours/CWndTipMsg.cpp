// The tooltip pop-up: sized to the text its editor shows, placed at the cursor inside the work area,
// painted white with a one-pixel grey frame.
#include "CWndTipMsg.h"

#include <algorithm>

#include "AppTheme.h"
#include "Module.h"
#include "RichEdit.h"
#include "TDrawManager.h"
#include "TSubShadow.h"
#include "VantleApi.h"

namespace {

RECT WorkAreaAt(POINT pt) {
    MONITORINFO info = {sizeof(info)};
    HMONITOR monitor = ::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT r = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// A pop-up of width x height next to the cursor: right of and below it, moved left to stay inside the
// work area, and put above the cursor (never under it) when there is no room below.
POINT PlaceNextToCursor(POINT cursor, int width, int height, const RECT& work) {
    POINT p = {cursor.x + CWndTipMsg::kCursorOffset, cursor.y + CWndTipMsg::kCursorOffset};
    if (p.x + width > work.right) p.x = work.right - width;
    if (p.x < work.left) p.x = work.left;
    if (p.y + height > work.bottom) p.y = cursor.y - height;
    if (p.y < work.top) p.y = work.top;
    return p;
}

}  // namespace

int CWndTipMsg::OnCreate(const CREATESTRUCTW*) {
    HWND wnd = Handle();
    // The text area: the client area narrowed by 8 on the left and on the right.
    SIZE size = {0, 0};
    TGetTextSizeDefault(&size, wnd, text_.c_str());
    const int inset = kSideMargin / 2;
    TRichEdit::RegisterWindowClass();
    if (!editor_.Create(0, L"TRichEdit", L"", WS_CHILD | WS_VISIBLE, inset, 0, std::max<LONG>(1, size.cx + 1),
                        std::max<LONG>(1, size.cy), wnd, nullptr, classlib::LibraryModule()))
        return 0;
    HWND edit = editor_.Handle();
    // A thread without the creation hook: the editor is attached here.
    if (!TRichEdit::FromHandle(edit)) TSubWnd(edit);
    if (TRichEdit* e = TRichEdit::FromHandle(edit)) {
        e->SetTextColor(GetAppTextColor());
        e->EnableAutoExtend(TRUE);
        e->InsertText(text_);
    }
    FitAtCursor();
    Refresh();
    return 0;
}

// The pop-up takes the size of the text as its editor lays it out, in the editor's own format, so
// nothing of it is cut; without an editor, the size measured for the pop-up's font.
void CWndTipMsg::FitAtCursor() {
    HWND wnd = Handle();
    if (!wnd) return;
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    const RECT work = WorkAreaAt(cursor);
    const int widest = std::max<int>(1, (work.right - work.left) - kSideMargin - 1);
    SIZE text = {0, 0};
    TRichEdit* e = TRichEdit::FromHandle(editor_.Handle());
    if (e) {
        text.cx = std::min(e->document.GetNaturalWidth(), widest);
        e->document.LayoutToWidth(text.cx + 1);
        text.cy = e->document.GetContentSize().cy;
    } else {
        TGetTextSizeDefault(&text, wnd, text_.c_str());
    }
    const int width = text.cx + kSideMargin;
    const int height = std::min<int>(text.cy, work.bottom - work.top);
    const POINT at = PlaceNextToCursor(cursor, width, height, work);
    ::MoveWindow(wnd, at.x, at.y, width, height, TRUE);
    if (HWND edit = editor_.Handle()) {
        RECT client = {};
        ::GetClientRect(wnd, &client);
        const int inset = kSideMargin / 2;
        ::MoveWindow(edit, inset, 0, std::max<int>(1, client.right - 2 * inset), client.bottom, TRUE);
    }
}

void CWndTipMsg::Refresh() {
    HWND wnd = Handle();
    if (!wnd) return;
    TDoInvalidateAndPaint(wnd, 0, 0, 0, 0);
    if (TSubShadow* shadow = FindTSubShadow(wnd)) shadow->Build();
}

int CWndTipMsg::PaintClientToDC(RECT area, HDC* target) {
    if (!target || !*target) return TPAINT_CLIENT;
    RECT client = {}, met;
    ::GetClientRect(Handle(), &client);
    if (::IntersectRect(&met, &client, &area))
        TGdiPlusFillRectangle(*target, 0xFFFFFFFF, met.left - area.left, met.top - area.top, met.right - area.left,
                              met.bottom - area.top);
    TGdiPlusDrawWndFrame(Handle(), kFrameColour, area, *target);
    return TPAINT_CLIENT;
}
