// A skinned test dialog for the control skins: a layered top-level host holding a white "#32770" child,
// controls made in the auto-skinned test module, and rendering through the compositor into a surface.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "PaintTestWindows.h"
#include "Pixels.h"
#include "Raii.h"
#include "TDrawManager.h"
#include "TSub.h"
#include "TSubHdc.h"
#include "VantleApi.h"

namespace controltest {

// Runs the thread's messages until none is left.
inline void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

class ControlTest : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
        ::InitCommonControlsEx(&icc);
        ASSERT_TRUE(TSubApp(nullptr));
        host_.reset(::CreateWindowExW(WS_EX_LAYERED, painttest::ClassName(), L"host", WS_POPUP, 0, 0, 520,
                                      400, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host_);
        // Shown without activation: unmapping an active window costs seconds here.
        ::ShowWindow(host_.get(), SW_SHOWNOACTIVATE);
        TSubWndAddType(host_.get(), SUB_HDC);
        dialog_.reset(::CreateWindowExW(0, L"#32770", L"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 380, host_.get(), nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(dialog_);
        TCtrlBkColor(dialog_.get(), 0xFFFFFFFF, 101);
    }
    void TearDown() override {
        dialog_.reset();
        host_.reset();
        ExitSubclassing();
    }
    // A child control of the dialog, skinned at creation.
    HWND Control(const wchar_t* cls, const wchar_t* text, DWORD style, RECT r, DWORD exStyle = 0, int id = 0) {
        return ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, dialog_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
    }
    // The same made in a module that is not skinned automatically.
    HWND Unskinned(const wchar_t* cls, const wchar_t* text, DWORD style, RECT r, DWORD exStyle = 0) {
        return ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, dialog_.get(), nullptr, ::GetModuleHandleW(L"comctl32.dll"),
                                 nullptr);
    }
    raii::Window host_;
    raii::Window dialog_;
};

// Renders the window's tree over its whole window rectangle; pixel (0, 0) is the window's top-left corner.
inline raii::SurfaceDc Render(HWND wnd) {
    const RECT w = WindowRectInClient(wnd);
    raii::SurfaceDc surface(CreateSurfaceDC(nullptr, w.right - w.left, w.bottom - w.top));
    TPaintHDC(wnd, surface.get(), RECT{}, 0);
    return surface;
}

// The client rectangle in the coordinates of a Render surface.
inline RECT ClientInRender(HWND wnd) {
    const RECT w = WindowRectInClient(wnd);
    RECT c;
    ::GetClientRect(wnd, &c);
    ::OffsetRect(&c, -w.left, -w.top);
    return c;
}

// Number of pixels in rect (surface coordinates; empty: the whole surface) for which the test holds.
inline int Count(HDC surface, RECT rect, const std::function<bool(uint32_t)>& test) {
    if (::IsRectEmpty(&rect)) {
        int w = 0, h = 0;
        SurfaceBits(surface, &w, &h);
        rect = {0, 0, w, h};
    }
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) n += test(PixelAt(surface, x, y)) ? 1 : 0;
    return n;
}

inline std::function<bool(uint32_t)> Is(uint32_t premultiplied) {
    return [premultiplied](uint32_t p) { return p == premultiplied; };
}
inline bool Painted(uint32_t p) { return Alpha(p) != 0; }
// Text pixels: glyphs may be smoothed, so ink is any clearly dark pixel and white any clearly white one.
inline bool InkLike(uint32_t p) { return Alpha(p) > 0x60 && Red(p) < 0x40 && Green(p) < 0x40 && Blue(p) < 0x40; }
inline bool WhiteLike(uint32_t p) { return Alpha(p) == 0xFF && Red(p) > 0xC0 && Green(p) > 0xE8 && Blue(p) > 0xE8; }

}  // namespace controltest

#include "SurfacePng.h"

namespace controltest {

// Writes a surface as a PNG file (for looking at a failing picture).
using surfacepng::SavePng;

}  // namespace controltest
