/*
 * Plane geometry on integer pixel points, worked out in double and handed back as integers.
 * TruncateToPixel guards conversions that could overflow: it refuses a value, and its callers pass
 * the refusal on as false with *out unwritten. The nearest-point search joins the pieces:
 * NearestCurveSampleCount sets the density, SampleBezier walks the curve through BezierPoint, and
 * SegmentDistance scores each sample. No state is kept between calls.
 */
#include "PageTurnMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kTolerance = 0.00001;
constexpr int kMaxCurveSamples = 5000;

// Slope of a line that is not vertical, rounded to single precision.
double Slope(POINT a, POINT b) {
    // The caller must rule out a.x == b.x. The rounding lets LineIntersection treat slopes that
    // differ only beyond single precision as equal.
    return static_cast<float>(static_cast<double>(b.y - a.y) / (static_cast<double>(b.x) - a.x));
}

}  // namespace

bool TruncateToPixel(double value, int* out) {
    // NaN compares false with the limit, so it needs the finite test; its conversion to int would
    // be undefined.
    if (!std::isfinite(value) || std::fabs(value) > kPixelLimit) return false;
    *out = static_cast<int>(value);  // truncation toward zero
    return true;
}

bool TruncateToPoint(double x, double y, POINT* out) {
    int px = 0, py = 0;
    // Both coordinates go to locals first, so a refused y leaves no half-written point.
    if (!TruncateToPixel(x, &px) || !TruncateToPixel(y, &py)) return false;
    *out = {px, py};
    return true;
}

double PointDistance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double SegmentDistance(POINT a, POINT c, POINT e) {
    const double ae = PointDistance(a, e), ce = PointDistance(c, e), ac = PointDistance(a, c);
    if (ae <= kTolerance || ce <= kTolerance) return 0;
    // Also keeps the division by ac below away from zero.
    if (ac <= kTolerance) return ce;
    // An angle of 90 degrees or more at an end: that end is the nearest point.
    const int64_t atA = int64_t{c.x - a.x} * (e.x - a.x) + int64_t{c.y - a.y} * (e.y - a.y);
    // With a = (0,0), c = (10,0), e = (-3,4) the dot product is -30, so the result is ae = 5.
    if (atA <= 0) return ae;
    const int64_t atC = int64_t{a.x - c.x} * (e.x - c.x) + int64_t{a.y - c.y} * (e.y - c.y);
    if (atC <= 0) return ce;
    // Twice the area (Heron) over the base; rounding can make the product of a flat triangle negative.
    const double s = (ae + ce + ac) / 2;
    const double product = std::max(0.0, s * (s - ae) * (s - ce) * (s - ac));
    // With a = (0,0), c = (14,0), e = (5,12) the sides are 13, 15 and 14, s is 21, the product
    // 7056, and the height 2 * 84 / 14 = 12.
    return 2 * std::sqrt(product) / ac;
}

bool LineIntersection(POINT p1, POINT p2, POINT p3, POINT p4, POINT* out) {
    const bool vertical1 = p1.x == p2.x, vertical2 = p3.x == p4.x;
    if (vertical1 && vertical2) return false;
    double x = 0, y = 0;
    int ix = 0;
    // A vertical line has no slope but fixes x, so y comes from the other line.
    if (vertical1) {
        ix = p1.x;
        y = Slope(p3, p4) * (static_cast<double>(ix) - p3.x) + p3.y;
    } else if (vertical2) {
        ix = p3.x;
        y = Slope(p1, p2) * (static_cast<double>(ix) - p1.x) + p1.y;
    } else {
        const double k1 = Slope(p1, p2), k2 = Slope(p3, p4);
        if (k1 == k2) return false;
        const double b1 = p1.y - k1 * p1.x, b2 = p3.y - k2 * p3.x;
        x = (b2 - b1) / (k1 - k2);
        if (!TruncateToPixel(x, &ix)) return false;
        // Lines y = 0.5x and y = -1.5x + 7 cross at x = 3.5; ix is 3, y becomes 1.5, and the
        // result is (3,1).
        y = k1 * ix + b1;
    }
    int iy = 0;
    if (!TruncateToPixel(y, &iy)) return false;
    *out = {ix, iy};
    return true;
}

// Right and bottom are the largest coordinates themselves, not one past them, so a single point
// gives a rectangle of zero width and height.
RECT PointsBounds(const std::vector<POINT>& points) {
    if (points.empty()) return RECT{0, 0, 0, 0};
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

POINT BezierPoint(double t, const BezierCurve& curve) {
    // Clamping would let NaN through; infinities of either sign also become 0, the start of the
    // curve.
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    auto coordinate = [t](double p0, double p1, double p2, double p3) {
        // Values 0, 0, 10, 10 give c = 0, b = 30, a = -20, and at t = 0.5 the nested form yields
        // 5.
        const double c = 3 * (p1 - p0), b = 3 * (p2 - p1) - c, a = p3 - p0 - c - b;
        return ((a * t + b) * t + c) * t + p0;
    };
    const double x = coordinate(curve[0].x, curve[1].x, curve[2].x, curve[3].x);
    const double y = coordinate(curve[0].y, curve[1].y, curve[2].y, curve[3].y);
    // For t in [0, 1] the point lies in the hull of the control points, so it fits an int.
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

std::vector<POINT> SampleBezier(const BezierCurve& curve, int count) {
    std::vector<POINT> samples;
    if (count < 1) return samples;
    // A single sample would divide by zero in the loop below.
    if (count == 1) return {curve[0]};
    samples.reserve(count);
    for (int i = 0; i < count; ++i) samples.push_back(BezierPoint(static_cast<double>(i) / (count - 1), curve));
    return samples;
}

int NearestCurveSampleCount(POINT a, POINT c) {
    const double length = PointDistance(a, c);
    if (!(length < kMaxCurveSamples)) return kMaxCurveSamples;  // also for a length that is not finite
    // A length of 120.7 gives 240 samples; the cap takes hold from length 2500.
    return std::min(kMaxCurveSamples, 2 * static_cast<int>(length));
}

bool NearestCurvePoint(const BezierCurve& curve, POINT a, POINT c, POINT* out) {
    const int count = NearestCurveSampleCount(a, c);
    // Segments shorter than 2 pixels give 0 or 2 samples and end here.
    if (count < 3) return false;
    // Shift everything to non-negative coordinates, so that truncating a sample is flooring it.
    LONG minX = std::min(a.x, c.x), minY = std::min(a.y, c.y);
    for (const POINT& p : curve) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    auto shift = [&](POINT p) { return POINT{p.x - minX, p.y - minY}; };
    const BezierCurve shifted = {shift(curve[0]), shift(curve[1]), shift(curve[2]), shift(curve[3])};
    const POINT sa = shift(a), sc = shift(c);
    double best = 0;
    POINT nearest{};
    bool found = false;
    for (const POINT& p : SampleBezier(shifted, count)) {
        const double d = SegmentDistance(sa, sc, p);
        // The flag admits the first sample whatever its distance, since best starts at 0.
        if (!found || d <= best) {
            best = d;
            nearest = p;
            found = true;
        }
    }
    *out = POINT{nearest.x + minX, nearest.y + minY};
    return true;
}
