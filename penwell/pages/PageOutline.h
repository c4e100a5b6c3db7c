// Closed outlines of lines and Bezier curves in pixels, their mirroring, and their clipping into polygons.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "PageTurnMath.h"

// One closed figure, built the way a GDI+ path is: a piece that does not start where the
// figure stands is joined to it by a straight line, and the end joins back to the start.
class Outline {
public:
    struct Segment {
        bool curve;      // a cubic Bezier through c1, c2 to end; else a line to end
        POINT c1, c2, end;
    };

    bool Empty() const { return !started_; }
    POINT Start() const { return start_; }
    const std::vector<Segment>& Segments() const { return segments_; }

    void AddLine(POINT from, POINT to);
    void AddBezier(const BezierCurve& curve);
    // Straight lines through the points, in order, joined to the figure.
    void AddLines(std::initializer_list<POINT> points);
    // The rectangle's four corners clockwise from (left, top), joined to the figure.
    void AddRectangle(LONG left, LONG top, LONG right, LONG bottom);

    // Every point, control points included, in drawing order.
    std::vector<POINT> Points() const;

    // Applies f(POINT&) to every point.
    template <typename F>
    void ForEachPoint(F f) {
        if (!started_) return;
        f(start_);
        for (Segment& s : segments_) {
            if (s.curve) {
                f(s.c1);
                f(s.c2);
            }
            f(s.end);
        }
    }

private:
    void MoveOrJoin(POINT p);

    bool started_ = false;
    POINT start_{};
    std::vector<Segment> segments_;
};

// Mirror an outline inside the page rectangle: y becomes (bottom - top) - y, or x becomes (right - left) - x.
void FlipPathVertical(Outline* path, const RECT& page);
void FlipPathHorizontal(Outline* path, const RECT& page);
void ShiftPath(Outline* path, LONG dx, LONG dy);

struct PointD {
    double x, y;
};

// The outline as a polygon (curves flattened to within a fraction of a pixel) clipped to the
// rectangle: inside it the polygon covers the same area as the outline under either fill rule,
// and no point of it lies outside. Empty when nothing of the outline is inside.
std::vector<PointD> ClipOutline(const Outline& path, const RECT& clip);
