// Small 32-bit surface and GDI+ drawing helpers used by the editor's drawing surface.
// Surface helper; to be folded into the library's surface functions.
#pragma once
#include <windows.h>
#include <objidl.h>  // PROPID, IStream: not in the lean Windows headers
#include <gdiplus.h>

namespace vtsurface {

// Starts GDI+ once for the process; the library's start-up takes this over.
void EnsureGdiplus();

// A 32-bit bottom-up DIB section of width x height whose bytes are all set to fill; null for sizes below 1.
HBITMAP TCreateARGBBitmap2(int width, int height, BITMAPINFO* info, void** bits, BYTE fill);

// A memory device context holding a new transparent surface filled with the colour; null for sizes
// below 1. The context owns its bitmap: free it with raii::SurfaceDc.
HDC TCreateColorHDC(HWND wnd, int width, int height, DWORD argb);

// Recolours an area in place: every pixel with alpha above 0 takes the colour premultiplied by its alpha.
void TColorMemHDC(HWND wnd, HDC dc, int x, int y, int width, int height, DWORD argb);

// Solid fill of (left, top) - (right, bottom) without anti-aliasing.
void TGdiPlusFillRectangle(HDC dc, DWORD argb, int left, int top, int right, int bottom);

// Draws the whole image scaled into (x, y, width, height); FALSE for a null or failed image.
BOOL TGdiPlusDrawImage(HDC dc, Gdiplus::Image* image, int x, int y, int width, int height);

// Draws the source part of the image (all of it when source is empty) into (x, y, width, height).
BOOL TGdiPlusDrawImageRect(Gdiplus::Image* image, HDC dc, int x, int y, int width, int height, RECT source);

}  // namespace vtsurface
