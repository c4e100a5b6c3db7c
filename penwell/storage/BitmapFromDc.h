// A GDI+ bitmap with straight alpha copied from an area of a premultiplied 32-bit device context.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// A new 32-bit ARGB bitmap (owned by the caller) of the area (0, 0, width, height) of `source`;
// a failed lock or unlock is kept as the bitmap's status. Null when a size is below 1.
Gdiplus::Bitmap* CreateBitmapFromDC(HWND wnd, HDC source, int width, int height);
