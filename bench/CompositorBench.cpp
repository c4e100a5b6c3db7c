// Benchmarks of the compositor (a 1000 x 700 root with 50 children, whole and 64 x 64 dirty areas, composing
// and presenting apart) and of a message through a chain.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "Profiler.h"
#include "TSub.h"
#include "TSubHdc.h"
#include "VantleApi.h"

namespace {

// Time the windows spend in their own painting, which the compositor only asks for.
double g_ownPaintMs = 0;

// Every window paints its client area with a translucent solid colour through AlphaBlend.
LRESULT CALLBACK BenchProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window draws into the request's DC instead of fetching a DC of its own.
    if (msg == TM_PAINTTODC && lParam) {
        auto* request = reinterpret_cast<TPaintRequest*>(lParam);
        // One translucent pixel, made on first use and kept for the process; AlphaBlend stretches
        // it over the area. It exists before the clock starts, so making it does not count as
        // painting.
        static HDC solid = [] {
            HDC dc = ::CreateCompatibleDC(nullptr);
            BITMAPINFO info = {};
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB};
            void* bits = nullptr;
            ::SelectObject(dc, ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            *static_cast<DWORD*>(bits) = 0xC0603000;  // premultiplied
            return dc;
        }();
        const auto start = std::chrono::steady_clock::now();
        RECT client, met;
        ::GetClientRect(wnd, &client);
        // The area's top-left corner is the origin of the request's DC, so the met part is shifted
        // by it: an area starting at x = -20 meets a client starting at 0 and is drawn at x = 20.
        if (::IntersectRect(&met, &client, &request->area)) {
            BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ::AlphaBlend(request->hdc, met.left - request->area.left, met.top - request->area.top, met.right - met.left,
                         met.bottom - met.top, solid, 0, 0, 1, 1, bf);
        }
        // Added up over all windows and frames; the caller clears the sum before a measurement and
        // divides it by the frames.
        g_ownPaintMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return TPAINT_CLIENT;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

}  // namespace

// Paints once untimed, then for a whole frame and for a small area times both steps together,
// composing alone and presenting alone. BenchCompositor calls it twice; the second registration
// fails because the class exists, and the windows use the first one.
void BenchCompositorRoot(DWORD exStyle, const char* kind, bool profile) {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = BenchProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchPaintWnd";
    ::RegisterClassExW(&wc);
    // The children created below are 110 x 150 at steps of 98 x 138, so neighbours overlap by 12
    // pixels. The dirty area from (300, 200) to (364, 264) therefore meets two of them, in the
    // third and fourth columns of the second row.
    HWND root = ::CreateWindowExW(exStyle, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    // Each child carries a chain as every skinned window does.
    for (int i = 0; i < 50; ++i)
        TSubWndAddType(::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, (i % 10) * 98, (i / 10) * 138,
                                         110, 150, root, nullptr, wc.hInstance, nullptr),
                       SUB_HDC);
    TSubWndAddType(root, SUB_HDC);
    TDoInvalidateAndPaint(root, 0, 0, 0, 0);

    const int frames = 200;
    // The empty rectangle stands for the whole window; the label below tells the two cases apart
    // by it.
    const RECT whole = {}, dirty = {300, 200, 364, 264};
    // Milliseconds per frame of one call over all frames.
    auto perFrame = [&](auto&& call) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) call();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    };
    for (const RECT& area : {whole, dirty}) {
        const char* what = ::IsRectEmpty(&area) ? "whole 1000x700 frame" : "64x64 dirty area";
        double both = perFrame([&] { TDoInvalidateAndPaint(root, area.left, area.top, area.right, area.bottom); });
        double compose, present;
        {
            // The profiler covers the composing alone. It suspends this thread for each sample, so
            // a profiled composing time includes those pauses.
            std::unique_ptr<bench::SamplingProfiler> profiler(profile ? new bench::SamplingProfiler : nullptr);
            // The combined measurement above has added to the sum as well.
            g_ownPaintMs = 0;
            compose = perFrame([&] { TDoInvalidate(root, area); });
        }
        const double own = g_ownPaintMs / frames;
        present = perFrame([&] { TDoPaint(root, area); });
        std::printf("%s root, 50 children, %s: compose and present %.2f ms; composing %.3f ms (of which the windows' "
                    "own painting %.3f ms, the compositor %.3f ms), presenting %.2f ms\n",
                    kind, what, both, compose, own, compose - own, present);
    }

    ::DestroyWindow(root);
}

namespace {

// A chain member that handles nothing: what every message costs in the shared procedure.
class IdleSub : public TSub {
public:
    explicit IdleSub(UINT type) { typeId = type; }
};

// Sending to a window of the same thread calls its procedure directly, without the queue, so the
// mean, in microseconds, is the cost of the dispatch itself.
double MessageCost(HWND wnd) {
    const int count = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) ::SendMessageW(wnd, WM_USER + 77, i, 0);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
}

// Needs the window class that BenchCompositorRoot registers, so it must run after it. The two
// windows differ only in the chain: the second cost minus the first is what the four members add.
void BenchChainMessage() {
    HWND plain = ::CreateWindowExW(0, L"BenchPaintWnd", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    HWND chained = ::CreateWindowExW(0, L"BenchPaintWnd", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    for (UINT type : {1u, 8u, 32u, 64u}) (new IdleSub(type))->Attach(chained, TSubWndProc);
    double base = MessageCost(plain), chain = MessageCost(chained);
    std::printf("one message: plain window procedure %.3f us, through a chain of four objects %.3f us\n", base, chain);
    ::DestroyWindow(chained);
    ::DestroyWindow(plain);
}

}  // namespace

void BenchCompositor(bool profile) {
    BenchCompositorRoot(WS_EX_LAYERED, "layered", profile);
    BenchCompositorRoot(0, "plain", false);
    BenchChainMessage();
}
