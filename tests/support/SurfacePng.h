// Writes a 32-bit premultiplied surface as a PNG file, for pictures that tests save to be looked at.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "GdiplusUtils.h"
#include "Surface.h"

namespace surfacepng {

inline bool SavePng(HDC surface, const std::wstring& path) {
    int w = 0, h = 0;
    BYTE* bits = SurfaceBits(surface, &w, &h);
    CLSID png;
    if (!bits || !EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    // Bottom-up rows: read them with a negative stride from the last row.
    Gdiplus::Bitmap flipped(w, h, -w * 4, PixelFormat32bppPARGB, bits + static_cast<size_t>(h - 1) * w * 4);
    return flipped.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace surfacepng
