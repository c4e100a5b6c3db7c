// 32-bit premultiplied-alpha surfaces in memory device contexts, as every picture of the system uses.
#pragma once
#include <windows.h>

// A bottom-up 32-bit DIB section of width x height whose every pixel byte is `fill`; the
// header goes to *info and the pixel pointer to *bits (either may be null). NULL when a
// size is below 1.
HBITMAP CreateArgbBitmap(int width, int height, BITMAPINFO* info, void** bits, BYTE fill);

// A memory device context compatible with the window's (the screen's for null) holding a new
// surface of that size with every byte `fill`. The device context owns the surface: free it
// with DeleteSurfaceDC (or raii::SurfaceDc), which deletes the device context and its bitmap.
HDC CreateSurfaceDC(HWND wnd, int width, int height, void** bits = nullptr, BYTE fill = 0);
void DeleteSurfaceDC(HDC dc);

// Pixel pointer and size of the DIB section selected into a device context; null when the
// device context holds no DIB section.
BYTE* SurfaceBits(HDC dc, int* width = nullptr, int* height = nullptr);

// c x a / 255 rounded to nearest, from a 256 x 256 table built on first use.
BYTE Premultiply(BYTE c, BYTE a);

// The same with the size as a SIZE.
inline BYTE* SurfaceBits(HDC dc, SIZE* size) {
    int w = 0, h = 0;
    BYTE* bits = SurfaceBits(dc, &w, &h);
    if (size && bits) *size = {w, h};
    return bits;
}
