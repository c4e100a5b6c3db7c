// The track bar skin: its whole picture, the position it follows and the percentage label.
#include "TSliderCtrl.h"

#include <commctrl.h>

#include <algorithm>

#include "AppTheme.h"
#include "ControlPaint.h"
#include "Text.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"

namespace {

WindowObjectMap<TSliderCtrl>& Sliders() {
    static auto* map = new WindowObjectMap<TSliderCtrl>;
    return *map;
}

// The rectangle narrowed by d on the left and on the right.
RECT Narrowed(RECT r, int d) { return RECT{r.left + d, r.top, r.right - d, r.bottom}; }

}  // namespace

TSliderCtrl* FindTSliderCtrl(HWND wnd) { return Sliders().Find(wnd); }

TSub* NewTSliderCtrl() { return new TSliderCtrl; }

TSliderCtrl::~TSliderCtrl() { Sliders().Leave(hwnd, this); }

BOOL TSliderCtrl::OnAttach() {
    Sliders().Enter(hwnd, this);
    TSub::OnAttach();
    // A track bar being created answers 0; one skinned later gives the position it already holds.
    lastPos = static_cast<int>(::SendMessageW(hwnd, TBM_GETPOS, 0, 0));
    return TRUE;
}

std::wstring TSliderCtrl::LabelText() const {
    if (label.empty()) return std::wstring();
    return classlib::FormatText(L"%s%%%d", label.c_str(), 100 - lastPos);
}

void TSliderCtrl::FollowPosition() {
    const int pos = static_cast<int>(::SendMessageW(hwnd, TBM_GETPOS, 0, 0));
    if (pos == lastPos) return;
    lastPos = pos;
    RepaintWhole(hwnd);
}

BOOL TSliderCtrl::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);  // the base's focus change runs other windows' code
    if (TSub::PreFilter(msg, wParam, lParam, result)) return TRUE;
    if (!alive()) return FALSE;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (::BeginPaint(hwnd, &ps)) {
            PresentWhole(hwnd);
            ::EndPaint(hwnd, &ps);
        }
        *result = 1;
        return TRUE;
    }
    case WM_ERASEBKGND: *result = 1; return TRUE;
    default: return FALSE;
    }
}

void TSliderCtrl::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive() || !::IsWindow(hwnd)) return;
    // The position the control holds after it clamped the request; keys move the thumb as well.
    if (msg == TBM_SETPOS || msg == WM_KEYDOWN) FollowPosition();
}

void TSliderCtrl::OnMouseMove(UINT keys, int, int) {
    if (keys & MK_LBUTTON) FollowPosition();
}

void TSliderCtrl::OnLButtonUp(UINT, int, int) { FollowPosition(); }

void TSliderCtrl::DrawClient(RECT area, TPaintContext* ctx) {
    RECT client, met;
    ::GetClientRect(hwnd, &client);
    if (!ctx || !ctx->dc || !::IntersectRect(&met, &client, &area)) return;
    raii::SurfaceDc picture = NewPicture(client.right, client.bottom);
    if (!picture) return;
    const DWORD app = GetAppColor();
    RECT thumb = {}, channel = {};
    ::SendMessageW(hwnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    ::SendMessageW(hwnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int d = std::max(0L, (thumb.right - thumb.left - 4) / 2);
    const RECT bar = Narrowed(thumb, d);
    TGdiPlusFillRectangle(picture.get(), app, bar.left, bar.top, bar.right, bar.bottom);
    RECT track = Narrowed(channel, d);
    if (track.bottom - track.top > 2) {
        const int middle = (track.top + track.bottom) / 2;
        track.top = middle - 1;
        track.bottom = middle + 1;
    }
    TGdiPlusFillRectangle(picture.get(), app, track.left, track.top, track.right, track.bottom);
    const std::wstring text = LabelText();
    if (!text.empty()) {
        const SIZE size = ControlTextSize(hwnd, text);
        int x = bar.right;
        if (x + size.cx > client.right) x = client.right - size.cx;
        DrawControlText(hwnd, picture.get(), text, RECT{x, 0, x + size.cx, size.cy}, GetAppTextColor());
    }
    BlendPictureInArea(ctx->dc, area, picture.get(), client);
}

void TSliderT(HWND trackbar, const wchar_t* text) {
    if (TSliderCtrl* skin = FindTSliderCtrl(trackbar)) skin->SetLabel(text ? text : L"");
}
