// The track bar and progress skins on real controls in a skinned dialog: the percentage label at the
// position the control holds, a picture without any native pixel, and progress labels and bars for
// ordinary, empty and offset ranges.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <climits>
#include <cmath>
#include <string>

#include "AppTheme.h"
#include "ControlTestDialog.h"
#include "TProgressCtrl.h"
#include "SurfaceFixture.h"
#include "TSliderCtrl.h"

using namespace controltest;

namespace {

class SliderSkin : public ControlTest {
protected:
    HWND Slider(RECT r = {10, 10, 260, 40}) {
        HWND w = Control(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_NOTICKS | TBS_BOTH, r, 0, 400);
        ::SendMessageW(w, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        return w;
    }
};

// Pixels that neither the skin's colour nor its text would give: the control's own painting. Text is
// black and smoothed, over nothing or over the application colour, so every pixel of the skin is the
// application colour darkened by some factor, premultiplied.
bool Foreign(uint32_t p, uint32_t app) {
    if (Alpha(p) == 0) return false;
    const double k = static_cast<double>(Green(p)) / Green(app);
    auto fits = [k](uint32_t got, uint32_t of) { return std::abs(static_cast<double>(got) - k * of) <= 4.0; };
    return !(fits(Red(p), Red(app)) && fits(Blue(p), Blue(app)));
}

TEST_F(SliderSkin, TheLabelShowsWhatIsLeftOfTheHeldPosition) {
    HWND w = Slider();
    TSliderCtrl* skin = FindTSliderCtrl(w);
    ASSERT_TRUE(skin);
    EXPECT_EQ(LastAttachedSub(w), skin);
    EXPECT_TRUE(skin->LabelText().empty());
    TSliderT(w, L"透明度：");
    EXPECT_EQ(skin->label, L"透明度：");
    struct Case {
        int pos;
        const wchar_t* label;
        int held;
    };
    const Case cases[] = {{30, L"透明度：%70", 30}, {150, L"透明度：%0", 100}, {0, L"透明度：%100", 0}, {-20, L"透明度：%100", 0}};
    for (const Case& c : cases) {
        ::SendMessageW(w, TBM_SETPOS, TRUE, c.pos);
        EXPECT_EQ(skin->lastPos, c.held) << c.pos;
        EXPECT_EQ(skin->LabelText(), c.label) << c.pos;
    }
    // Keys move the thumb, and the skin follows.
    ::SendMessageW(w, TBM_SETPOS, TRUE, 50);
    ::SendMessageW(w, WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(skin->lastPos, static_cast<int>(::SendMessageW(w, TBM_GETPOS, 0, 0)));
    EXPECT_NE(skin->lastPos, 50);
    // So does a release after the control moved on its own.
    WNDCLASSW wc = {};
    ASSERT_TRUE(::GetClassInfoW(nullptr, TRACKBAR_CLASSW, &wc));
    ::CallWindowProcW(wc.lpfnWndProc, w, TBM_SETPOS, TRUE, 20);
    EXPECT_NE(skin->lastPos, 20);
    ::SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(skin->lastPos, 20);
    ::CallWindowProcW(wc.lpfnWndProc, w, TBM_SETPOS, TRUE, 25);
    ::SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(skin->lastPos, 25);
    // A null label is none; other windows are left alone.
    TSliderT(w, nullptr);
    EXPECT_TRUE(skin->LabelText().empty());
    TSliderT(dialog_.get(), L"x");
    TSliderT(nullptr, L"x");
}

TEST_F(SliderSkin, ThePictureIsAThinThumbAThinChannelAndTheLabel) {
    HWND w = Slider({10, 10, 260, 44});
    TSliderT(w, L"透明度：");
    ::SendMessageW(w, TBM_SETPOS, TRUE, 30);
    const uint32_t app = painttest::Premultiply(GetAppColor());
    RECT thumb = {}, channel = {};
    ::SendMessageW(w, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    ::SendMessageW(w, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    ASSERT_GT(thumb.right - thumb.left, 4);
    raii::SurfaceDc s = Render(w);
    const RECT c = ClientInRender(w);
    const int d = (thumb.right - thumb.left - 4) / 2;
    const int barLeft = c.left + thumb.left + d, barRight = c.left + thumb.right - d;
    const int my = c.top + (thumb.top + thumb.bottom) / 2;
    EXPECT_EQ(PixelAt(s.get(), barLeft, c.top + thumb.top + 1), app);
    EXPECT_EQ(PixelAt(s.get(), barRight - 1, c.top + thumb.top + 1), app);
    EXPECT_EQ(Alpha(PixelAt(s.get(), barLeft - 1, c.top + thumb.top + 1)), 0u);
    EXPECT_EQ(Alpha(PixelAt(s.get(), barRight, c.top + thumb.top + 1)), 0u);
    // The channel: two pixels high around its middle, from d inside its left end.
    const int chMid = c.top + (channel.top + channel.bottom) / 2;
    const int chX = c.left + channel.left + d + 1;
    int channelRows = 0;
    for (int y = c.top; y < c.bottom; ++y) channelRows += PixelAt(s.get(), chX, y) == app;
    EXPECT_EQ(channelRows, 2);
    EXPECT_EQ(PixelAt(s.get(), chX, chMid), app);
    // The label starts right of the bar.
    EXPECT_GT(Count(s.get(), RECT{barRight, c.top, c.right, c.bottom}, InkLike), 20);
    EXPECT_EQ(Count(s.get(), RECT{c.left, c.top, barLeft, my}, InkLike), 0);
    // Nothing but the skin's own colours.
    EXPECT_EQ(Count(s.get(), RECT{}, [app](uint32_t p) { return Foreign(p, app); }), 0);
    // At the far right the label is right-aligned to the client instead.
    ::SendMessageW(w, TBM_SETPOS, TRUE, 100);
    raii::SurfaceDc end = Render(w);
    ::SendMessageW(w, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    EXPECT_GT(Count(end.get(), RECT{c.left, c.top, c.left + thumb.left, c.bottom}, InkLike), 20);
}

// Counts the messages that reach a window's own procedure.
struct NativeCounts {
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_PAINT) ++paints;
        if (msg == WM_ERASEBKGND) ++erases;
        return ::CallWindowProcW(original, w, msg, wParam, lParam);
    }
    static inline WNDPROC original = nullptr;
    static inline int paints = 0, erases = 0;
};

TEST_F(SliderSkin, TheControlsOwnPaintingNeverRuns) {
    HWND w = Unskinned(TRACKBAR_CLASSW, L"", TBS_HORZ, {10, 10, 260, 40});
    ASSERT_TRUE(w);
    NativeCounts::original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NativeCounts::Proc)));
    ASSERT_TRUE(TSubWnd(w));
    ASSERT_TRUE(FindTSliderCtrl(w));
    ::InvalidateRect(w, nullptr, TRUE);
    ::UpdateWindow(w);
    RECT dirty;
    EXPECT_FALSE(::GetUpdateRect(w, &dirty, FALSE));
    raii::WindowDc dc(w);
    EXPECT_EQ(::SendMessageW(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 1);
    EXPECT_EQ(NativeCounts::paints, 0);
    EXPECT_EQ(NativeCounts::erases, 0);
}

TEST(ProgressBar, BarEndIsTheClampedShareOfTheRange) {
    struct Case {
        int low, high, pos, width, end;
    };
    const Case cases[] = {
        {0, 100, 20, 200, 40},   {0, 100, 100, 200, 200}, {0, 100, 150, 200, 200}, {0, 100, -5, 200, 0},
        {0, 0, 0, 200, 0},       {50, 100, 75, 200, 100}, {50, 100, 10, 200, 0},   {100, 50, 70, 200, 0},
        {INT_MIN, INT_MAX, 0, 200, 100}, {0, 100, 50, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBarEnd(c.low, c.high, c.pos, c.width), c.end) << c.low << ".." << c.high << " at " << c.pos;
}

class ProgressSkin : public ControlTest {
protected:
    HWND Progress(int low, int high, int pos, RECT r = {10, 10, 310, 40}) {
        HWND w = Control(PROGRESS_CLASSW, L"", 0, r);
        ::SendMessageW(w, PBM_SETRANGE32, low, high);
        ::SendMessageW(w, PBM_SETPOS, pos, 0);
        return w;
    }
    // Columns of the label band (below the bar) that hold ink.
    static std::vector<bool> InkColumns(HDC s, RECT c) {
        std::vector<bool> cols(c.right - c.left);
        for (int x = c.left; x < c.right; ++x)
            for (int y = c.top + kProgressBand; y < c.bottom; ++y)
                if (InkLike(PixelAt(s, x, y))) cols[x - c.left] = true;
        return cols;
    }
};

TEST_F(ProgressSkin, LabelsShowTheLimitsAndThePositionWithoutOverlapping) {
    const uint32_t app = painttest::Premultiply(GetAppColor());
    struct Case {
        int low, high, pos;
        int barEnd;               // in a 300-pixel-wide bar
        bool positionLabel;
    };
    const Case cases[] = {{0, 100, 100, 300, false}, {0, 100, 20, 60, true}, {0, 100, 80, 240, true},
                          {0, 100, 1, 3, true}, {50, 100, 75, 150, true}, {0, 0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " at " << c.pos);
        HWND w = Progress(c.low, c.high, c.pos);
        ASSERT_TRUE(w);
        PBRANGE range = {};
        ::SendMessageW(w, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        ASSERT_EQ(range.iLow, c.low);
        ASSERT_EQ(range.iHigh, c.high);
        raii::SurfaceDc s = Render(w);
        const RECT r = ClientInRender(w);
        // The outline, and the bar up to its end.
        EXPECT_EQ(PixelAt(s.get(), r.left + 150, r.top), app);
        if (c.barEnd > 1) EXPECT_EQ(PixelAt(s.get(), r.left + c.barEnd - 1, r.top + 3), app);
        if (c.barEnd < 299) EXPECT_EQ(Alpha(PixelAt(s.get(), r.left + c.barEnd + 1, r.top + 3)), 0u);
        // Ink in the label band: the low limit at the left, the high limit at the right, and the
        // position at the bar's end only when it is not the high limit.
        const std::vector<bool> cols = InkColumns(s.get(), r);
        int runs = 0;
        for (size_t x = 0; x < cols.size(); ++x) runs += cols[x] && (x == 0 || !cols[x - 1]);
        EXPECT_TRUE(cols.size() > 3 && (cols[0] || cols[1] || cols[2]));
        EXPECT_TRUE(cols.back() || cols[cols.size() - 2] || cols[cols.size() - 3]);
        const int middle = (c.barEnd > 20 && c.barEnd < 280) ? c.barEnd : -1;
        if (middle > 0) {
            bool nearBar = false;
            for (int x = std::max(0, middle - 30); x < std::min(300, middle + 30); ++x) nearBar = nearBar || cols[x];
            EXPECT_EQ(nearBar, c.positionLabel);
        }
        if (!c.positionLabel) {
            int inked = 0;
            for (int x = 40; x < 260; ++x) inked += cols[x];
            EXPECT_EQ(inked, 0);
        }
        ::DestroyWindow(w);
    }
}

TEST_F(ProgressSkin, ThePositionLabelKeepsClearOfTheLimitLabels) {
    // At 1 of 0..100 the position starts after the low limit's label, not over it.
    HWND w = Progress(0, 100, 1);
    raii::SurfaceDc s = Render(w);
    const RECT r = ClientInRender(w);
    const std::vector<bool> cols = InkColumns(s.get(), r);
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < static_cast<int>(cols.size()); ++x)
        if (cols[x] && (x == 0 || !cols[x - 1])) runs.push_back({x, x});
        else if (cols[x]) runs.back().second = x;
    ASSERT_GE(runs.size(), 2u);
    // "0" then "1": two separate glyph runs at the left, the limit's first.
    EXPECT_LT(runs[0].second, runs[1].first);
    EXPECT_LT(runs[1].first, 30);
    // At 99 the position ends before the high limit's label.
    HWND high = Progress(0, 100, 99, {10, 50, 310, 80});
    raii::SurfaceDc t = Render(high);
    const std::vector<bool> hc = InkColumns(t.get(), ClientInRender(high));
    int lastRunStart = -1, prevRunEnd = -1, runsSeen = 0;
    for (int x = 0; x < static_cast<int>(hc.size()); ++x) {
        if (hc[x] && (x == 0 || !hc[x - 1])) {
            ++runsSeen;
            lastRunStart = x;
        }
        if (hc[x] && x + 1 < static_cast<int>(hc.size()) && !hc[x + 1] && x < 280) prevRunEnd = x;
    }
    EXPECT_GE(runsSeen, 3);
    EXPECT_GT(lastRunStart, 250);
    EXPECT_LT(prevRunEnd, lastRunStart);
}

TEST_F(ProgressSkin, AnEmptyControlDrawsNothing) {
    HWND w = Progress(0, 100, 50, {10, 10, 10, 10});
    ASSERT_TRUE(w);
    Surface s(20, 20);
    RECT area = {0, 0, 20, 20};
    TPaintRequest request = {area, s.get(), 0, 0};
    ::SendMessageW(w, TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(Count(s.get(), RECT{}, Painted), 0);
}

}  // namespace
