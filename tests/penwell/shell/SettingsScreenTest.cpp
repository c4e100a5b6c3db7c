// The settings page as the manager window shows it on the screen: the screen shows what the compositor made
// of the page. With PENWELL_SHOT_DIR set (./penwell.sh shots) the manager window is written as
// "settings-page.png".
#include <gtest/gtest.h>
#include <windows.h>

#include "CDlgBase.h"
#include "CDlgSet.h"
#include "Connections.h"
#include "CursorLock.h"
#include "ScreenPicture.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"
#include "TSub.h"
#include "ThemeColors.h"

namespace {

TEST(SettingsScreenTest, ManagerShowsTheSettingsPageAsComposed) {
    CursorLock lock;  // screen readers of the run take turns
    ShellFolders folders;
    ASSERT_TRUE(ConfSetDBDir(folders.data));
    ASSERT_TRUE(GetUserDataDb().IsOpen());
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), L"DefRichEditFontSize", L"12", nullptr));
    ASSERT_TRUE(TSubApp(nullptr));
    TSetAppUI_Font(L"宋体", FALSE);
    HWND wnd = OpenManagerWindow(nullptr);
    ASSERT_TRUE(wnd);
    auto* manager = dynamic_cast<CDlgBase*>(classlib::Window::FromHandle(wnd));
    ASSERT_TRUE(manager);
    CDlg* page = manager->ShownPage();
    ASSERT_TRUE(dynamic_cast<CDlgSet*>(page));
    // The pointer away from the window: no control shows its hover look.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2);
    ::SetWindowPos(wnd, HWND_TOPMOST, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpFor(600);
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    const RECT area = InWindowPicture(wnd, page->Handle(), true);
    raii::SurfaceDc composed, screen;
    int opaque = 0, differ = 0;
    // Windows of other programs may pass over it for a moment: the screen is read again before it counts as wrong.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt) PumpFor(200);
        composed = ComposedPicture(wnd);
        screen = CaptureScreen(rc);
        ASSERT_TRUE(composed && screen);
        differ = ScreenMismatches(composed.get(), screen.get(), area, &opaque);
        if (differ < opaque / 100) break;
    }
    SaveScreenshotIfAsked(rc, L"settings-page.png");
    if (differ >= opaque / 100) {  // both pictures in the temporary folder, to look at
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        SaveSurfacePng(composed.get(), std::wstring(temp) + L"settings_screen_composed.png");
        SaveSurfacePng(screen.get(), std::wstring(temp) + L"settings_screen_screen.png");
    }
    // The page's headings, lists and buttons: on the screen as composed.
    EXPECT_GT(opaque, (area.right - area.left) * (area.bottom - area.top) / 2);
    EXPECT_LT(differ, opaque / 100) << "of " << opaque << " opaque pixels";
    // The first heading's underline in the theme colour.
    const RECT heading = InWindowPicture(wnd, ::GetDlgItem(page->Handle(), CDlgSet::kHeadingSystem), false);
    int line = 0;
    for (int x = heading.left; x < heading.right; ++x) line += NearColour(PixelAt(screen.get(), x, heading.bottom - 1), g_AppColor) ? 1 : 0;
    EXPECT_GT(line, (heading.right - heading.left) / 2);
    ::SendMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
    PumpFor(100);
    ExitSubclassing();
    g_UserDataDb.Close();
}

}  // namespace
