// Every press and drag point of a 10-pixel grid on a 400 x 300 page: each output of the fold is finite and inside the overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "PageTurnFixture.h"

namespace {

struct Bounds {
    double left, top, right, bottom;
    bool Holds(double x, double y) const {
        return std::isfinite(x) && std::isfinite(y) && x >= left && x <= right && y >= top && y <= bottom;
    }
};

std::vector<POINT> GridOnThePage(const CPageTurn& turn) {
    std::vector<POINT> grid;
    for (LONG y = 0; y <= kPageH; y += 10)
        for (LONG x = 0; x <= kPageW; x += 10) grid.push_back(turn.ToOverlay({x, y}));
    return grid;
}

// A path's points, with its bounds as GDI+ gives them.
void ExpectPathInside(const Gdiplus::GraphicsPath& path, const Bounds& overlay, const char* name) {
    const INT count = path.GetPointCount();
    if (count == 0) return;
    std::vector<Gdiplus::PointF> points(count);
    ASSERT_EQ(Gdiplus::Ok, path.GetPathPoints(points.data(), count));
    for (const auto& p : points) ASSERT_TRUE(overlay.Holds(p.X, p.Y)) << name << " at " << p.X << "," << p.Y;
}

TEST(PageTurnProperty, EveryOutputOnAGridOfDragsIsFiniteAndInsideTheOverlay) {
    Page400 turn;
    const RECT r = turn.OverlayInPage();
    const Bounds overlay{double(r.left), double(r.top), double(r.right), double(r.bottom)};
    const std::vector<POINT> grid = GridOnThePage(turn);

    // Presses that snap to the same point turn the page alike: each snapped start once.
    std::set<std::pair<LONG, LONG>> starts;
    for (const POINT& press : grid) {
        POINT snapped{};
        ASSERT_TRUE(turn.SnapToEdge(press, &snapped));
        starts.insert({snapped.x, snapped.y});
    }

    long cases = 0, drawn = 0, checkedWithGdiplus = 0;
    for (const auto& [sx, sy] : starts) {
        const POINT start{sx, sy};
        for (const POINT& current : grid) {
            POINT overlayCorner{};
            if (!turn.ChooseCorner(start, current, &overlayCorner)) continue;  // the pointer still at the start
            ++cases;
            const POINT corner = turn.ToPage(overlayCorner), s = turn.ToPage(start), p = turn.ToPage(current);
            FoldGeometry fold;
            POINT o{};
            const bool found = turn.FoldPoint(corner, s, p, &o);
            const bool built = BuildFold(turn.PageSize(), corner, s, p, kPageW, &fold);
            ASSERT_EQ(found, built) << s.x << "," << s.y << " -> " << p.x << "," << p.y;
            if (!built) continue;
            ++drawn;
            ASSERT_TRUE(o.x == fold.o.x && o.y == fold.o.y);
            for (const POINT& q : {fold.o, fold.m, fold.z, fold.t})
                ASSERT_TRUE(overlay.Holds(q.x, q.y)) << q.x << "," << q.y << " for " << s.x << "," << s.y << " -> " << p.x
                                                     << "," << p.y;
            std::vector<const Outline*> paths = {&fold.revealed, &fold.flat, &fold.curl,
                                                 &fold.strip,    &fold.lifted, &fold.tip};
            for (const Outline& cut : fold.shadowCuts) paths.push_back(&cut);
            for (const Outline* path : paths)
                for (const PointD& q : ClipOutline(*path, r))
                    ASSERT_TRUE(overlay.Holds(q.x, q.y)) << q.x << "," << q.y;

            // The GDI+ objects of one drag in 97 (a prime, so every kind of start comes up).
            if (drawn % 97 != 0) continue;
            PageFold paths2;
            ASSERT_TRUE(turn.ComputeFold(corner, s, p, &paths2));
            ++checkedWithGdiplus;
            ExpectPathInside(*paths2.revealed, overlay, "revealed");
            ExpectPathInside(*paths2.flat, overlay, "flat");
            ExpectPathInside(*paths2.curl, overlay, "curl");
            ExpectPathInside(*paths2.strip, overlay, "strip");
            const Gdiplus::RectF shadow = RegionBounds(*paths2.shadow);
            if (shadow.Width > 0 && shadow.Height > 0) {
                ASSERT_TRUE(overlay.Holds(shadow.X, shadow.Y)) << shadow.X << "," << shadow.Y;
                ASSERT_TRUE(overlay.Holds(shadow.GetRight(), shadow.GetBottom()))
                    << shadow.GetRight() << "," << shadow.GetBottom();
            }
        }
    }
    // Nothing drawn is a sound answer only for drags that cannot fold: vertical ones.
    EXPECT_GT(drawn, cases * 95 / 100) << drawn << " of " << cases;
    EXPECT_GT(checkedWithGdiplus, 1000);
}

}  // namespace
