// Small numeric functions of the page turn: distances, line crossings, Bezier points and guarded conversions.
#pragma once
#include <windows.h>

#include <array>
#include <vector>

// A cubic Bezier curve: start, two control points, end.
using BezierCurve = std::array<POINT, 4>;

// Largest coordinate, in pixels, that the page turn converts to an integer. Beyond it a value
// is treated as unusable: no fold drawn rather than an overflowing conversion.
constexpr double kPixelLimit = 268435456.0;  // 2^28: sums of a few such values still fit an int

// Truncates toward zero into *out. False, *out untouched, for a value that is not finite or
// lies beyond kPixelLimit.
bool TruncateToPixel(double value, int* out);
// The same for both coordinates of a point.
bool TruncateToPoint(double x, double y, POINT* out);

double PointDistance(double x1, double y1, double x2, double y2);
inline double PointDistance(POINT a, POINT b) { return PointDistance(a.x, a.y, b.x, b.y); }

// Distance from e to the segment a-c (tolerance 0.00001 for coinciding points).
double SegmentDistance(POINT a, POINT c, POINT e);

// Crossing of the line p1-p2 with the line p3-p4. False for two vertical lines, equal slopes, or a
// crossing beyond kPixelLimit. Slopes are single precision; x is truncated first and y computed
// from it on the first line (on the second when the first is vertical).
bool LineIntersection(POINT p1, POINT p2, POINT p3, POINT p4, POINT* out);

// Smallest and largest x and y of the points; all zero for none.
RECT PointsBounds(const std::vector<POINT>& points);

// Point of the curve at t (held to 0 ... 1) in polynomial form, each coordinate truncated.
POINT BezierPoint(double t, const BezierCurve& curve);

// `count` points of the curve at t = i / (count - 1); one point is the start, none for count < 1.
std::vector<POINT> SampleBezier(const BezierCurve& curve, int count);

// How many samples NearestCurvePoint takes for the segment a-c: twice its truncated length, at most 5000.
int NearestCurveSampleCount(POINT a, POINT c);

// The sample of the curve nearest to the segment a-c (the later one on ties). False when the
// segment is too short for three samples.
bool NearestCurvePoint(const BezierCurve& curve, POINT a, POINT c, POINT* out);
