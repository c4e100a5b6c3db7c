// Surface exports: creating, clearing, recolouring and blending 32-bit premultiplied surfaces.
#include <objidl.h>
#include <gdiplus.h>

#include "GdiplusUtils.h"
#include "Raii.h"
#include "Surface.h"
#include "VantleApi.h"

// Hands out 32-bit surfaces and changes their pixels. A DC from TCreateColorHDC belongs to the
// caller, with TDeleteMemHDC as its counterpart. Clearing and recolouring prepare a scratch
// surface and copy it over, while both blends end in AlphaBlend.
HBITMAP TCreateARGBBitmap2(int width, int height, BITMAPINFO* info, void** bits, BYTE fill) {
    return CreateArgbBitmap(width, height, info, bits, fill);
}

HDC TCreateColorHDC(HWND wnd, int width, int height, DWORD argb) {
    HDC dc = CreateSurfaceDC(wnd, width, height);
    // With argb 0, or without GDI+, the surface is returned unfilled.
    if (dc && argb != 0 && EnsureGdiplus()) {
        Gdiplus::Graphics graphics(dc);
        Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
        graphics.FillRectangle(&brush, 0, 0, width, height);
    }
    return dc;
}

void TDeleteMemHDC(HDC dc) { DeleteSurfaceDC(dc); }

void TZeroMemHDC(HDC dc, int x, int y, int width, int height) {
    raii::SurfaceDc clear(CreateSurfaceDC(nullptr, width, height));
    // SRCCOPY replaces alpha too; blending a transparent source would change nothing.
    if (clear) ::BitBlt(dc, x, y, width, height, clear.get(), 0, 0, SRCCOPY);
}

void TColorMemHDC(HWND wnd, HDC dc, int x, int y, int width, int height, DWORD argb) {
    void* bits = nullptr;
    raii::SurfaceDc scratch(CreateSurfaceDC(wnd, width, height, &bits));
    if (!scratch) return;
    ::BitBlt(scratch.get(), 0, 0, width, height, dc, x, y, SRCCOPY);
    ::GdiFlush();
    const BYTE r = static_cast<BYTE>(argb >> 16), g = static_cast<BYTE>(argb >> 8), b = static_cast<BYTE>(argb);
    // GDI may batch the copy, so it is flushed before the bits are read directly.
    BYTE* p = static_cast<BYTE*>(bits);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, p += 4) {
        const BYTE a = p[3];
        // Fully transparent pixels have to stay zero in premultiplied form.
        if (!a) continue;
        // Bytes lie in the order blue, green, red, alpha. The pixel keeps its own alpha; that of
        // argb is not used.
        p[0] = Premultiply(b, a);
        p[1] = Premultiply(g, a);
        p[2] = Premultiply(r, a);
    }
    ::BitBlt(dc, x, y, width, height, scratch.get(), 0, 0, SRCCOPY);
}

int TAlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs, BYTE alpha) {
    // The constant alpha multiplies the per-pixel one, so 255 leaves the source as it is.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    ::AlphaBlend(dst, x, y, width, height, src, xs, ys, ws, hs, blend);
    return 1;
}

int TAlphaBlend2(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, BYTE alpha) {
    return TAlphaBlend(dst, x, y, width, height, src, xs, ys, width, height, alpha);
}
