// The overlay "PageWnd" of the page curl: made for the page window, placed over it and shown without activation.
#include "PageTurn.h"
#include "Surface.h"
#include "VantleApi.h"

namespace {

constexpr wchar_t kOverlayClass[] = L"PageWnd";

}  // namespace

bool CPageTurn::Init(HWND pageWnd) {
    RECT r{};
    if (!pageWnd || !::GetWindowRect(pageWnd, &r) || !SetFrame(r.right - r.left, r.bottom - r.top)) return false;
    pageWnd_ = pageWnd;
    // A frame of the old size would be put on the screen misplaced.
    int w = 0, h = 0;
    if (surface_ && (!SurfaceBits(surface_.get(), &w, &h) || w != overlaySize_.cx || h != overlaySize_.cy))
        surface_.reset();
    if (overlay_) return true;
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    TRegisterClass(kOverlayClass, module, ::DefWindowProcW);
    overlay_.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kOverlayClass, L"", WS_POPUP, 0, 0,
                                     overlaySize_.cx, overlaySize_.cy, pageWnd, nullptr, module, nullptr));
    return static_cast<bool>(overlay_);
}

bool CPageTurn::OverlayShown() const { return overlay_ && ::IsWindowVisible(overlay_.get()); }

void CPageTurn::Present() {
    if (!overlay_ || !pageWnd_) return;
    if (!surface_) DrawBase();
    if (!surface_) return;
    RECT r{};
    if (!::GetWindowRect(pageWnd_, &r)) return;
    // The overlay's right edge on the page's right edge, the page centred vertically in it.
    POINT place{r.right - overlaySize_.cx, r.top - (overlaySize_.cy - (pageBottom_ - pageTop_)) / 2};
    SIZE size = overlaySize_;
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Only what this frame or the one shown before drew changes on the screen; a hidden or moved
    // overlay is given whole.
    RECT window{};
    const bool shown = ::IsWindowVisible(overlay_.get()) && ::GetWindowRect(overlay_.get(), &window) &&
                       window.left == place.x && window.top == place.y && window.right - window.left == size.cx &&
                       window.bottom - window.top == size.cy;
    RECT dirty{0, 0, size.cx, size.cy};
    if (shown) {
        ::UnionRect(&dirty, &drawn_, &presented_);
        if (::IsRectEmpty(&dirty)) dirty = RECT{0, 0, 1, 1};
    }
    UPDATELAYEREDWINDOWINFO info{sizeof(info), nullptr, &place, &size, surface_.get(), &source, 0, &blend, ULW_ALPHA,
                                 &dirty};
    ::UpdateLayeredWindowIndirect(overlay_.get(), &info);
    presented_ = drawn_;
    if (!::IsWindowVisible(overlay_.get())) ::ShowWindow(overlay_.get(), SW_SHOWNA);
}

void CPageTurn::HideOverlay() {
    if (overlay_ && ::IsWindowVisible(overlay_.get())) ::ShowWindow(overlay_.get(), SW_HIDE);
}
