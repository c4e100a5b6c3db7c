/*
 * Computes the page curl's frame, the corner being turned, the fold's areas and the flap's
 * opacity. SetFrame comes first: until it succeeds the overlay size is zero, and the snapping,
 * corner and fold methods return false. A drag starts in overlay coordinates, where the pressed
 * point is snapped to an edge and a corner is chosen. The fold methods take the same points in
 * page coordinates, and the landing point they give decides the opacity, which is kept in the
 * object together with the shade.
 */
#include "PageTurn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "GdiplusUtils.h"

namespace {

constexpr int kMaxPageSide = 16384;

// Fewer than three points give a valid path without a figure, so an area that lies wholly outside
// the overlay does not count as a failure.
std::unique_ptr<Gdiplus::GraphicsPath> ToGdiplusPath(const std::vector<PointD>& polygon) {
    auto path = std::make_unique<Gdiplus::GraphicsPath>();
    if (polygon.size() >= 3) {
        std::vector<Gdiplus::PointF> points;
        points.reserve(polygon.size());
        for (const PointD& p : polygon) points.emplace_back(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
        path->AddPolygon(points.data(), static_cast<INT>(points.size()));
    }
    return path;
}

bool Usable(const Gdiplus::GraphicsPath& path) { return path.GetLastStatus() == Gdiplus::Ok; }

}  // namespace

bool CPageTurn::SetFrame(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxPageSide || height > kMaxPageSide) return false;
    const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    // Leaves room for a point one diagonal away from the page's opposite edge. A 300 x 400 page
    // has a diagonal of 500 and a margin of 101, so the overlay is 600 x 602.
    const int margin = static_cast<int>(diagonal) - height + 1;
    // The page takes the right half of the overlay; the left half is for the mirrored page.
    pageLeft_ = width;
    pageTop_ = margin;
    pageRight_ = 2 * width;
    pageBottom_ = margin + height;
    overlaySize_ = SIZE{2 * width, height + 2 * margin};
    return true;
}

RECT CPageTurn::OverlayInPage() const {
    // For a 300 x 400 page this is (-300, -101) to (300, 501).
    return RECT{-pageLeft_, -pageTop_, overlaySize_.cx - pageLeft_, overlaySize_.cy - pageTop_};
}

bool CPageTurn::SnapToEdge(POINT point, POINT* snapped) const {
    if (overlaySize_.cx == 0) return false;
    // The snap lines lie just outside the two pages: for a 300 x 400 page x is -3 or 601, and y is
    // 100 or 502. A point beyond them is refused and *snapped stays untouched.
    const LONG left = 2 * pageLeft_ - pageRight_ - 3, right = pageRight_ + 1;
    const LONG top = pageTop_ - 1, bottom = pageBottom_ + 1;
    if (point.x < left || point.x > right || point.y < top || point.y > bottom) return false;
    const LONG toLeft = point.x - left, toRight = right - point.x, toTop = point.y - top, toBottom = bottom - point.y;
    *snapped = point;
    // Only one coordinate moves. With the same page, (590, 300) is 11 from the right line and 200
    // from the top one, so x becomes 601. A tie between side and top or bottom goes to top or
    // bottom.
    if (std::min(toLeft, toRight) < std::min(toTop, toBottom)) snapped->x = toLeft <= toRight ? left : right;
    else snapped->y = toTop <= toBottom ? top : bottom;
    return true;
}

bool CPageTurn::ChooseCorner(const std::optional<POINT>& start, POINT current, POINT* corner) const {
    if (overlaySize_.cx == 0 || !start || (start->x == current.x && start->y == current.y)) return false;
    // A start right of the page's left edge turns a corner of the page itself, any other start one
    // of the mirrored page.
    corner->x = start->x > pageLeft_ ? pageRight_ : 2 * pageLeft_ - pageRight_;
    // A purely horizontal move gives no direction, so the nearer of top and bottom decides, with
    // the exact middle going to the bottom.
    if (start->y < current.y) corner->y = pageTop_;  // the pointer moved down
    else if (start->y > current.y) corner->y = pageBottom_;
    else corner->y = std::abs(current.y - pageTop_) < std::abs(current.y - pageBottom_) ? pageTop_ : pageBottom_;
    return true;
}

// Uses the same distance limit as ComputeFold, so both work under the same restriction for equal
// arguments.
bool CPageTurn::FoldPoint(POINT corner, POINT start, POINT current, POINT* o, int foldMargin) const {
    const SIZE page = PageSize();
    return overlaySize_.cx != 0 && FindFoldPoint(page, corner, start, current, page.cx - foldMargin, o);
}

// Builds the geometry, cuts it to the overlay, and derives paths and shadow from the cut polygons.
// The result is collected in a local fold and moved out last, so a failure leaves the caller's
// fold as it was.
bool CPageTurn::ComputeFold(POINT corner, POINT start, POINT current, PageFold* fold, int foldMargin) const {
    const SIZE page = PageSize();
    FoldGeometry geometry;
    if (overlaySize_.cx == 0 || !EnsureGdiplus() ||
        !BuildFold(page, corner, start, current, page.cx - foldMargin, &geometry))
        return false;

    // Every outline is cut to the overlay: what lies beyond is never shown, and far-away
    // construction points would only cost time and size in the pictures filled from them.
    const RECT overlay = OverlayInPage();
    PageFold out;
    PageFold::Areas& areas = out.areas;
    areas.revealed = ClipOutline(geometry.revealed, overlay);
    areas.flat = ClipOutline(geometry.flat, overlay);
    areas.curl = ClipOutline(geometry.curl, overlay);
    areas.strip = ClipOutline(geometry.strip, overlay);
    areas.lifted = ClipOutline(geometry.lifted, overlay);
    areas.tip = ClipOutline(geometry.tip, overlay);
    out.revealed = ToGdiplusPath(areas.revealed);
    out.flat = ToGdiplusPath(areas.flat);
    out.curl = ToGdiplusPath(areas.curl);
    out.strip = ToGdiplusPath(areas.strip);
    // These two are needed only to build the shadow region, so their paths are not kept; their
    // polygons are.
    const auto lifted = ToGdiplusPath(areas.lifted), tip = ToGdiplusPath(areas.tip);
    for (const auto* path : {out.revealed.get(), out.flat.get(), out.curl.get(), out.strip.get(), lifted.get(), tip.get()})
        if (!Usable(*path)) return false;

    // The drop shadow: where tip, lifted part and curl meet, without what falls below the page
    // when the fold leaves through the bottom, within a page height above and below the page.
    out.shadow = std::make_unique<Gdiplus::Region>(tip.get());
    // The cuts are excluded only after the overlap of all three areas is formed, and the same
    // steps are recorded as polygons in areas for drawing.
    out.shadow->Intersect(lifted.get());
    out.shadow->Intersect(out.curl.get());
    for (const Outline& cut : geometry.shadowCuts) {
        areas.shadowCuts.push_back(ClipOutline(cut, overlay));
        const auto cutPath = ToGdiplusPath(areas.shadowCuts.back());
        if (!Usable(*cutPath)) return false;
        out.shadow->Exclude(cutPath.get());
    }
    // The overlay is usually the tighter bound. On a wide page, such as 1000 x 100 with a margin
    // of 905, the page height is: the shadow is kept from -100 to 200.
    const LONG top = std::max(-page.cy, overlay.top), bottom = std::min(2 * page.cy, overlay.bottom);
    const Gdiplus::Rect limit(-page.cx, top, 2 * page.cx, bottom - top);
    areas.shadowLimit = RECT{-page.cx, top, page.cx, bottom};
    out.shadow->Intersect(limit);
    // A GDI+ object remembers a failure until its status is read, so this one check covers all the
    // region steps above.
    if (out.shadow->GetLastStatus() != Gdiplus::Ok) return false;

    out.o = geometry.o;
    out.m = geometry.m;
    out.z = geometry.z;
    out.t = geometry.t;
    out.horizontal = geometry.horizontal;
    out.leavesBottom = geometry.leavesBottom;
    out.foldWidth = geometry.foldWidth;
    *fold = std::move(out);
    return true;
}

BYTE CPageTurn::FlapOpacity(POINT o, POINT corner, int foldWidth) {
    // In fifths of a pixel, so that 1.2 and 1.6 fold widths compare exactly.
    const long long travel = 5 * std::llabs(static_cast<long long>(o.x) - corner.x);
    // A negative width counts as zero; then any horizontal travel makes the flap fully
    // transparent.
    const long long width = std::max(0, foldWidth);
    if (travel <= 6 * width) {
        opacity_ = 255;
        shade_ = 88;
    } else if (travel <= 8 * width) {  // then width > 0
        // For a fold width of 50 the fall runs from 60 to 80 pixels of travel. At 70 pixels travel
        // is 350, giving (400 - 350) * 255 / 100 = 127 and a shade of 21.
        opacity_ = static_cast<BYTE>((8 * width - travel) * 255 / (2 * width));
        shade_ = static_cast<BYTE>(opacity_ / 6);
    } else {
        opacity_ = 0;
        shade_ = 0;
    }
    return opacity_;
}
