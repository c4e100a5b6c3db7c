// A picture of the page with the tool bar shown under a box of formatted Chinese text, through the
// compositor: the bar and the box are checked by their pixels, and the picture is written as a PNG when
// PENWELL_SHOTS names a folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Pixels.h"
#include "SurfacePng.h"
#include "ThemeColors.h"
#include "ToolBarFixture.h"
#include "VantleDc.h"

using toolbartest::FakeBox;
using toolbartest::ToolBarTest;

namespace {

// Whole window rendered at its place relative to the page's client origin.
void RenderAt(HWND wnd, HDC target, POINT origin) {
    RECT w;
    ::GetWindowRect(wnd, &w);
    VantleDc surface(TCreateColorHDC(nullptr, w.right - w.left, w.bottom - w.top, 0));
    TPaintHDC(wnd, surface.get(), RECT{}, 0);
    TAlphaBlend2(target, w.left - origin.x, w.top - origin.y, w.right - w.left, w.bottom - w.top, surface.get(), 0, 0,
                 255);
}

}  // namespace

TEST_F(ToolBarTest, ThePageWithTheToolBarOverFormattedChineseText) {
    FakeBox& box = Box({30, 30, 330, 150});
    TRichEditSetFontSize(box.editor, 16);
    box.Type(L"今天去公园散步，");
    TRichEditSetFontStyle(box.editor, 1);
    TRichEditSetTextColor(box.editor, 0xFFC00000);
    box.Type(L"阳光很好");
    TRichEditSetFontStyle(box.editor, 1);
    TRichEditSetTextColor(box.editor, 0xFF000000);
    box.Type(L"。|");
    TRichEditSetFontSize(box.editor, 12);
    TRichEditSetFontStyle(box.editor, 2 | 4);
    TRichEditSetTextBkColor(box.editor, 0xFFFFF080);
    box.Type(L"晚上写日记");
    HWND bar = ShowFor(box);
    ASSERT_TRUE(bar);
    toolbartest::Pump(50);

    RECT pageRect;
    ::GetClientRect(page.get(), &pageRect);
    POINT origin = {0, 0};
    ::ClientToScreen(page.get(), &origin);
    VantleDc shot(TCreateColorHDC(nullptr, pageRect.right, pageRect.bottom, 0));
    TPaintHDC(page.get(), shot.get(), RECT{}, 0);
    RenderAt(bar, shot.get(), origin);
    if (const char* folder = std::getenv("PENWELL_SHOTS")) {
        std::string f(folder);
        EXPECT_TRUE(surfacepng::SavePng(shot.get(), std::wstring(f.begin(), f.end()) + L"\\toolbar.png"));
    }
    // The bar is opaque white under the box, its icons drawn in the theme colour.
    RECT b, w;
    ::GetWindowRect(box.wnd, &b);
    ::GetWindowRect(bar, &w);
    ::OffsetRect(&w, -origin.x, -origin.y);
    ::OffsetRect(&b, -origin.x, -origin.y);
    EXPECT_EQ(b.bottom + 3, w.top);
    int tinted = 0, opaque = 0;
    for (int y = w.top; y < w.bottom; ++y)
        for (int x = w.left; x < w.right; ++x) {
            const uint32_t p = PixelAt(shot.get(), x, y);
            opaque += Alpha(p) == 255;
            tinted += (p & 0xFFFFFF) == (g_AppColor & 0xFFFFFF);
        }
    const int area = (w.right - w.left) * (w.bottom - w.top);
    EXPECT_EQ(area, opaque);
    EXPECT_GT(tinted, 22 * 10);  // every button's icon
    // The box shows its text: dark ink, red ink and the highlight.
    int dark = 0, red = 0, highlight = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
            const uint32_t p = PixelAt(shot.get(), x, y);
            dark += (p & 0xFFFFFF) == 0;
            red += (p & 0xFFFFFF) == 0xC00000;
            highlight += (p & 0xFFFFFF) == 0xFFF080;
        }
    EXPECT_GT(dark, 50);
    EXPECT_GT(red, 20);
    EXPECT_GT(highlight, 50);
}
