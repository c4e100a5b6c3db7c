// The settings page skinned as in the program and rendered through the compositor: written to
// "settings_page.png" beside the test program for looking at, and checked for its skinned parts.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include "CDlgLoginImageSet.h"
#include "GdiplusUtils.h"
#include "Pixels.h"
#include "ProgramDir.h"
#include "SettingsFixture.h"
#include "SurfacePng.h"
#include "TSub.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

using namespace settingstest;

RECT RectIn(HWND page, int id) {
    RECT r = {};
    TToParentRect(&r, ::GetDlgItem(page, id));
    return r;
}

int CountIn(HDC dc, const RECT& r, bool (*test)(uint32_t)) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += test(PixelAt(dc, x, y)) ? 1 : 0;
    return n;
}

uint32_t g_theme = 0;
bool IsTheme(uint32_t p) { return p == g_theme; }
bool IsInk(uint32_t p) { return Alpha(p) > 0x60 && Red(p) < 0x60 && Green(p) < 0x60 && Blue(p) < 0x60; }
bool IsWhite(uint32_t p) { return p == 0xFFFFFFFF; }

class SettingsPageShotTest : public SettingsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(TSubApp(nullptr));
        SettingsTest::SetUp();
        TSubWndAddType(host_.get(), SUB_HDC);
        TSetAppUI_Font(L"宋体", FALSE);
    }
    void TearDown() override {
        SettingsTest::TearDown();
        ExitSubclassing();
    }
};

TEST_F(SettingsPageShotTest, RenderedPageShowsItsHeadingsSwatchesAndTexts) {
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), L"ClickCreateRichEdit", L"1", nullptr));
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), L"UI_Font", L"文泉驿", nullptr));
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), L"DefRichEditFont", L"DejaVu Sans", nullptr));
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), L"DefRichEditFontSize", L"12", nullptr));
    Open();
    ::ShowWindow(host_.get(), SW_SHOWNOACTIVATE);
    ::ShowWindow(Page(), SW_SHOW);
    SetText(CDlgSet::kCurrentPassword, L"secret");
    RECT page;
    ::GetClientRect(Page(), &page);
    raii::SurfaceDc surface(CreateSurfaceDC(nullptr, page.right, page.bottom));
    TPaintHDC(Page(), surface.get(), RECT{}, 0);
    HDC dc = surface.get();
    ASSERT_TRUE(surfacepng::SavePng(dc, ProgramDir() + L"settings_page.png"));

    g_theme = g_AppColor;
    // Each heading: its glyph tinted and its underline in the theme colour, and its text in ink.
    for (int id : {CDlgSet::kHeadingSystem, CDlgSet::kHeadingEdit, CDlgSet::kHeadingPassword}) {
        SCOPED_TRACE(id);
        const RECT r = RectIn(Page(), id);
        EXPECT_GT(CountIn(dc, {r.left, r.bottom - 3, r.right, r.bottom}, IsTheme), (r.right - r.left) / 2)
            << "underline";
        EXPECT_GT(CountIn(dc, {r.left, r.top, r.left + 24, r.bottom}, IsTheme), 10) << "glyph";
        EXPECT_GT(CountIn(dc, {r.left + 24, r.top, r.left + 120, r.bottom - 3}, IsInk), 20) << "text";
    }
    // The swatches hold the two theme colours.
    const RECT swatch = RectIn(Page(), CDlgSet::kAppColorSwatch);
    EXPECT_EQ(g_AppColor, PixelAt(dc, (swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2));
    const RECT textSwatch = RectIn(Page(), CDlgSet::kTextColorSwatch);
    EXPECT_EQ(g_AppColorText, PixelAt(dc, (textSwatch.left + textSwatch.right) / 2, (textSwatch.top + textSwatch.bottom) / 2));
    // The buttons carry the theme's gradient: neither white nor empty in their middle row.
    const RECT button = RectIn(Page(), CDlgSet::kChangePasswordButton);
    const uint32_t middle = PixelAt(dc, button.left + 3, (button.top + button.bottom) / 2);
    EXPECT_EQ(255u, Alpha(middle));
    EXPECT_NE(0xFFFFFFFFu, middle);
    // The lists show the chosen entries in their edit parts, with the theme's underline.
    for (int id : {CDlgSet::kUiFontList, CDlgSet::kEditFontList, CDlgSet::kEditSizeList}) {
        SCOPED_TRACE(id);
        const RECT r = RectIn(Page(), id);
        EXPECT_GT(CountIn(dc, r, IsInk), 15) << "text";
        EXPECT_GT(CountIn(dc, {r.left, r.bottom - 2, r.right, r.bottom}, IsTheme), (r.right - r.left) / 2);
    }
    // The ground of the page is white.
    EXPECT_TRUE(IsWhite(PixelAt(dc, page.right - 5, 3)));
}

// The avatar editor with a four-colour picture, for looking at: "avatar_editor.png" beside the test program.
TEST_F(SettingsPageShotTest, RenderedAvatarEditorShowsTheVeiledSquareAndItsControls) {
    const std::wstring picture = folders_.root.File(L"quadrants.png");
    {
        ASSERT_TRUE(EnsureGdiplus());
        Gdiplus::Bitmap bitmap(600, 400, PixelFormat32bppARGB);
        Gdiplus::Graphics g(&bitmap);
        const DWORD colours[4] = {0xFFE05050, 0xFF50A050, 0xFF5050E0, 0xFFE0C040};
        for (int i = 0; i < 4; ++i) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(colours[i])};
            g.FillRectangle(&brush, (i % 2) * 300, (i / 2) * 200, 300, 200);
        }
        CLSID png;
        ASSERT_GE(GetEncoderClsid(L"image/png", &png), 0);
        ASSERT_EQ(Gdiplus::Ok, bitmap.Save(picture.c_str(), &png, nullptr));
    }
    CDlgLoginImageSet editor(nullptr, picture);
    ASSERT_TRUE(editor.CreateModeless());
    RECT client;
    ::GetClientRect(editor.Handle(), &client);
    raii::SurfaceDc surface(CreateSurfaceDC(nullptr, client.right, client.bottom));
    TPaintHDC(editor.Handle(), surface.get(), client, 0);
    ASSERT_TRUE(surfacepng::SavePng(surface.get(), ProgramDir() + L"avatar_editor.png"));
    HDC dc = surface.get();
    EXPECT_EQ(0xFFE05050u, PixelAt(dc, 150, 150));
    // Under the square: white ground and the OK button's gradient.
    EXPECT_TRUE(IsWhite(PixelAt(dc, 5, 420)));
    RECT ok = {};
    TToParentRect(&ok, ::GetDlgItem(editor.Handle(), IDOK));
    EXPECT_NE(0xFFFFFFFFu, PixelAt(dc, ok.left + 3, (ok.top + ok.bottom) / 2));
    EXPECT_GE(ok.top, 400) << "the controls lie under the square";
    editor.EndModal(IDCANCEL);
}

}  // namespace
