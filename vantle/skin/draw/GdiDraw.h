// Image placement and part drawing used inside the library (not exported).
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

// The source's shape fitted into the box: full width (source at least as wide as high) or
// full height, centred in the other direction.
RECT TFitRectKeepAspect(RECT box, RECT source);

// Draws the source part of the image (the whole image when it is empty) anti-aliased into
// (x, y, width, height).
BOOL TGdiPlusDrawImageRect(Gdiplus::Image* image, HDC dc, int x, int y, int width, int height, RECT source);
