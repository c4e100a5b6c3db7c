// Benchmark of the page curl on a 1000 x 700 page: the fold's geometry alone, whole drawn frames along a
// hand's turn, and putting a frame on the screen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "GdiplusUtils.h"
#include "PageTurn.h"
#include "Profiler.h"
#include "Raii.h"
#include "ShadowImage.h"

namespace {

constexpr int kPageW = 1000, kPageH = 700;

void BenchGeometry() {
    CPageTurn turn;
    turn.SetFrame(kPageW, kPageH);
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

// The flap's drop shadow alone: a page-sized slanted flap (a quadrilateral with two diagonal edges,
// as the fold leaves it) blurred by 64 pixels, the plane grown by the radius on every side.
void BenchShadowBlur(bool profile) {
    constexpr int kRadius = 64;
    const int w = kPageW + 2 * kRadius, h = kPageH + 2 * kRadius;
    std::vector<BYTE> flap(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < kPageH; ++y) {
        // Left edge slanting in from the fold, right edge slanting the other way.
        const int left = 300 * (kPageH - y) / kPageH, right = kPageW - 200 * y / kPageH;
        for (int x = left; x < right; ++x) flap[static_cast<size_t>(y + kRadius) * w + x + kRadius] = 255;
    }
    std::vector<double> ms;
    std::vector<BYTE> plane;
    std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
    for (int i = 0; i < 15; ++i) {
        plane = flap;
        const auto begin = bench::Clock::now();
        BlurAlphaPlane(plane.data(), kRadius, kRadius, h, w);
        ms.push_back(bench::Seconds(begin) * 1000);
    }
    profiler.reset();
    unsigned long long sum = 0;
    for (BYTE v : plane) sum += v;
    std::printf("page curl shadow blur (BlurAlphaPlane, radius 64, %dx%d plane of a page-sized flap): median %.2f ms"
                " (checksum %llu)\n",
                w, h, bench::Median(ms), sum);
}

// A page-like picture: a soft vertical gradient with ruled lines.
std::unique_ptr<Gdiplus::Bitmap> RuledPage(Gdiplus::Color top, Gdiplus::Color bottom) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(kPageW, kPageH, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap.get());
    Gdiplus::LinearGradientBrush ground(Gdiplus::Point(0, 0), Gdiplus::Point(0, kPageH), top, bottom);
    graphics.FillRectangle(&ground, 0, 0, kPageW, kPageH);
    Gdiplus::Pen rule(Gdiplus::Color(255, 120, 140, 200));
    for (int y = 40; y < kPageH; y += 28) graphics.DrawLine(&rule, 30, y, kPageW - 30, y);
    return bitmap;
}

LRESULT CALLBACK PageProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) { return ::DefWindowProcW(wnd, msg, w, l); }

struct FrameTimes {
    std::vector<double> ms;
    int drawn = 0;
    double Median() const { return bench::Median(ms); }
    double Worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

}  // namespace

void BenchPageTurn(bool profile) {
    BenchGeometry();
    BenchShadowBlur(profile);

    WNDCLASSW wc{};
    wc.lpfnWndProc = PageProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PageTurnBenchPage";
    ::RegisterClassW(&wc);
    raii::Window page(::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, kPageW, kPageH, nullptr, nullptr,
                                        wc.hInstance, nullptr));
    CPageTurn turn;
    if (!page || !turn.Init(page.get())) {
        std::printf("page curl frames: no page window\n");
        return;
    }
    turn.SetCurrentPicture(RuledPage(Gdiplus::Color(255, 250, 246, 230), Gdiplus::Color(255, 236, 226, 200)));
    turn.SetNextPicture(RuledPage(Gdiplus::Color(255, 230, 244, 250), Gdiplus::Color(255, 200, 222, 236)));
    turn.SetBackPicture(RuledPage(Gdiplus::Color(255, 240, 240, 240), Gdiplus::Color(255, 210, 210, 210)));

    // A hand's turn: taken near the bottom-right corner, carried up and over to the left, the leaf
    // fading out at the end; and a straight pull along the middle.
    const int frames = 60;
    auto handPoint = [](int i) { return POINT{900 - 30 * i, 690 - 5 * i}; };
    auto straightPoint = [](int i) { return POINT{980 - 32 * i, 350}; };
    FrameTimes hand, straight, present;
    {
        std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < frames; ++i) {
                auto begin = bench::Clock::now();
                const bool drawn = turn.DrawFrame(turn.ToOverlay({995, 699}), turn.ToOverlay(handPoint(i)));
                hand.ms.push_back(bench::Seconds(begin) * 1000);
                hand.drawn += drawn;
                begin = bench::Clock::now();
                straight.drawn += turn.DrawFrame(turn.ToOverlay({999, 350}), turn.ToOverlay(straightPoint(i)));
                straight.ms.push_back(bench::Seconds(begin) * 1000);
            }
    }
    for (int i = 0; i < frames; ++i) {
        turn.DrawFrame(turn.ToOverlay({995, 699}), turn.ToOverlay(handPoint(i)));
        const auto begin = bench::Clock::now();
        turn.Present();
        present.ms.push_back(bench::Seconds(begin) * 1000);
    }
    turn.HideOverlay();
    const SIZE overlay = turn.OverlaySize();
    std::printf("page curl frame on a 1000x700 page (overlay %ldx%ld), a corner turned: median %.2f ms, worst %.2f ms"
                " (%d of %d drawn; goal under 16 ms)\n",
                overlay.cx, overlay.cy, hand.Median(), hand.Worst(), hand.drawn, static_cast<int>(hand.ms.size()));
    std::printf("page curl frame, a straight pull: median %.2f ms, worst %.2f ms (%d of %d drawn)\n", straight.Median(),
                straight.Worst(), straight.drawn, static_cast<int>(straight.ms.size()));
    std::printf("page curl frame put on the screen (UpdateLayeredWindow): median %.2f ms, worst %.2f ms\n",
                present.Median(), present.Worst());
}
