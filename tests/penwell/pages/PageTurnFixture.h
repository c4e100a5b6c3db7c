// A page turn on a 400 x 300 page and the road from a press and a pointer to a fold, as a frame takes it.
#pragma once
#include <windows.h>

#include "GdiplusUtils.h"
#include "PageTurn.h"

constexpr int kPageW = 400, kPageH = 300;

struct Page400 : CPageTurn {
    Page400() { SetFrame(kPageW, kPageH); }
};

// Snaps the press, chooses the corner and computes the fold, all from overlay points; the corner
// (page coordinates) goes to *corner. False when any step refuses.
inline bool FoldFromOverlay(const CPageTurn& turn, POINT press, POINT current, PageFold* fold, POINT* corner) {
    POINT start{}, turned{};
    if (!turn.SnapToEdge(press, &start) || !turn.ChooseCorner(start, current, &turned)) return false;
    *corner = turn.ToPage(turned);
    return turn.ComputeFold(*corner, turn.ToPage(start), turn.ToPage(current), fold);
}

// The same from page points.
inline bool FoldFromPage(const CPageTurn& turn, POINT press, POINT current, PageFold* fold, POINT* corner) {
    return FoldFromOverlay(turn, turn.ToOverlay(press), turn.ToOverlay(current), fold, corner);
}

inline bool Covers(const Gdiplus::GraphicsPath& path, int x, int y) {
    return path.IsVisible(static_cast<Gdiplus::REAL>(x) + 0.5f, static_cast<Gdiplus::REAL>(y) + 0.5f) != FALSE;
}

inline bool Covers(const Gdiplus::Region& region, int x, int y) {
    return region.IsVisible(Gdiplus::PointF(static_cast<Gdiplus::REAL>(x) + 0.5f, static_cast<Gdiplus::REAL>(y) + 0.5f)) !=
           FALSE;
}

// Bounds of a region (GDI+ measures a region against a device: a 1 x 1 bitmap's).
inline Gdiplus::RectF RegionBounds(const Gdiplus::Region& region) {
    EnsureGdiplus();
    Gdiplus::Bitmap pixel(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&pixel);
    Gdiplus::RectF bounds;
    if (region.GetBounds(&bounds, &graphics) != Gdiplus::Ok) return Gdiplus::RectF(0, 0, -1, -1);
    return bounds;
}
