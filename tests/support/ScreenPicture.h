// Pictures of the screen and of surfaces in tests: a screen area copied into a 32-bit surface, a surface saved as PNG.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "GdiplusUtils.h"
#include "Raii.h"
#include "Surface.h"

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
inline bool SaveSurfacePng(HDC surface, const std::wstring& path) {
    int w = 0, h = 0;
    BYTE* bits = SurfaceBits(surface, &w, &h);
    CLSID png;
    if (!bits || !EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    // Bottom-up rows: read them with a negative stride from the last row.
    Gdiplus::Bitmap flipped(w, h, -w * 4, PixelFormat32bppPARGB, bits + static_cast<size_t>(h - 1) * w * 4);
    return flipped.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}
