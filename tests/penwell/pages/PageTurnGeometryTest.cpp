// The geometry of a page turn, case by case: frame, snapping, corners, folds, opacity and the numeric functions.
#include <gtest/gtest.h>

#include <cmath>

#include "PageTurnFixture.h"
#include "PageTurnMath.h"

namespace {

// Runs a table of small checks on page turns and on the free functions for segments, curves, lines
// and paths beneath them. Each row pairs a name with a function, and one parameterised test calls
// that function, so a row passes or fails under its own name. The fold checks work in page
// coordinates and go through the shared press-to-fold helper, while the snap and corner checks use
// overlay coordinates, where the page's top-left corner is (400, 201). The checks share no state:
// a row that needs a page turn builds a fresh one, so order does not matter.
struct GeometryCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; a
    // lambda with a capture would not convert to it.
    void (*check)();
};

// Compares the coordinates one by one, since POINT has no equality operator, and a failure then
// names the coordinate that differs.
void ExpectPoint(POINT want, POINT got) {
    EXPECT_EQ(want.x, got.x);
    EXPECT_EQ(want.y, got.y);
}

// Both points are overlay points. The nearest edge of the snapping rectangle, x -3 to 801 and y
// 200 to 502, replaces one coordinate and the other is kept: (790, 300) is 11 from the right edge
// and 100 from the top, so it becomes (801, 300). At (791, 210) both distances are 10 and the top
// wins.
void ExpectSnap(POINT press, POINT want) {
    Page400 turn;
    POINT snapped{-999, -999};
    ASSERT_TRUE(turn.SnapToEdge(press, &snapped)) << press.x << "," << press.y;
    ExpectPoint(want, snapped);
}

// A refused press must leave the output as it was. The starting value (-999, -999) lies outside
// the snapping rectangle, so it cannot be mistaken for a snapped point.
void ExpectNoSnap(POINT press) {
    Page400 turn;
    POINT snapped{-999, -999};
    EXPECT_FALSE(turn.SnapToEdge(press, &snapped)) << press.x << "," << press.y;
    ExpectPoint({-999, -999}, snapped);
}

// The start is passed as an already snapped overlay point, so SnapToEdge is not involved. A level
// drag goes by the nearer edge: from y 450 the bottom at 501 is 51 away and the top at 201 is 249.
// At y 351 both are 150 away and the bottom wins, unlike a snapping tie, which goes to the top.
void ExpectCorner(POINT start, POINT current, POINT want) {
    Page400 turn;
    POINT corner{};
    ASSERT_TRUE(turn.ChooseCorner(start, current, &corner));
    ExpectPoint(want, corner);
}

// A horizontal drag from the right edge at page height 100 to page x `currentX`: its opacity and shade.
void ExpectHorizontalOpacity(LONG currentX, BYTE opacity, BYTE shade) {
    Page400 turn;
    PageFold fold;
    POINT corner{};
    // The press snaps to x 401, one pixel outside the page, so the corner lands one pixel right of
    // the pointer: for -81 it lands at -80, a travel of 480 or 1.2 page widths. Opacity is 255
    // there and falls in a straight line to 0 at 1.6 widths, which gives 191 at 1.3 and 127 at
    // 1.4, fractions dropped.
    ASSERT_TRUE(FoldFromPage(turn, {395, 100}, {currentX, 100}, &fold, &corner));
    EXPECT_TRUE(fold.horizontal);
    EXPECT_EQ(opacity, turn.FlapOpacity(fold.o, corner, fold.foldWidth)) << "landing at " << fold.o.x;
    // A fresh page turn reports 255, so the stored opacity and the shade are read only after
    // FlapOpacity has run for this fold.
    EXPECT_EQ(opacity, turn.Opacity());
    EXPECT_EQ(shade, turn.FoldShade());
}

// The far edges count as inside, because fold points are positions on the outline, such as the
// corner (400, 300), and not pixel indexes.
bool InPage(POINT p) { return p.x >= 0 && p.x <= kPageW && p.y >= 0 && p.y <= kPageH; }

// Names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
const GeometryCase kCases[] = {
    {"FrameOfA400x300Page",
     [] {
         // The margin of 201 lies both above and below the page, so the overlay is 300 + 2 * 201 =
         // 702 high. It is two page widths wide, with the page in the right half.
         Page400 turn;  // diagonal 500: margin 500 - 300 + 1
         EXPECT_EQ(400, turn.PageLeft());
         EXPECT_EQ(201, turn.PageTop());
         EXPECT_EQ(800, turn.PageRight());
         EXPECT_EQ(501, turn.PageBottom());
         EXPECT_EQ(800, turn.OverlaySize().cx);
         EXPECT_EQ(702, turn.OverlaySize().cy);
         EXPECT_EQ(255, turn.Opacity());
         CPageTurn unset;
         POINT p{};
         // A zero width is refused, and a page turn left without a frame then refuses to snap as
         // well.
         EXPECT_FALSE(unset.SetFrame(0, 300));
         EXPECT_FALSE(unset.SnapToEdge({10, 10}, &p));
     }},

    // A press on the right edge dragged straight left: a vertical fold halfway, a rectangular flap.
    {"HorizontalDrag",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{};
         ASSERT_TRUE(FoldFromPage(turn, {395, 100}, {201, 100}, &fold, &corner));  // snapped to (401, 100)
         ExpectPoint({400, 0}, corner);
         EXPECT_TRUE(fold.horizontal);
         EXPECT_FALSE(fold.leavesBottom);
         EXPECT_EQ(400, fold.foldWidth);
         // The fold at 301 is midway between the snapped press at 401 and the pointer at 201. The
         // corner moves from 99 right of it to 99 left of it, which gives 202.
         ExpectPoint({202, 0}, fold.o);  // fold at x = 301, the flap reaching to 202
         ExpectPoint({301, 0}, fold.m);
         ExpectPoint({301, 0}, fold.z);
         ExpectPoint({202, 300}, fold.t);
         // Three columns are probed at mid-height: 350 right of the fold, 250 under the flap and
         // 100 on the part that stays flat. Each outline must cover its own column and leave the
         // neighbouring ones out.
         EXPECT_TRUE(Covers(*fold.revealed, 350, 150));
         EXPECT_FALSE(Covers(*fold.revealed, 250, 150));
         EXPECT_TRUE(Covers(*fold.curl, 250, 150));
         EXPECT_FALSE(Covers(*fold.curl, 350, 150));
         EXPECT_FALSE(Covers(*fold.curl, 100, 150));
         EXPECT_TRUE(Covers(*fold.flat, 100, 150));
         EXPECT_FALSE(Covers(*fold.flat, 250, 150));
         // A horizontal drag has no strip, and the path is present but empty, so it can be asked
         // for its point count.
         EXPECT_EQ(0, fold.strip->GetPointCount());
         EXPECT_TRUE(Covers(*fold.shadow, 250, 150));
         EXPECT_FALSE(Covers(*fold.shadow, 350, 150));
         EXPECT_FALSE(Covers(*fold.shadow, 100, 150));
         EXPECT_EQ(255, turn.FlapOpacity(fold.o, corner, fold.foldWidth));
     }},

    // Straight down: there is no fold to draw, and nothing is computed from a division by zero.
    {"VerticalDragDrawsNothing",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{}, o{-7, -7};
         // The helper gets as far as its last step: the press snaps to (200, -1) and the corner is
         // already written when ComputeFold refuses. That is why the corner can be checked after a
         // false result.
         EXPECT_FALSE(FoldFromPage(turn, {200, 5}, {200, 150}, &fold, &corner));
         ExpectPoint({400, 0}, corner);
         EXPECT_FALSE(turn.FoldPoint(corner, {200, -1}, {200, 150}, &o));
         EXPECT_FALSE(turn.FoldPoint(corner, corner, {400, 150}, &o));  // from the corner itself
         EXPECT_FALSE(turn.ComputeFold(corner, corner, {400, 150}, &fold));
         ExpectPoint({-7, -7}, o);
         // The refused calls have created no outlines in the fold, so a caller must not use its
         // paths after a false result.
         EXPECT_EQ(nullptr, fold.revealed.get());
     }},

    {"DragOntoItsStartDrawsNothing",
     [] {
         Page400 turn;
         PageFold fold;
         POINT o{};
         EXPECT_FALSE(turn.FoldPoint({400, 0}, {401, 100}, {401, 100}, &o));
         EXPECT_FALSE(turn.ComputeFold({400, 0}, {401, 100}, {401, 100}, &fold));
         POINT corner{};
         // The start equals the pointer here, and in the next call there is no start at all;
         // neither gives a direction to choose a corner by.
         EXPECT_FALSE(turn.ChooseCorner(POINT{801, 301}, {801, 301}, &corner));
         EXPECT_FALSE(turn.ChooseCorner(std::nullopt, {801, 301}, &corner));
         EXPECT_FALSE(turn.ComputeFold({123, 0}, {401, 100}, {300, 150}, &fold));  // not a page corner
     }},

    // Three page widths to the left: the fold stops one page width from the corner.
    {"DragOfThreePageWidths",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{};
         // The pointer travels 401 + 799 = 1200 pixels. Halved as in the shorter drags, that would
         // put the fold at x -199, but it is held at 0 and the corner at -400.
         ASSERT_TRUE(FoldFromPage(turn, {395, 100}, {-799, 100}, &fold, &corner));
         ExpectPoint({-400, 0}, fold.o);
         ExpectPoint({0, 0}, fold.m);
         EXPECT_TRUE(Covers(*fold.revealed, 10, 150));
         EXPECT_TRUE(Covers(*fold.revealed, 390, 150));
         EXPECT_TRUE(Covers(*fold.curl, -200, 150));
         EXPECT_EQ(0, fold.flat->GetPointCount());  // carried past the far edge: nothing stays flat
         EXPECT_EQ(0, turn.FlapOpacity(fold.o, corner, fold.foldWidth));

         FoldGeometry slanted;  // the same reach with a slanted drag from the top edge
         // Calls BuildFold directly because its outlines expose their points, so every point can
         // be checked against the limit at x 0.
         ASSERT_TRUE(BuildFold({kPageW, kPageH}, {400, 0}, {200, -1}, {-1000, 200}, kPageW, &slanted));
         EXPECT_FALSE(slanted.horizontal);
         for (const POINT& p : slanted.revealed.Points()) EXPECT_GE(p.x, 0) << "curled fold beyond a page width";
         for (const POINT& p : slanted.strip.Points()) EXPECT_GE(p.x, 0) << "flat fold beyond a page width";
     }},

    {"OpacityAt1_2PageWidths", [] { ExpectHorizontalOpacity(-81, 255, 88); }},
    {"OpacityAt1_3PageWidths", [] { ExpectHorizontalOpacity(-121, 191, 31); }},
    {"OpacityAt1_4PageWidths", [] { ExpectHorizontalOpacity(-161, 127, 21); }},
    {"OpacityAt1_6PageWidths", [] { ExpectHorizontalOpacity(-241, 0, 0); }},
    {"OpacityAt2PageWidths", [] { ExpectHorizontalOpacity(-401, 0, 0); }},
    {"OpacityWithoutFoldWidth",
     [] {
         Page400 turn;
         // With a fold width of zero or less there is no ratio to take: a corner still in place is
         // opaque, and one moved by a single pixel is already fully faded.
         EXPECT_EQ(255, turn.FlapOpacity({400, 0}, {400, 0}, 0));
         EXPECT_EQ(0, turn.FlapOpacity({399, 0}, {400, 0}, 0));
         EXPECT_EQ(0, turn.FlapOpacity({399, 0}, {400, 0}, -5));
     }},

    // A slanted drag from the top edge: a curled flap at the top-right corner.
    {"SlantedDragFromTheTop",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{}, o{};
         ASSERT_TRUE(FoldFromPage(turn, {200, 5}, {100, 150}, &fold, &corner));
         ExpectPoint({400, 0}, corner);
         EXPECT_FALSE(fold.horizontal);
         // Computes the point separately from the same snapped start, to check that ComputeFold
         // stores exactly what FoldPoint returns.
         ASSERT_TRUE(turn.FoldPoint(corner, {200, -1}, {100, 150}, &o));
         ExpectPoint(o, fold.o);
         EXPECT_TRUE(InPage(fold.o));
         // The order of the integer arithmetic matters. For an x of 101 this form gives 400 - 299
         // / 2 = 251, whereas (400 + 101) / 2 would give 250.
         ExpectPoint({400 - (400 - fold.o.x) / 2, fold.o.y / 2}, fold.m);  // halved in the corner's frame
         EXPECT_TRUE(Covers(*fold.revealed, 396, 3));
         EXPECT_TRUE(Covers(*fold.flat, 5, 298));
         EXPECT_FALSE(Covers(*fold.flat, 396, 3));
         Gdiplus::RectF strip;
         fold.strip->GetBounds(&strip);
         EXPECT_GT(strip.Width, 0);
         EXPECT_GT(RegionBounds(*fold.shadow).Width, 0);
     }},

    {"SlantedDragFromTheBottom",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{};
         // The press is 6 pixels from the bottom snapping edge and the pointer moves up, so the
         // bottom corner is taken and the outlines are probed at the opposite corners to the drag
         // from the top.
         ASSERT_TRUE(FoldFromPage(turn, {200, 295}, {100, 150}, &fold, &corner));
         ExpectPoint({400, 300}, corner);
         EXPECT_TRUE(Covers(*fold.revealed, 396, 297));
         EXPECT_TRUE(Covers(*fold.flat, 5, 2));
         EXPECT_LT(fold.o.y, 150);
     }},

    // Nearly horizontal: the curled fold leaves through the bottom edge and the shadow below the page is cut.
    {"FoldLeavingThroughTheBottom",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{};
         // From the snapped start (200, -1) the pointer moves 200 across and only 11 down, enough
         // of a slant to avoid the horizontal case.
         ASSERT_TRUE(FoldFromPage(turn, {200, 5}, {0, 10}, &fold, &corner));
         EXPECT_TRUE(fold.leavesBottom);
         EXPECT_GE(fold.o.x, -400);
         EXPECT_TRUE(Covers(*fold.curl, -100, 400));  // the curl hangs below the page, its shadow does not
         EXPECT_FALSE(Covers(*fold.shadow, -100, 400));
         const Gdiplus::RectF shadow = RegionBounds(*fold.shadow);
         EXPECT_GT(shadow.Width, 0);
         EXPECT_LE(shadow.GetBottom(), 340.0f);
         EXPECT_TRUE(Covers(*fold.shadow, -100, 150));
     }},

    // A press on the left edge of the page takes the mirrored page's corner; its fold stays in the overlay.
    {"MirroredPageCorner",
     [] {
         Page400 turn;
         PageFold fold;
         POINT corner{};
         // The press snaps to the top edge at page x 0, which already counts as the mirrored page.
         // Page x -400 is overlay x 0, so the bounds checked below are the overlay's own left and
         // right limits.
         ASSERT_TRUE(FoldFromPage(turn, {0, 3}, {-100, 100}, &fold, &corner));
         ExpectPoint({-400, 0}, corner);
         EXPECT_GE(fold.o.x, -400);
         EXPECT_LE(fold.o.x, 400);
         Gdiplus::RectF curl;
         fold.curl->GetBounds(&curl);
         EXPECT_GE(curl.X, -400.0f);
     }},

    {"SegmentDistanceBeyondTheFarEnd", [] { EXPECT_NEAR(5.0, SegmentDistance({0, 0}, {10, 0}, {13, 4}), 1e-9); }},
    {"SegmentDistanceBeyondTheNearEnd", [] { EXPECT_NEAR(5.0, SegmentDistance({0, 0}, {10, 0}, {-3, -4}), 1e-9); }},
    {"SegmentDistanceAtARightAngle", [] { EXPECT_NEAR(7.0, SegmentDistance({0, 0}, {10, 0}, {0, 7}), 1e-9); }},
    {"SegmentDistanceAboveTheSegment", [] { EXPECT_NEAR(3.0, SegmentDistance({0, 0}, {10, 0}, {4, 3}), 1e-9); }},
    {"SegmentDistanceOnTheSegment", [] { EXPECT_EQ(0.0, SegmentDistance({0, 0}, {10, 0}, {5, 0})); }},
    {"SegmentDistanceOnADiagonal",  // Heron's product comes out below zero here
     [] {
         // The sides are 1, 3 and 4 times the root of 2, so half their sum equals the longest side
         // and one factor is zero but for rounding. The square root of a product just below zero
         // would be NaN, hence the check for a finite result.
         const double d = SegmentDistance({0, 0}, {4, 4}, {1, 1});
         EXPECT_TRUE(std::isfinite(d));
         EXPECT_NEAR(0.0, d, 1e-6);
     }},
    {"SegmentDistanceAtAnEnd", [] { EXPECT_EQ(0.0, SegmentDistance({3, 4}, {10, 0}, {3, 4})); }},
    {"SegmentDistanceOfAPointSegment", [] { EXPECT_NEAR(5.0, SegmentDistance({2, 2}, {2, 2}, {5, 6}), 1e-9); }},

    {"SampleCountOfAShortSegment",
     [] {
         EXPECT_NEAR(100.84, PointDistance(0, 0, 100, 13), 0.005);
         // Two samples per whole pixel of length: 100.84 counts as 100 and gives 200, not 201. A
         // length of 2600 would give 5200 and is held to 5000.
         EXPECT_EQ(200, NearestCurveSampleCount({0, 0}, {100, 13}));
     }},
    {"SampleCountIsAtMost5000", [] { EXPECT_EQ(5000, NearestCurveSampleCount({0, 0}, {2600, 0})); }},
    {"TooFewSamplesFindNothing",
     [] {
         EXPECT_EQ(2, NearestCurveSampleCount({0, 0}, {1, 0}));
         POINT p{-7, -7};
         // A segment one pixel long yields two samples, which is too few to search, and the output
         // stays untouched.
         EXPECT_FALSE(NearestCurvePoint({{{0, 0}, {1, 5}, {2, 5}, {3, 0}}}, {0, 0}, {1, 0}, &p));
         ExpectPoint({-7, -7}, p);
     }},
    {"NearestCurvePointIsTheApex",
     [] {
         POINT p{};
         ASSERT_TRUE(NearestCurvePoint({{{-500, -200}, {-470, -300}, {-430, -300}, {-400, -200}}}, {-500, -300},
                                       {-400, -300}, &p));
         // At the middle of the curve the height is (-200 - 900 - 900 - 200) / 8 = -275, the
         // closest it comes to the segment at -300.
         EXPECT_EQ(-275, p.y);
         EXPECT_NEAR(-450, p.x, 6);  // the samples near the apex all truncate to its height
     }},
    {"NearestCurvePointTiesKeepTheLater",  // every sample lies on the segment
     [] {
         POINT p{};
         ASSERT_TRUE(NearestCurvePoint({{{0, 0}, {33, 0}, {66, 0}, {100, 0}}}, {0, 0}, {100, 0}, &p));
         // All distances are zero, so the last sample wins; keeping the first would give (0, 0).
         ExpectPoint({100, 0}, p);
     }},
    {"SampledCurve",
     [] {
         const BezierCurve curve{{{0, 0}, {0, 100}, {100, 100}, {100, 0}}};
         EXPECT_TRUE(SampleBezier(curve, 0).empty());
         // One sample is a case of its own, since spacing samples from end to end divides by the
         // count less one.
         ASSERT_EQ(1u, SampleBezier(curve, 1).size());
         const auto samples = SampleBezier(curve, 3);
         ASSERT_EQ(3u, samples.size());
         ExpectPoint({0, 0}, samples[0]);
         // At the middle, x is (0 + 0 + 300 + 100) / 8 = 50 and y is (0 + 300 + 300 + 0) / 8 = 75.
         ExpectPoint({50, 75}, samples[1]);
         ExpectPoint({100, 0}, samples[2]);
         ExpectPoint({100, 0}, BezierPoint(7.0, curve));  // held to the curve's end
     }},

    {"LineIntersectionOfTwoVerticals",
     [] {
         POINT p{};
         EXPECT_FALSE(LineIntersection({3, 0}, {3, 10}, {5, 0}, {5, 10}, &p));
     }},
    {"LineIntersectionOfParallels",
     [] {
         POINT p{};
         EXPECT_FALSE(LineIntersection({0, 0}, {10, 10}, {0, 5}, {10, 15}, &p));
     }},
    {"LineIntersectionCrossing",
     [] {
         POINT p{};
         ASSERT_TRUE(LineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, &p));
         ExpectPoint({5, 5}, p);
     }},
    {"LineIntersectionWithAVertical",
     [] {
         POINT p{};
         // At x 3 the slanted line is at 1.5, cut to 1. The vertical line is tried as the first
         // and then as the second argument, and the result must not depend on it.
         ASSERT_TRUE(LineIntersection({3, 0}, {3, 10}, {0, 0}, {10, 5}, &p));
         ExpectPoint({3, 1}, p);
         ASSERT_TRUE(LineIntersection({0, 0}, {10, 5}, {3, 0}, {3, 10}, &p));
         ExpectPoint({3, 1}, p);
     }},
    {"LineIntersectionTruncatesTowardZero",  // x = -2.5: truncated first, y taken from it
     [] {
         POINT p{};
         ASSERT_TRUE(LineIntersection({0, 0}, {10, 10}, {0, -5}, {-5, 0}, &p));
         // Rounding down would give x -3. The y comes from the first line, since the second line
         // has y -3 at x -2.
         ExpectPoint({-2, -2}, p);
     }},
    {"LineIntersectionBeyondAnyPixel",
     [] {
         POINT p{-7, -7};
         // These lines do cross, at x = -(1 << 30), but a crossing that far out is refused just
         // like parallel lines, and the output is left alone.
         EXPECT_FALSE(LineIntersection({0, 0}, {10, 0}, {0, 1}, {1 << 30, 2}, &p));
         ExpectPoint({-7, -7}, p);
     }},
    {"PointsBounds",
     [] {
         const RECT none = PointsBounds({});
         EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
         // Right and bottom are the largest coordinates themselves, 4 and 5, not one past them as
         // in a usual RECT.
         const RECT r = PointsBounds({{3, -2}, {-1, 5}, {4, 0}});
         EXPECT_TRUE(r.left == -1 && r.top == -2 && r.right == 4 && r.bottom == 5);
     }},
    {"FlippedPaths",
     [] {
         const RECT page{0, 0, kPageW, kPageH};
         Outline path;
         path.AddLines({{10, 20}, {30, 40}, {50, 60}});
         FlipPathVertical(&path, page);
         ExpectPoint({10, 280}, path.Points()[0]);
         FlipPathHorizontal(&path, page);
         // The flips add up: (30, 40) became (30, 260) in the vertical flip, and the horizontal
         // one turns x into 400 - 30 = 370.
         ExpectPoint({370, 260}, path.Points()[1]);
     }},

    {"SnapToTheRightEdge", [] { ExpectSnap({790, 300}, {801, 300}); }},
    {"SnapToTheTopEdge", [] { ExpectSnap({500, 210}, {500, 200}); }},
    {"SnapToTheBottomEdge", [] { ExpectSnap({500, 495}, {500, 502}); }},
    {"SnapToTheMirroredPagesLeftEdge", [] { ExpectSnap({0, 300}, {-3, 300}); }},
    {"SnapTiePrefersTheHorizontalEdge", [] { ExpectSnap({791, 210}, {791, 200}); }},
    {"SnapTiePrefersTheTop", [] { ExpectSnap({400, 351}, {400, 200}); }},
    {"SnapOnTheSnappingRectangle", [] { ExpectSnap({801, 502}, {801, 502}); }},
    {"NoSnapRightOfThePage", [] { ExpectNoSnap({802, 300}); }},
    {"NoSnapAboveThePage", [] { ExpectNoSnap({500, 199}); }},
    {"NoSnapBelowThePage", [] { ExpectNoSnap({500, 503}); }},
    {"NoSnapLeftOfTheMirroredPage", [] { ExpectNoSnap({-4, 300}); }},

    {"CornerTopWhenThePointerMovesDown", [] { ExpectCorner({801, 301}, {700, 400}, {800, 201}); }},
    {"CornerBottomWhenThePointerMovesUp", [] { ExpectCorner({801, 400}, {700, 300}, {800, 501}); }},
    {"CornerNearestEdgeWhenLevel", [] { ExpectCorner({801, 450}, {700, 450}, {800, 501}); }},
    {"CornerLevelTieTakesTheBottom", [] { ExpectCorner({801, 351}, {700, 351}, {800, 501}); }},
    {"CornerOfTheMirroredPage", [] { ExpectCorner({400, 200}, {300, 300}, {0, 201}); }},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of GeometryCase.
// Without it, a parameter would be printed as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class PageTurnGeometry : public testing::TestWithParam<GeometryCase> {};

// An ASSERT that fails inside a row returns only from the function it stands in, so it ends a
// check early without touching other rows.
TEST_P(PageTurnGeometry, Holds) { GetParam().check(); }

// The last argument turns each row's name into the test's suffix, as in
// Cases/PageTurnGeometry.Holds/HorizontalDrag, which lets a single row be picked with a filter
// instead of by its index.
INSTANTIATE_TEST_SUITE_P(Cases, PageTurnGeometry, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

}  // namespace
