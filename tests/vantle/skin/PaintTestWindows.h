// Test windows that answer the compositor's paint request with a solid colour, and surface pixel access.
#pragma once
#include <windows.h>

#include <unordered_map>

#include "TestWindowClass.h"
#include "PaintHooks.h"
#include "Surface.h"
#include "VantleApi.h"
#include "WindowUtils.h"
#include "VantleApi.h"

namespace painttest {

// Make creates a window and stores its colour and answer in a map keyed by window handle. When
// TM_PAINTTODC arrives, Proc looks the window up there, counts the request and blends the colour
// into the caller's surface through FillOver. Tests can read the count from the same map and the
// result through Pixel.
struct Config {
    DWORD argb = 0;                  // colour painted over the client area (0: nothing)
    LRESULT answer = TPAINT_CLIENT;  // answer to TM_PAINTTODC
    int calls = 0;                   // TM_PAINTTODC received
};

inline std::unordered_map<HWND, Config>& Configs() {
    static std::unordered_map<HWND, Config> map;
    return map;
}

// Premultiplied 0xAARRGGBB.
inline DWORD Premultiply(DWORD argb) {
    DWORD a = argb >> 24;
    // Adding 127 before the division rounds to nearest: 0x80FF0000 has alpha 128, so red becomes
    // (255 * 128 + 127) / 255 = 128 and the result is 0x80800000.
    auto ch = [a](DWORD c) { return (c * a + 127) / 255; };
    return (a << 24) | (ch((argb >> 16) & 0xFF) << 16) | (ch((argb >> 8) & 0xFF) << 8) | ch(argb & 0xFF);
}

inline DWORD* PixelAt(HDC surface, int x, int y) {
    SIZE size = {};
    auto* bits = reinterpret_cast<DWORD*>(SurfaceBits(surface, &size));
    if (!bits || x < 0 || y < 0 || x >= size.cx || y >= size.cy) return nullptr;
    // In a surface 40 rows high, y = 0 is the last row in memory, row 39.
    return bits + static_cast<size_t>(size.cy - 1 - y) * size.cx + x;  // bottom-up rows
}

inline DWORD Pixel(HDC surface, int x, int y) {
    DWORD* p = PixelAt(surface, x, y);
    // The marker can't be a valid premultiplied colour, as its blue 0xEF is above its alpha 0xDE.
    return p ? *p : 0xDEADBEEF;
}

// Paints the premultiplied colour over (source-over) the part of rect (area coordinates) on the surface.
inline void FillOver(HDC surface, RECT rect, DWORD argb) {
    // Half red 0x80800000 over opaque blue 0xFF0000FF has inv = 127 and gives 0xFF80007F. Parts of
    // the rectangle outside the surface are skipped pixel by pixel.
    DWORD src = Premultiply(argb), inv = 255 - (src >> 24);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            DWORD* p = PixelAt(surface, x, y);
            if (!p) continue;
            DWORD d = *p, out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                DWORD s = (src >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                out |= ((s + (dc * inv + 127) / 255) & 0xFF) << shift;
            }
            *p = out;
        }
}

inline LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TM_PAINTTODC && lParam) {
        // A window without an entry gets a default one here, which paints nothing and answers
        // TPAINT_CLIENT.
        Config& c = Configs()[wnd];
        ++c.calls;
        auto* request = reinterpret_cast<TPaintRequest*>(lParam);
        RECT client, met;
        ::GetClientRect(wnd, &client);
        // The area is in client coordinates and its corner is the surface's origin: with an area
        // starting at (10, 20), client point (10, 20) is painted at (0, 0).
        if (c.argb && ::IntersectRect(&met, &client, &request->area)) {
            ::OffsetRect(&met, -request->area.left, -request->area.top);
            FillOver(request->hdc, met, c.argb);
        }
        return c.answer;
    }
    // Windows can reuse a handle, so a stale entry would pass its colour and count to a later
    // window.
    if (msg == WM_NCDESTROY) Configs().erase(wnd);
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

inline const wchar_t* ClassName() {
    return RegisterTestClass(L"PaintTestWnd", Proc);
}

inline HWND Make(HWND parent, RECT r, DWORD argb, DWORD style = WS_VISIBLE, DWORD exStyle = 0,
                 LRESULT answer = TPAINT_CLIENT) {
    DWORD s = style | (parent ? WS_CHILD : WS_POPUP);
    HWND w = ::CreateWindowExW(exStyle, ClassName(), L"", s, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The entry is filled after creation, so a request sent during CreateWindowExW still sees the
    // defaults.
    Config& c = Configs()[w];
    c.argb = argb;
    c.answer = answer;
    return w;
}

}  // namespace painttest
