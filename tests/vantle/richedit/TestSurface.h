// A transparent 32-bit memory surface for drawing tests, with pixel access.
#pragma once
#include <windows.h>

#include <algorithm>

#include "Raii.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "VantleApi.h"

class TestSurface {
public:
    TestSurface(int width, int height) : width_(width), height_(height) {
        EnsureGdiplus();
        dc_.reset(TCreateColorHDC(nullptr, width, height, 0));
    }
    HDC dc() const { return dc_.get(); }
    // Premultiplied 0xAARRGGBB at (x, y), y from the top.
    DWORD At(int x, int y) const {
        ::GdiFlush();
        DIBSECTION ds = {};
        ::GetObjectW(::GetCurrentObject(dc_.get(), OBJ_BITMAP), sizeof(ds), &ds);
        const DWORD* bits = static_cast<const DWORD*>(ds.dsBm.bmBits);
        return bits[static_cast<size_t>(height_ - 1 - y) * width_ + x];
    }
    // Pixels with alpha above 0 inside the rectangle.
    int Inked(const RECT& r) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(height_, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(width_, r.right); ++x)
                if (At(x, y) >> 24) ++n;
        return n;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    raii::SurfaceDc dc_;
};
