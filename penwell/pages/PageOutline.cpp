#include "PageOutline.h"

#include <algorithm>
#include <cmath>

void Outline::MoveOrJoin(POINT p) {
    if (!started_) {
        started_ = true;
        start_ = p;
        return;
    }
    const POINT at = segments_.empty() ? start_ : segments_.back().end;
    if (at.x != p.x || at.y != p.y) segments_.push_back({false, {}, {}, p});
}

void Outline::AddLine(POINT from, POINT to) {
    MoveOrJoin(from);
    segments_.push_back({false, {}, {}, to});
}

void Outline::AddBezier(const BezierCurve& curve) {
    MoveOrJoin(curve[0]);
    segments_.push_back({true, curve[1], curve[2], curve[3]});
}

void Outline::AddLines(std::initializer_list<POINT> points) {
    bool first = true;
    for (const POINT& p : points) {
        if (first) MoveOrJoin(p);
        else segments_.push_back({false, {}, {}, p});
        first = false;
    }
}

void Outline::AddRectangle(LONG left, LONG top, LONG right, LONG bottom) {
    AddLines({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

std::vector<POINT> Outline::Points() const {
    std::vector<POINT> points;
    if (!started_) return points;
    points.push_back(start_);
    for (const Segment& s : segments_) {
        if (s.curve) {
            points.push_back(s.c1);
            points.push_back(s.c2);
        }
        points.push_back(s.end);
    }
    return points;
}

void FlipPathVertical(Outline* path, const RECT& page) {
    path->ForEachPoint([&](POINT& p) { p.y = (page.bottom - page.top) - p.y; });
}

void FlipPathHorizontal(Outline* path, const RECT& page) {
    path->ForEachPoint([&](POINT& p) { p.x = (page.right - page.left) - p.x; });
}

void ShiftPath(Outline* path, LONG dx, LONG dy) {
    path->ForEachPoint([&](POINT& p) {
        p.x += dx;
        p.y += dy;
    });
}

namespace {

constexpr double kFlatness = 0.2;  // largest distance, in pixels, of a flattened curve from the true one
constexpr int kMaxDepth = 16;

struct ClipBox {
    double left, top, right, bottom;
};

// True when all four points lie beyond one side of the box: the piece of curve, inside
// their hull, then never enters it and its chord stands in for it without changing the
// coverage of any point inside.
bool BeyondOneSide(const PointD (&p)[4], const ClipBox& box) {
    auto all = [&](auto test) { return test(p[0]) && test(p[1]) && test(p[2]) && test(p[3]); };
    return all([&](PointD q) { return q.x < box.left; }) || all([&](PointD q) { return q.x > box.right; }) ||
           all([&](PointD q) { return q.y < box.top; }) || all([&](PointD q) { return q.y > box.bottom; });
}

double DistanceToLine(PointD p, PointD a, PointD b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length == 0) return std::hypot(p.x - a.x, p.y - a.y);
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / length;
}

// Appends the points after the start of the curve, subdividing it in halves until flat.
void FlattenCurve(const PointD (&p)[4], const ClipBox& box, int depth, std::vector<PointD>* out) {
    if (depth >= kMaxDepth || BeyondOneSide(p, box) ||
        std::max(DistanceToLine(p[1], p[0], p[3]), DistanceToLine(p[2], p[0], p[3])) <= kFlatness) {
        out->push_back(p[3]);
        return;
    }
    auto mid = [](PointD a, PointD b) { return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const PointD ab = mid(p[0], p[1]), bc = mid(p[1], p[2]), cd = mid(p[2], p[3]);
    const PointD abc = mid(ab, bc), bcd = mid(bc, cd), middle = mid(abc, bcd);
    const PointD first[4] = {p[0], ab, abc, middle}, second[4] = {middle, bcd, cd, p[3]};
    FlattenCurve(first, box, depth + 1, out);
    FlattenCurve(second, box, depth + 1, out);
}

PointD ToD(POINT p) { return PointD{static_cast<double>(p.x), static_cast<double>(p.y)}; }

// One step of Sutherland-Hodgman: keeps the part of the polygon where inside(p) holds; the
// parts beyond are replaced by their shadow on the edge, which keeps the coverage inside.
template <typename Inside, typename Cross>
std::vector<PointD> ClipEdge(const std::vector<PointD>& polygon, Inside inside, Cross cross) {
    std::vector<PointD> out;
    if (polygon.empty()) return out;
    out.reserve(polygon.size() + 4);
    PointD previous = polygon.back();
    bool previousIn = inside(previous);
    for (const PointD& p : polygon) {
        const bool in = inside(p);
        if (in != previousIn) out.push_back(cross(previous, p));
        if (in) out.push_back(p);
        previous = p;
        previousIn = in;
    }
    return out;
}

PointD CrossX(PointD a, PointD b, double x) {
    return PointD{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
}
PointD CrossY(PointD a, PointD b, double y) {
    return PointD{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
}

}  // namespace

std::vector<PointD> ClipOutline(const Outline& path, const RECT& clip) {
    std::vector<PointD> polygon;
    if (path.Empty()) return polygon;
    const ClipBox box{static_cast<double>(clip.left), static_cast<double>(clip.top), static_cast<double>(clip.right),
                      static_cast<double>(clip.bottom)};
    polygon.push_back(ToD(path.Start()));
    for (const Outline::Segment& s : path.Segments()) {
        if (!s.curve) {
            polygon.push_back(ToD(s.end));
            continue;
        }
        const PointD curve[4] = {polygon.back(), ToD(s.c1), ToD(s.c2), ToD(s.end)};
        FlattenCurve(curve, box, 0, &polygon);
    }
    // An edge is crossed only between points on either side of it: the crossings never divide by zero.
    polygon = ClipEdge(polygon, [&](PointD p) { return p.x >= box.left; },
                       [&](PointD a, PointD b) { return CrossX(a, b, box.left); });
    polygon = ClipEdge(polygon, [&](PointD p) { return p.x <= box.right; },
                       [&](PointD a, PointD b) { return CrossX(a, b, box.right); });
    polygon = ClipEdge(polygon, [&](PointD p) { return p.y >= box.top; },
                       [&](PointD a, PointD b) { return CrossY(a, b, box.top); });
    polygon = ClipEdge(polygon, [&](PointD p) { return p.y <= box.bottom; },
                       [&](PointD a, PointD b) { return CrossY(a, b, box.bottom); });
    if (polygon.size() < 3) polygon.clear();
    for (PointD& p : polygon) {  // rounding of a crossing must not leave the box either
        p.x = std::clamp(p.x, box.left, box.right);
        p.y = std::clamp(p.y, box.top, box.bottom);
    }
    return polygon;
}
