// Pictures of the screen and of surfaces in tests: a screen area copied into a 32-bit surface, a surface saved
// as PNG, the screen compared with what the compositor made, and screenshots written on request.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <string>

#include "GdiplusUtils.h"
#include "MessagePump.h"
#include "Pixels.h"
#include "Raii.h"
#include "Surface.h"
#include "SurfacePng.h"
#include "VantleApi.h"

// The pixels that the screen shows in `area` (screen coordinates), opaque, in a new surface.
inline raii::SurfaceDc CaptureScreen(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    raii::SurfaceDc picture(CreateSurfaceDC(nullptr, w, h));
    raii::WindowDc screen(nullptr);
    if (!picture || !screen) return raii::SurfaceDc();
    ::BitBlt(picture.get(), 0, 0, w, h, screen.get(), area.left, area.top, SRCCOPY);
    int pw = 0, ph = 0;
    BYTE* bits = SurfaceBits(picture.get(), &pw, &ph);
    for (size_t i = 0; bits && i < static_cast<size_t>(pw) * ph; ++i) bits[i * 4 + 3] = 0xFF;
    return picture;
}

// Writes a surface as a PNG file.
inline bool SaveSurfacePng(HDC surface, const std::wstring& path) { return surfacepng::SavePng(surface, path); }

// Handles the messages of the thread for about `ms` milliseconds.
inline void PumpFor(DWORD ms) { Pump(ms); }

// The window's whole tree as the compositor renders it; point (0, 0) is the window's top-left corner.
inline raii::SurfaceDc ComposedPicture(HWND wnd) {
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    raii::SurfaceDc picture(CreateSurfaceDC(nullptr, rc.right - rc.left, rc.bottom - rc.top));
    if (picture) TPaintHDC(wnd, picture.get(), RECT{0, 0, 0, 0}, 0);
    return picture;
}

// Where a window (frame included, or its client area only) lies in a picture of `top`'s whole window.
inline RECT InWindowPicture(HWND top, HWND wnd, bool clientOnly) {
    RECT origin = {}, r = {};
    ::GetWindowRect(top, &origin);
    if (clientOnly) {
        ::GetClientRect(wnd, &r);
        ::MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else {
        ::GetWindowRect(wnd, &r);
    }
    ::OffsetRect(&r, -origin.left, -origin.top);
    return r;
}

// The colours agree within 8 in each channel (the screen has no alpha).
inline bool NearColour(uint32_t a, uint32_t b) {
    auto close = [](uint32_t x, uint32_t y) { return (x > y ? x - y : y - x) <= 8; };
    return close(Red(a), Red(b)) && close(Green(a), Green(b)) && close(Blue(a), Blue(b));
}

// Pixels of `area` whose opaque composed colour the screen picture does not show; *opaque (when given) counts
// the opaque composed pixels compared.
inline int ScreenMismatches(HDC composed, HDC screen, const RECT& area, int* opaque = nullptr) {
    int differ = 0, compared = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t made = PixelAt(composed, x, y);
            if (Alpha(made) != 0xFF) continue;
            ++compared;
            if (!NearColour(made, PixelAt(screen, x, y))) ++differ;
        }
    if (opaque) *opaque = compared;
    return differ;
}

// With PENWELL_SHOT_DIR set (a folder, as the program sees it), writes the screen's `area` there as `name`;
// ./penwell.sh shots runs the screenshot tests that way.
inline void SaveScreenshotIfAsked(const RECT& area, const wchar_t* name) {
    const wchar_t* dir = _wgetenv(L"PENWELL_SHOT_DIR");
    if (!dir || !*dir) return;
    std::wstring path = dir;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    raii::SurfaceDc shot = CaptureScreen(area);
    if (shot) SaveSurfacePng(shot.get(), path + name);
}
