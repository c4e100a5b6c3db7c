// GDI+ shape exports: rectangles, ellipses and lines on a device context.
#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>

#include "GdiplusUtils.h"
#include "VantleApi.h"

using namespace Gdiplus;

// Draws on a device context the caller owns, through a GDI+ Graphics that lives only for the call,
// and returns the GDI+ status as an int. Edges come in as left, top, right and bottom and are
// turned into sizes here. Smoothing is off for rectangles, on for ellipses and chosen by slope for
// lines.
int TGdiPlusFillRectangle(HDC dc, DWORD argb, int left, int top, int right, int bottom) {
    if (!EnsureGdiplus()) return GdiplusNotInitialized;
    Graphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeNone);
    SolidBrush brush{Color(argb)};
    return graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
}

int TGdiplusFillEllipse(HDC dc, DWORD argb, int left, int top, int right, int bottom) {
    if (!EnsureGdiplus()) return GdiplusNotInitialized;
    Graphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush brush{Color(argb)};
    // An antialiased shape reaches its far edge, so one pixel is taken off: a box from 0 to 15
    // gives an ellipse from 0 to 14.
    return graphics.FillEllipse(&brush, left, top, right - left - 1, bottom - top - 1);
}

int TGdiPlusDrawEllipse(HDC dc, DWORD argb, int penWidth, int left, int top, int right, int bottom) {
    if (!EnsureGdiplus()) return GdiplusNotInitialized;
    Graphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen pen(Color(argb), static_cast<REAL>(penWidth));
    // Nothing is taken off here, so callers that want the outline inside w by h pass w - 1 and h -
    // 1.
    return graphics.DrawEllipse(&pen, left, top, right - left, bottom - top);
}

int TGdiPlusDrawLine(HDC dc, DWORD argb, int x1, int y1, int x2, int y2, int width) {
    if (!EnsureGdiplus()) return GdiplusNotInitialized;
    Graphics graphics(dc);
    // Horizontal, vertical and 45-degree lines stay crisp.
    const bool slanted = x1 != x2 && y1 != y2 && std::abs(x1 - x2) != std::abs(y1 - y2);
    // From (2, 6) to (5, 10) the deltas are 3 and 4, so the line is smoothed.
    graphics.SetSmoothingMode(slanted ? SmoothingModeAntiAlias : SmoothingModeNone);
    Pen pen(Color(argb), static_cast<REAL>(width));
    return graphics.DrawLine(&pen, x1, y1, x2, y2);
}

int TGdiPlusDrawRectange(HDC dc, DWORD argb, int width, int left, int top, int right, int bottom, RECT clip) {
    if (!EnsureGdiplus()) return GdiplusNotInitialized;
    // An empty clip means the whole frame is stroked by one pen.
    if (::IsRectEmpty(&clip)) {
        Graphics graphics(dc);
        graphics.SetSmoothingMode(SmoothingModeNone);
        Pen pen(Color(argb), static_cast<REAL>(width));
        // The pen straddles its path: with width 2 on 0 to 13 the path runs from 1 to 12 and the
        // stroke stays inside.
        return graphics.DrawRectangle(&pen, left + width / 2, top + width / 2, right - left - width,
                                      bottom - top - width);
    }
    const RECT strips[4] = {{left, top, left + width, bottom},
                            {left, top, right, top + width},
                            {right - width, top, right, bottom},
                            {left, bottom - width, right, bottom}};
    for (const RECT& strip : strips) {
        RECT part;
        // Each strip is cut on its own, so no line appears along the clip's edge.
        if (::IntersectRect(&part, &strip, &clip))
            TGdiPlusFillRectangle(dc, argb, part.left, part.top, part.right, part.bottom);
    }
    return Ok;
}
