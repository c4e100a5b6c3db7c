// Outlines cut to a rectangle cover, inside it, what the whole outline covers: checked point by point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PageOutline.h"

namespace {

// Even-odd and non-zero coverage of a point by a polygon.
struct Coverage {
    bool evenOdd;
    bool nonZero;
};

Coverage CoverageOf(const std::vector<PointD>& polygon, double x, double y) {
    int crossings = 0, winding = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const PointD a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if ((a.y <= y) == (b.y <= y)) continue;
        const double at = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (at > x) {
            ++crossings;
            winding += b.y > a.y ? 1 : -1;
        }
    }
    return {crossings % 2 == 1, winding != 0};
}

// The outline as a fine polygon, independently of the clipping: 20000 points per curve.
std::vector<PointD> Reference(const Outline& path) {
    std::vector<PointD> polygon{{double(path.Start().x), double(path.Start().y)}};
    for (const Outline::Segment& s : path.Segments()) {
        if (!s.curve) {
            polygon.push_back({double(s.end.x), double(s.end.y)});
            continue;
        }
        const PointD p0 = polygon.back();
        const PointD p1{double(s.c1.x), double(s.c1.y)}, p2{double(s.c2.x), double(s.c2.y)},
            p3{double(s.end.x), double(s.end.y)};
        for (int i = 1; i <= 20000; ++i) {
            const double t = i / 20000.0, u = 1 - t;
            polygon.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                               u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
    }
    return polygon;
}

struct ClipCase {
    const char* name;
    Outline (*make)();
};

const ClipCase kClipCases[] = {
    {"TriangleReachingFarOut",
     [] {
         Outline o;
         o.AddLines({{10, 10}, {5000, 60}, {-3000, 900000}});
         return o;
     }},
    {"CurveThroughFarControlPoints",  // like a side curl whose fold meets the edge far below the page
     [] {
         Outline o;
         o.AddBezier({{{150, 40}, {60, 3000}, {0, 200000}, {0, 400000}}});
         o.AddLines({{0, 400000}, {300, 90}});
         return o;
     }},
    {"BowTie",  // crosses itself inside the rectangle
     [] {
         Outline o;
         o.AddLines({{-50, -50}, {250, 250}, {250, -50}, {-50, 250}});
         return o;
     }},
    {"PentagramReachingOut",  // its middle is wound twice: even-odd leaves it out, non-zero fills it
     [] {
         std::vector<POINT> star;
         for (int k = 0; k < 5; ++k) {
             const double angle = -1.5707963 + k * 2.5132741;  // a pentagon's points, every second one
             star.push_back({LONG(100 + 170 * std::cos(angle)), LONG(110 + 170 * std::sin(angle))});
         }
         Outline o;
         o.AddLines({star[0], star[1], star[2], star[3], star[4]});
         return o;
     }},
    {"LoopAroundTheRectangle",  // surrounds the rectangle without a point inside it
     [] {
         Outline o;
         o.AddRectangle(-100, -100, 300, 300);
         return o;
     }},
    {"CurlAcrossTheRectangle",
     [] {
         Outline o;
         o.AddBezier({{{190, -30}, {120, -30}, {80, 60}, {60, 120}}});
         o.AddBezier({{{60, 120}, {40, 180}, {-20, 210}, {-60, 230}}});
         o.AddLine({30, 150}, {120, 20});
         return o;
     }},
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class OutlineClip : public testing::TestWithParam<ClipCase> {};

TEST_P(OutlineClip, CoversTheSameInsideAndNothingOutside) {
    const Outline path = GetParam().make();
    const RECT clip{0, 0, 200, 200};
    const std::vector<PointD> clipped = ClipOutline(path, clip), whole = Reference(path);
    for (const PointD& p : clipped) {
        ASSERT_GE(p.x, 0);
        ASSERT_LE(p.x, 200);
        ASSERT_GE(p.y, 0);
        ASSERT_LE(p.y, 200);
    }
    int covered = 0;
    auto same = [](Coverage a, Coverage b) { return a.evenOdd == b.evenOdd && a.nonZero == b.nonZero; };
    for (int y = 1; y < 200; y += 4)
        for (int x = 1; x < 200; x += 4) {
            const double px = x + 0.37, py = y + 0.61;  // off the grid of the outlines' own points
            const Coverage want = CoverageOf(whole, px, py), got = CoverageOf(clipped, px, py);
            // Within half a pixel of an edge the flattened curve may fall on either side.
            if (!same(want, CoverageOf(whole, px - 0.5, py)) || !same(want, CoverageOf(whole, px + 0.5, py)) ||
                !same(want, CoverageOf(whole, px, py - 0.5)) || !same(want, CoverageOf(whole, px, py + 0.5)))
                continue;
            ASSERT_EQ(want.evenOdd, got.evenOdd) << px << "," << py;
            ASSERT_EQ(want.nonZero, got.nonZero) << px << "," << py;
            covered += want.evenOdd;
        }
    EXPECT_GT(covered, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineClip, testing::ValuesIn(kClipCases),
                         [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(OutlineClipTest, NothingInsideGivesNoPolygon) {
    Outline distant;
    distant.AddLines({{500, 500}, {600, 500}, {600, 700}});
    EXPECT_TRUE(ClipOutline(distant, RECT{0, 0, 200, 200}).empty());
    EXPECT_TRUE(ClipOutline(Outline{}, RECT{0, 0, 200, 200}).empty());
}

TEST(OutlineClipTest, JoinsPiecesLikeAGdiplusFigure) {
    Outline o;
    o.AddLine({0, 0}, {10, 0});
    o.AddLine({10, 10}, {0, 10});  // joined from (10, 0)
    const std::vector<POINT> points = o.Points();
    ASSERT_EQ(4u, points.size());
    EXPECT_EQ(10, points[2].x);
    EXPECT_EQ(10, points[2].y);
}

}  // namespace
