// The drop shadow: builds the blurred picture of the window and keeps the shadow window below it.
#include "TSubShadow.h"

#include <unordered_map>
#include <vector>

#include "ShadowImage.h"
#include "Surface.h"
#include "TSubHdc.h"
#include "VantleApi.h"

namespace {

std::unordered_map<HWND, TSubShadow*>& ShadowMap() {
    static auto* map = new std::unordered_map<HWND, TSubShadow*>;
    return *map;
}

const wchar_t kShadowClass[] = L"ShadowWnd";

bool AnyAlpha(HDC surface) {
    int w = 0, h = 0;
    ::GdiFlush();
    const BYTE* bits = SurfaceBits(surface, &w, &h);
    if (!bits) return false;
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        if (bits[i * 4 + 3]) return true;
    return false;
}

}  // namespace

TSubShadow* FindTSubShadow(HWND wnd) {
    auto it = ShadowMap().find(wnd);
    return it == ShadowMap().end() ? nullptr : it->second;
}

TSub* NewSubShadow() { return new TSubShadow; }

TSubShadow::TSubShadow() { typeId = SUB_SHADOW; }

TSubShadow::~TSubShadow() {
    DestroyShadowWindow();
    auto it = ShadowMap().find(hwnd);
    if (it != ShadowMap().end() && it->second == this) ShadowMap().erase(it);
}

void TSubShadow::DestroyShadowWindow() {
    if (shadowWnd && ::IsWindow(shadowWnd)) ::DestroyWindow(shadowWnd);
    shadowWnd = nullptr;
}

void TSubShadow::PlaceBelow(UINT extraFlags) {
    if (!shadowWnd) return;
    ::SetWindowPos(shadowWnd, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | extraFlags);
}

BOOL TSubShadow::OnAttach() {
    TSub::OnAttach();
    TRegisterClass(kShadowClass, nullptr, ::DefWindowProcW);
    RECT w = {};
    ::GetWindowRect(hwnd, &w);
    ::InflateRect(&w, radius, radius);
    shadowWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                  kShadowClass, kShadowClass, WS_POPUP, w.left, w.top, w.right - w.left,
                                  w.bottom - w.top, nullptr, nullptr, nullptr, nullptr);
    // A window attached while hidden (a tool bar made ahead of its first showing) gets its shadow shown
    // with it, not before: a shadow of nothing would lie over the windows beneath.
    PlaceBelow(SWP_NOREDRAW | (::IsWindowVisible(hwnd) ? SWP_SHOWWINDOW : 0));
    ShadowMap()[hwnd] = this;
    ::GetWindowRect(hwnd, &windowRect);
    return shadowWnd != nullptr;
}

HDC TSubShadow::BuildFromRegion(int width, int height, int r) {
    raii::Region region(::CreateRectRgn(0, 0, 0, 0));
    if (!region) return nullptr;
    if (::GetWindowRgn(hwnd, region.get()) == ERROR) {
        region.reset(::CreateRectRgn(0, 0, width, height));
        if (!region) return nullptr;
    }
    const int W = width + 2 * r, H = height + 2 * r;
    void* raw = nullptr;
    raii::SurfaceDc dc(CreateSurfaceDC(hwnd, W, H, &raw));
    if (!dc) return nullptr;
    auto* px = static_cast<BYTE*>(raw);
    // Premultiplied, so that blurring all four bytes keeps the picture premultiplied for any colour.
    const BYTE a = static_cast<BYTE>(shadowColour >> 24);
    const BYTE colour[4] = {Premultiply(static_cast<BYTE>(shadowColour), a),
                            Premultiply(static_cast<BYTE>(shadowColour >> 8), a),
                            Premultiply(static_cast<BYTE>(shadowColour >> 16), a), a};
    std::vector<bool> inside(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!::PtInRegion(region.get(), x - r, y - r)) continue;
            const size_t row = static_cast<size_t>(H - 1 - y) * W + x;  // bottom-up rows
            inside[row] = true;
            for (int c = 0; c < 4; ++c) px[row * 4 + c] = colour[c];
        }
    if (r > 0) {
        std::vector<BYTE> plane(static_cast<size_t>(W) * H);
        for (int c = 0; c < 4; ++c) {
            for (size_t i = 0; i < plane.size(); ++i) plane[i] = px[i * 4 + c];
            BlurAlphaPlane(plane.data(), r, r, H, W);
            for (size_t i = 0; i < plane.size(); ++i) px[i * 4 + c] = plane[i];
        }
    }
    for (size_t i = 0; i < inside.size(); ++i)
        if (inside[i]) px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = px[i * 4 + 3] = 0;
    return dc.release();
}

void TSubShadow::Build() {
    shadowDC_.reset();
    RECT w = {};
    ::GetWindowRect(hwnd, &w);
    const int width = w.right - w.left, height = w.bottom - w.top;
    if (width <= 0 || height <= 0) return;
    const int r = radius > 0 ? radius : 0;
    HDC picture = nullptr;
    {
        raii::SurfaceDc rendered(TCreateColorHDC(hwnd, width, height, 0));
        if (rendered) {
            TPaintHDC(hwnd, rendered.get(), RECT{}, 0);
            // A window that paints nothing into the surface (not composed by the library) casts the shadow
            // of its region instead.
            RECT place;
            if (AnyAlpha(rendered.get()) &&
                MakeShadowImage(width, height, hwnd, rendered.get(), 0, 0, r, &picture, &place, shadowColour)) {
                // Nothing of the shadow lies under the window's opaque pixels.
                TEraseUnderOpaque(hwnd, picture, width + 2 * r, height + 2 * r, rendered.get(),
                                  RECT{r, r, r + width, r + height});
            }
        }
    }
    if (!picture) picture = BuildFromRegion(width, height, r);
    shadowDC_.reset(picture);
    builtRadius_ = r;
    windowRect = w;
}

void TSubShadow::Present() {
    if (!shadowDC_ || !shadowWnd) return;
    int w = 0, h = 0;
    if (!SurfaceBits(shadowDC_.get(), &w, &h)) return;
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    // The picture's own margin, not a radius set after it was built.
    POINT pos = {r.left - builtRadius_, r.top - builtRadius_}, source = {0, 0};
    SIZE size = {w, h};
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(shadowWnd, nullptr, &pos, &size, shadowDC_.get(), &source, 0, &bf, ULW_ALPHA);
}

void TSubShadow::Refresh() {
    if (::IsWindowVisible(hwnd)) enabled = 1;
    if (!enabled) return;
    Build();
    if (::IsWindowVisible(hwnd)) {
        Present();
        PlaceBelow(SWP_SHOWWINDOW);
        // Re-asserts the window over its shadow; never takes the activation from another window.
        if (::GetForegroundWindow() == hwnd) ::SetForegroundWindow(hwnd);
    }
}

BOOL TSubShadow::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);  // the base's focus change runs other windows' code
    BOOL handled = TSub::PreFilter(msg, wParam, lParam, result);
    if (!alive()) return handled;
    if (msg == WM_MOVE && enabled) {
        Present();
    } else if (msg == WM_SIZE && enabled) {
        Build();
        if (::IsWindowVisible(hwnd)) Present();
    }
    return handled;
}

void TSubShadow::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive()) return;
    switch (msg) {
    case WM_CREATE:
    case WM_INITDIALOG: enabled = 1; break;
    case WM_SHOWWINDOW:
        if (enabled && wParam) {
            if (!shadowDC_) Build();
            if (shadowWnd) ::ShowWindow(shadowWnd, SW_SHOWNOACTIVATE);
            Present();
            PlaceBelow(0);
        } else if (shadowWnd) {
            ::ShowWindow(shadowWnd, SW_HIDE);
        }
        break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        if (enabled && shadowWnd && ::IsWindowVisible(shadowWnd)) PlaceBelow(SWP_NOREDRAW | SWP_SHOWWINDOW);
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos && (pos->flags & SWP_HIDEWINDOW)) {
            // Hidden through SetWindowPos, which sends no WM_SHOWWINDOW: the shadow goes with it.
            if (shadowWnd) ::ShowWindow(shadowWnd, SW_HIDE);
        } else if (enabled && shadowWnd && pos && (pos->flags & SWP_SHOWWINDOW)) {
            // Shown through SetWindowPos: the picture is put where the window is now, as on WM_SHOWWINDOW.
            if (!shadowDC_) Build();
            Present();
            PlaceBelow(SWP_NOREDRAW | SWP_SHOWWINDOW);
        } else if (enabled && shadowWnd && ::IsWindowVisible(shadowWnd)) {
            PlaceBelow(SWP_NOREDRAW | SWP_SHOWWINDOW);
        }
        break;
    }
    case WM_MOVING:
        if (enabled && ::IsWindowVisible(hwnd)) Present();
        break;
    case WM_CLOSE:
        // A window that survives its close (hidden instead) keeps its shadow for the next showing.
        if (shadowWnd && !::IsWindowVisible(hwnd)) ::ShowWindow(shadowWnd, SW_HIDE);
        break;
    default: break;
    }
}

void TSubShadow::OnNcDestroy() {
    DestroyShadowWindow();
    TSub::OnNcDestroy();
}

void TSubShadow::UpdateRect() {
    if (TGetRoot(hwnd) == hwnd) Refresh();
    ::GetWindowRect(hwnd, &windowRect);
}

void TSubShadowSetRadius(HWND wnd, int r) {
    if (TSubShadow* shadow = FindTSubShadow(wnd)) shadow->radius = r;
}
