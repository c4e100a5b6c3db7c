// Shared pieces of the list view tests: a hidden parent, picture reads, posted-message counts, GDI checks.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <set>
#include <vector>

#include "CViewHdc.h"
#include "Pixels.h"
#include "Raii.h"
#include "VantleApi.h"

namespace viewtest {

// A hidden top-level window that receives the views' notifications.
inline raii::Window MakeParent(int w = 400, int h = 400) {
    return raii::Window(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, w, h, nullptr,
                                          nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

// The view as the compositor sees it: its answer to TM_PAINTTODC over the client area.
inline std::vector<uint32_t> Render(CViewHdc& view) {
    RECT c;
    ::GetClientRect(view.Handle(), &c);
    VantleDc target(TCreateColorHDC(nullptr, c.right, c.bottom, 0));
    TPaintRequest request = {c, target.get(), 0, 0};
    EXPECT_EQ(TPAINT_CLIENT, ::SendMessageW(view.Handle(), TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request)));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < c.bottom; ++y)
        for (int x = 0; x < c.right; ++x) pixels.push_back(PixelAt(target.get(), x, y));
    return pixels;
}

// Posted messages `msg` waiting for `wnd`, removed; the last one's lParam to *lParam.
inline int TakePosted(HWND wnd, UINT msg, LPARAM* lParam = nullptr, WPARAM* wParam = nullptr) {
    int n = 0;
    MSG m;
    while (::PeekMessageW(&m, wnd, msg, msg, PM_REMOVE)) {
        ++n;
        if (lParam) *lParam = m.lParam;
        if (wParam) *wParam = m.wParam;
    }
    return n;
}

inline DWORD GdiObjects() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); }

// Device contexts handed out by a view's drawing: every one of them must be gone once the drawing is done.
struct HandedOut {
    std::set<HDC> dcs;
    void Add(HDC dc) {
        if (dc) dcs.insert(dc);
    }
    int Live(HDC except = nullptr) const {
        int n = 0;
        for (HDC dc : dcs)
            if (dc != except && ::GetObjectType(dc) != 0) ++n;
        return n;
    }
};

inline LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace viewtest

namespace viewtest {

// 0xAARRGGBB premultiplied, as the surfaces hold it.
inline uint32_t Premultiplied(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xFF) << 16) | (ch((argb >> 8) & 0xFF) << 8) | ch(argb & 0xFF);
}

// Every channel within `tolerance`.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

}  // namespace viewtest
