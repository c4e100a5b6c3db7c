// Benchmark of the page curl's geometry: the fold, its clipped paths and the shadow region of one frame.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "GdiplusUtils.h"
#include "PageTurn.h"

void BenchPageTurn() {
    CPageTurn turn;
    turn.SetFrame(1000, 700);
    EnsureGdiplus();
    Gdiplus::Bitmap pixel(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&pixel);
    // A drag from the bottom edge up and to the left, as a hand turns a page, over 100 frames.
    const POINT start{600, 701}, corner{1000, 700};
    const int frames = 100, rounds = 5;
    int drawn = 0;
    auto begin = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < frames; ++i) {
            const POINT current{600 - 14 * i, 690 - 4 * i};
            PageFold fold;
            if (!turn.ComputeFold(corner, start, current, &fold)) continue;
            turn.FlapOpacity(fold.o, corner, fold.foldWidth);
            Gdiplus::RectF bounds;  // the drawing sizes the shadow's picture by it
            if (fold.shadow->GetBounds(&bounds, &graphics) == Gdiplus::Ok) ++drawn;
        }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() / (frames * rounds);
    std::printf("page curl geometry on a 1000x700 page (fold, clipped paths, shadow region; no drawing): %.3f ms per frame"
                " (%d of %d frames folded)\n",
                ms, drawn, frames * rounds);
}
