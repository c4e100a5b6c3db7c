// The picture resize frame: hit bands, outline painting, and the size report at the end of a drag.
#include "PicReSize.h"

#include <algorithm>

#include "AppTheme.h"
#include "Raii.h"
#include "RichEdit.h"
#include "TSub.h"
#include "VantleApi.h"
#include "WindowUtils.h"

namespace {

// Posted to itself when the sizing loop ends: by the time it arrives the loop has made its last move
// (without "drag full windows" the final size is set only after WM_EXITSIZEMOVE), and a drag cancelled
// with Esc has put the old rectangle back.
constexpr UINT kMsgReportSize = WM_USER + 8990;

}  // namespace

BOOL CWndPicReSize::CreateFrame(HWND editor) {
    if (Handle() || !::IsWindow(editor)) return FALSE;
    // No class of its own: the class library's default window class.
    if (!Create(0, nullptr, L"", WS_CHILD, 0, 0, 0, 0, editor, nullptr, nullptr)) return FALSE;
    // Its repaints go through the compositor like those of every other library window; the creation
    // hook does this when it is installed.
    if (ChainSize(Handle()) == 0) TSubWnd(Handle());
    return TRUE;
}

int CWndPicReSize::HitCode(const RECT& r, POINT pt, LRESULT inside) {
    const RECT left = {r.left, r.top, r.left + kBandWidth, r.bottom};
    const RECT top = {r.left, r.top, r.right, r.top + kBandWidth};
    const RECT right = {r.right - kBandWidth, r.top, r.right, r.bottom};
    const RECT bottom = {r.left, r.bottom - kBandWidth, r.right, r.bottom};
    const bool l = ::PtInRect(&left, pt), t = ::PtInRect(&top, pt);
    const bool rt = ::PtInRect(&right, pt), b = ::PtInRect(&bottom, pt);
    if (l && t) return HTTOPLEFT;
    if (l && b) return HTBOTTOMLEFT;
    if (rt && t) return HTTOPRIGHT;
    if (rt && b) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (t) return HTTOP;
    if (rt) return HTRIGHT;
    if (b) return HTBOTTOM;
    if (r.right - r.left <= 0) return HTLEFT;
    if (r.bottom - r.top <= 0) return HTTOP;
    return static_cast<int>(inside);
}

LRESULT CWndPicReSize::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND wnd = Handle();
    switch (msg) {
    case WM_CREATE: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        if (r != -1) ::GetWindowRect(wnd, &lastRect);
        return r;
    }
    case WM_SIZE: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        OnSized();
        return r;
    }
    case WM_NCHITTEST: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        RECT w;
        ::GetWindowRect(wnd, &w);
        lastHit = HitCode(w, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, r);
        return lastHit;
    }
    case WM_GETMINMAXINFO: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
            info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kMinSize);
            info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, kMinSize);
        }
        return r;
    }
    case WM_ENTERSIZEMOVE: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        ::GetWindowRect(wnd, &dragStart_);
        return r;
    }
    case WM_EXITSIZEMOVE: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        ::PostMessageW(wnd, kMsgReportSize, 0, 0);
        return r;
    }
    case kMsgReportSize:
        ReportSize();
        return 0;
    case WM_SETFOCUS: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        HWND parent = ::GetParent(wnd);
        if (::IsWindow(parent)) ::SetFocus(parent);
        return r;
    }
    case WM_LBUTTONDBLCLK: {
        LRESULT r = CWd::WindowProc(msg, wParam, lParam);
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(wnd, &pt);
        HWND parent = ::GetParent(wnd);
        if (::IsWindow(parent)) {
            ::ScreenToClient(parent, &pt);
            ::PostMessageW(parent, WM_LBUTTONDBLCLK, wParam, MAKELPARAM(pt.x, pt.y));
        }
        return r;
    }
    default:
        return CWd::WindowProc(msg, wParam, lParam);
    }
}

void CWndPicReSize::OnSized() {
    const HWND wnd = Handle();
    RECT now;
    if (!::GetWindowRect(wnd, &now) || ::EqualRect(&now, &lastRect)) return;
    // The old outline goes and the new one shows in one repaint.
    RECT both = TUnionRect(lastRect, now);
    TScreenToClient(wnd, &both);
    lastRect = now;
    TDoInvalidateAndPaint(wnd, both.left, both.top, both.right, both.bottom);
}

void CWndPicReSize::ReportSize() {
    const HWND wnd = Handle();
    RECT r;
    if (!::GetWindowRect(wnd, &r)) return;
    int w = r.right - r.left, h = r.bottom - r.top;
    // A drag never leaves a picture smaller than the minimum; a picture that was already smaller keeps
    // its size when the drag changed nothing.
    if (w != dragStart_.right - dragStart_.left || h != dragStart_.bottom - dragStart_.top) {
        w = std::max(w, kMinSize);
        h = std::max(h, kMinSize);
    }
    if (TRichEdit* editor = TRichEdit::FromHandle(::GetParent(wnd))) editor->OnImageResized(w, h);
}

int CWndPicReSize::PaintClientToDC(RECT area, HDC* target) {
    const HWND wnd = Handle();
    if (!target || !*target || !(::GetWindowLongW(wnd, GWL_STYLE) & WS_VISIBLE)) return 2;
    const HWND focus = ::GetFocus();
    if (focus != wnd && focus != ::GetParent(wnd)) return 2;
    RECT client;
    ::GetClientRect(wnd, &client);
    const int w = client.right, h = client.bottom;
    raii::SurfaceDc layer(TCreateColorHDC(wnd, w, h, 0));
    if (!layer) return 2;
    const DWORD color = GetAppColor();
    const RECT none = {};
    auto outline = [&](int l, int t, int r, int b) { TGdiPlusDrawRectange(layer.get(), color, 1, l, t, r, b, none); };
    const int k = kHandleSize, cx = w / 2, cy = h / 2;
    outline(0, 0, w, h);
    outline(0, 0, k, k);
    outline(w - k, 0, w, k);
    outline(0, h - k, k, h);
    outline(w - k, h - k, w, h);
    outline(cx - 3, 0, cx + 4, k);
    outline(cx - 3, h - k, cx + 4, h);
    outline(0, cy - 3, k, cy + 4);
    outline(w - k, cy - 3, w, cy + 4);
    RECT met;
    if (::IntersectRect(&met, &area, &client))
        TAlphaBlend2(*target, met.left - area.left, met.top - area.top, met.right - met.left, met.bottom - met.top,
                     layer.get(), met.left, met.top, 255);
    return 2;
}
