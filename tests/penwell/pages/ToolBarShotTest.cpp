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
    WriteFormattedChinese(box.editor);
    HWND bar = ShowFor(box);
    ASSERT_TRUE(bar);
    toolbartest::Pump(50);
    POINT origin;
    VantleDc shot = ShotOfPage(page.get(), bar, &origin);
    KeepShot(shot.get(), L"toolbar.png");
    ExpectToolBarUnderFormattedText(shot.get(), RectFrom(box.wnd, origin), RectFrom(bar, origin));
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
    KeepShot(shot.get(), L"iconpicker.png");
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
