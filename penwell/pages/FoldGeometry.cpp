#include "FoldGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The turn is computed with the corner at the page's top-left (0, 0): a corner on the right
// edge is mirrored horizontally, one on the bottom edge vertically, and a corner of the mirrored
// page (left of the page) is moved onto the page by its width.
class CornerFrame {
public:
    CornerFrame(SIZE page, POINT corner)
        : page_(page), flipX_(corner.x == page.cx), shifted_(corner.x == -page.cx), flipY_(corner.y == page.cy) {}

    POINT In(POINT p) const {
        return POINT{flipX_ ? page_.cx - p.x : shifted_ ? p.x + page_.cx : p.x, flipY_ ? page_.cy - p.y : p.y};
    }
    POINT Out(POINT p) const {
        return POINT{flipX_ ? page_.cx - p.x : shifted_ ? p.x - page_.cx : p.x, flipY_ ? page_.cy - p.y : p.y};
    }
    void Out(Outline* path) const {
        const RECT page{0, 0, page_.cx, page_.cy};
        if (flipX_) FlipPathHorizontal(path, page);
        if (shifted_) ShiftPath(path, -page_.cx, 0);
        if (flipY_) FlipPathVertical(path, page);
    }

private:
    SIZE page_;
    bool flipX_, shifted_, flipY_;
};

// A drag that is neither horizontal nor vertical, in the corner's frame.
struct Slant {
    double sin = 0, cos = 0;  // of the drag's angle: both above 0
    double n = 0;             // distance of O from the corner
    double f = 0;             // the curled fold lies f n from the corner
};

// The fold line of a horizontal drag, at most foldWidth from the corner.
int HorizontalFold(POINT s, POINT p, int foldWidth) {
    const int m = static_cast<int>((static_cast<long long>(s.x) + p.x) / 2);
    return m > foldWidth ? foldWidth : m;
}

bool SlantOf(POINT s, POINT p, int foldWidth, Slant* out) {
    const double dx = std::fabs(static_cast<double>(p.x) - s.x), dy = std::fabs(static_cast<double>(p.y) - s.y);
    if (dx == 0 || dy == 0) return false;
    const double length = std::hypot(dx, dy);
    Slant k;
    k.sin = dy / length;
    k.cos = dx / length;
    k.n = s.x != 0 ? length + 2.0 * s.x * k.cos : length + 2.0 * s.y * k.sin;
    k.f = 0.5 + 0.25 * k.sin;
    if (k.n * k.f / k.cos > foldWidth) k.n = foldWidth * k.cos / k.f;
    if (!std::isfinite(k.n)) return false;
    *out = k;
    return true;
}

// Fold point in the corner's frame; *slant is set for a slanted drag, *horizontal tells which.
bool CanonicalFoldPoint(POINT s, POINT p, int foldWidth, POINT* o, Slant* slant, bool* horizontal) {
    if (s.x == p.x && s.y == p.y) return false;
    *horizontal = s.y == p.y;
    if (*horizontal) {
        const int m = HorizontalFold(s, p, foldWidth);
        return TruncateToPoint(2.0 * m, 0, o);
    }
    return SlantOf(s, p, foldWidth, slant) && TruncateToPoint(slant->n * slant->cos, slant->n * slant->sin, o);
}

void BuildHorizontalFold(SIZE page, POINT s, POINT p, int foldWidth, FoldGeometry* fold) {
    const LONG h = page.cy, m = HorizontalFold(s, p, foldWidth), g = 2 * m;
    fold->revealed.AddRectangle(0, 0, m, h);
    fold->lifted.AddRectangle(0, 0, g, h);
    fold->curl.AddRectangle(m, 0, g, h);
    fold->tip.AddRectangle(m, 0, g, h);
    // Carried past the far edge, the flap leaves nothing of the page flat.
    if (g < page.cx) fold->flat.AddRectangle(g, 0, page.cx, h);
    fold->o = {g, 0};
    fold->m = {m, 0};
    fold->z = {m, 0};
    fold->t = {g, h};
    fold->horizontal = true;
}

// The incentre of a triangle (vertices weighted by the lengths of the opposite sides); the
// point `fallback` when the triangle has no perimeter.
bool Incentre(POINT a, POINT b, POINT c, POINT fallback, double* x, double* y) {
    const double la = PointDistance(b, c), lb = PointDistance(a, c), lc = PointDistance(a, b);
    const double perimeter = la + lb + lc;
    if (!(perimeter > 1e-9)) {
        *x = fallback.x;
        *y = fallback.y;
        return true;
    }
    *x = (la * a.x + lb * b.x + lc * c.x) / perimeter;
    *y = (la * a.y + lb * b.y + lc * c.y) / perimeter;
    return std::isfinite(*x) && std::isfinite(*y);
}

// The shadow below the page is cut away where the curled fold leaves through the bottom edge;
// the flap tip T is kept within a page height of O. False when a needed crossing does not exist.
bool CutShadowBelowPage(SIZE page, const Slant& k, POINT sp, POINT v, POINT x, FoldGeometry* fold) {
    const LONG w = page.cx, h = page.cy;
    const POINT bottomLeft{0, h}, bottomRight{w, h};
    POINT slanted{};
    if (!TruncateToPoint((static_cast<double>(x.y) - h) / k.sin, x.y, &slanted)) return false;
    Outline below;
    below.AddLines({bottomLeft, x, slanted});
    POINT wq{}, hq{};
    if (!LineIntersection(bottomLeft, slanted, fold->o, v, &wq)) return false;
    if (!LineIntersection(bottomLeft, bottomRight, sp, v, &hq)) return false;
    double ix = 0, iy = 0;
    if (!Incentre(wq, hq, bottomLeft, hq, &ix, &iy)) return false;
    POINT pq = hq;
    const double away = PointDistance(ix, iy, hq.x, hq.y);
    if (away > 10 && !TruncateToPoint(hq.x + (away - 10) * -k.sin, hq.y + (away - 10) * k.cos, &pq)) return false;
    Outline beside;
    beside.AddLines({pq, bottomLeft, v, wq});
    fold->shadowCuts.push_back(std::move(below));
    fold->shadowCuts.push_back(std::move(beside));

    const POINT o = fold->o, t = fold->t;
    const double reach = PointDistance(o, t);
    if (reach > h) {
        const double q = h / reach;
        POINT moved{};
        if (!TruncateToPoint(o.x - q * std::fabs(static_cast<double>(o.x) - t.x),
                             o.y + q * std::fabs(static_cast<double>(o.y) - t.y), &moved))
            return false;
        POINT crossing{};
        if (!LineIntersection(fold->z, t, moved, hq, &crossing)) return false;
        fold->t = moved;
    }
    return true;
}

bool BuildSlantedFold(SIZE page, const Slant& k, FoldGeometry* fold) {
    const LONG w = page.cx, h = page.cy;
    const POINT corner{0, 0}, o = fold->o;
    const double a = k.f * k.n;
    fold->m = {o.x / 2, o.y / 2};
    POINT sp{}, v{}, q{}, x{};  // flat fold and curled fold on the top and left edges
    if (!TruncateToPoint(k.n / (2 * k.cos), 0, &sp) || !TruncateToPoint(0, k.n / (2 * k.sin), &v) ||
        !TruncateToPoint(a / k.cos, 0, &q) || !TruncateToPoint(0, a / k.sin, &x))
        return false;
    POINT wp{}, y{};
    if (!LineIntersection(o, sp, q, x, &wp) || !LineIntersection(o, v, q, x, &y)) return false;
    fold->z = {((wp.x + q.x) / 2 + sp.x) / 2, (0 + (0 + wp.y) / 2) / 2};
    fold->t = {(0 + (0 + y.x) / 2) / 2, ((x.y + y.y) / 2 + v.y) / 2};
    const BezierCurve top{q, sp, wp, o}, side{o, y, v, x};
    POINT nearest{};
    if (NearestCurvePoint(top, sp, v, &nearest)) fold->z = nearest;
    if (NearestCurvePoint(side, sp, v, &nearest)) fold->t = nearest;

    POINT l = v, kb = x;  // the folds on the bottom edge
    const bool xBelow = x.y > h;
    if (v.y > h || xBelow) {
        const POINT bottomLeft{0, h}, bottomRight{w, h};
        if (!LineIntersection(sp, v, bottomLeft, bottomRight, &l) || !LineIntersection(q, x, bottomLeft, bottomRight, &kb))
            return false;
    }

    fold->curl.AddBezier(top);
    fold->curl.AddBezier(side);
    fold->curl.AddLine(fold->t, fold->z);

    fold->flat.AddBezier(top);
    fold->flat.AddBezier(side);
    if (xBelow) fold->flat.AddLine(x, {w, h});
    else fold->flat.AddLines({x, {0, h}, {w, h}});
    fold->flat.AddLines({{w, h}, {w, 0}, q});

    fold->lifted.AddBezier(top);
    fold->lifted.AddBezier(side);
    fold->lifted.AddLines({x, corner, q});

    if (xBelow) fold->revealed.AddLines({kb, q, {kb.x, std::min(x.y, h)}, {0, h}, corner, q});
    else fold->revealed.AddLines({x, q, x, corner, q});

    fold->strip.AddLines({l, sp, q, kb, l});
    fold->tip.AddLines({fold->z, fold->t, o});

    if (xBelow && !CutShadowBelowPage(page, k, sp, v, x, fold)) return false;
    fold->leavesBottom = v.y > h && xBelow;
    return true;
}

// Points from the pointer are far inside this; beyond it the frame arithmetic could overflow.
bool InPointerRange(POINT p) {
    constexpr LONG kRange = 1 << 24;
    return p.x >= -kRange && p.x <= kRange && p.y >= -kRange && p.y <= kRange;
}

bool UsableInput(SIZE page, POINT corner, POINT start, POINT current) {
    return page.cx >= 1 && page.cy >= 1 && page.cx <= (1 << 20) && page.cy <= (1 << 20) && IsTurnCorner(page, corner) &&
           InPointerRange(start) && InPointerRange(current);
}

}  // namespace

bool IsTurnCorner(SIZE page, POINT corner) {
    return (corner.x == page.cx || corner.x == -page.cx) && (corner.y == 0 || corner.y == page.cy);
}

bool FindFoldPoint(SIZE page, POINT corner, POINT start, POINT current, int foldWidth, POINT* o) {
    if (!UsableInput(page, corner, start, current)) return false;
    const CornerFrame frame(page, corner);
    Slant slant;
    bool horizontal = false;
    POINT canonical{};
    if (!CanonicalFoldPoint(frame.In(start), frame.In(current), foldWidth, &canonical, &slant, &horizontal))
        return false;
    *o = frame.Out(canonical);
    return true;
}

bool BuildFold(SIZE page, POINT corner, POINT start, POINT current, int foldWidth, FoldGeometry* fold) {
    if (!UsableInput(page, corner, start, current)) return false;
    *fold = FoldGeometry{};
    fold->foldWidth = foldWidth;
    const CornerFrame frame(page, corner);
    const POINT s = frame.In(start), p = frame.In(current);
    Slant slant;
    bool horizontal = false;
    if (!CanonicalFoldPoint(s, p, foldWidth, &fold->o, &slant, &horizontal)) return false;
    if (horizontal) BuildHorizontalFold(page, s, p, foldWidth, fold);
    else if (!BuildSlantedFold(page, slant, fold)) return false;

    for (Outline* path : {&fold->revealed, &fold->flat, &fold->curl, &fold->strip, &fold->lifted, &fold->tip})
        frame.Out(path);
    for (Outline& cut : fold->shadowCuts) frame.Out(&cut);
    for (POINT* point : {&fold->o, &fold->m, &fold->z, &fold->t}) *point = frame.Out(*point);
    return true;
}
