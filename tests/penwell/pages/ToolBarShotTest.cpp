// A picture of the page with the tool bar shown under a box of formatted Chinese text, through the
// compositor: the bar and the box are checked by their pixels, and the picture is written as a PNG when
// PENWELL_SHOTS names a folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Pixels.h"
#include "SqlFunctions.h"
#include "SurfacePng.h"
#include "ThemeColors.h"
#include "ToolBarFixture.h"
#include "VantleDc.h"
#include "WindowShot.h"

using toolbartest::FakeBox;
using toolbartest::ToolBarTest;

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
    RenderWindowAt(bar, shot.get(), origin);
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

TEST_F(ToolBarTest, TheIconPickerShowsItsIconsAboveItsButtonsAndTheirLine) {
    FakeBox& box = Box({30, 30, 330, 150});
    for (int i = 0; i < 3; ++i) {
        const std::wstring idt = L"Icon_shot_" + std::to_wstring(i);
        const std::wstring png = dir.File(idt + L".png");
        VantleDc square(TCreateColorHDC(nullptr, 32, 32, 0));
        TGdiPlusFillRectangle(square.get(), 0xFF000000 | (0xC02020 >> (i * 4)), 0, 0, 32, 32);
        ASSERT_TRUE(surfacepng::SavePng(square.get(), png));
        ASSERT_TRUE(SetRecord(db, L"Idt", L"T_IconS", L"Idt", idt, nullptr,
                              {{L"width", L"32"}, {L"height", L"32"}, {L"DateTime", L"2025-01-0" + std::to_wstring(i + 1)},
                               {L"FileTitle", L".png"}}));
        ASSERT_TRUE(WriteBlobField(db, L"IconData", L"T_IconS", L"Idt", idt, png));
    }
    ShowFor(box);
    Click(CDlgMenuRichEdit::kLineIcon);
    CDlgIconManager& icons = g_RichEditToolBar.IconPicker();
    HWND wnd = icons.Handle();
    ASSERT_TRUE(wnd && ::IsWindowVisible(wnd));
    ASSERT_EQ(3, icons.Grid().GetItemCount());
    RECT w;
    ::GetWindowRect(wnd, &w);
    VantleDc shot(TCreateColorHDC(nullptr, w.right - w.left, w.bottom - w.top, 0));
    TPaintHDC(wnd, shot.get(), RECT{}, 0);
    if (const char* folder = std::getenv("PENWELL_SHOTS")) {
        std::string f(folder);
        EXPECT_TRUE(surfacepng::SavePng(shot.get(), std::wstring(f.begin(), f.end()) + L"\\iconpicker.png"));
    }
    // The line: 64 pixels at the right edge, 3 above the buttons, in the theme colour.
    RECT add;
    TToParentRect(&add, ::GetDlgItem(wnd, CDlgIconManager::kAdd));
    POINT corner = {0, 0};
    ::ClientToScreen(wnd, &corner);
    const int dx = corner.x - w.left, dy = corner.y - w.top;
    RECT client;
    ::GetClientRect(wnd, &client);
    const int y = add.top - 3 + dy;
    EXPECT_EQ(g_AppColor, PixelAt(shot.get(), client.right - 1 + dx, y));
    EXPECT_EQ(g_AppColor, PixelAt(shot.get(), client.right - 64 + dx, y));
    EXPECT_NE(g_AppColor, PixelAt(shot.get(), client.right - 66 + dx, y));
    // The first tile shows its picture.
    const ViewItem* tile = icons.Grid().GetItem(0);
    ASSERT_TRUE(tile);
    RECT grid;
    TToParentRect(&grid, icons.Grid().Handle());
    const RECT t = tile->ScreenRect(0, 0);
    const uint32_t centre = PixelAt(shot.get(), grid.left + (t.left + t.right) / 2 + dx, grid.top + (t.top + t.bottom) / 2 + dy);
    EXPECT_EQ(0xFFC02020u, centre);
}
