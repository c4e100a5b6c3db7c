// The message box and the colour picker on the screen over a skinned window whose root is not layered: each
// shows what the compositor made of it. With PENWELL_SHOT_DIR set (./penwell.sh shots) the screen around
// them is written there as msgbox.png and colorsel.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>

#include "CDlgColorSel.h"
#include "CDlgMsgBox.h"
#include "CursorLock.h"
#include "MsgBoxSpy.h"
#include "Raii.h"
#include "RichEdit.h"
#include "ScreenPicture.h"
#include "ShippedFiles.h"
#include "TSub.h"
#include "TempDir.h"
#include "VantleApi.h"

namespace {

RECT Union(HWND a, HWND b) {
    RECT ra = {}, rb = {}, u = {};
    ::GetWindowRect(a, &ra);
    ::GetWindowRect(b, &rb);
    ::UnionRect(&u, &ra, &rb);
    return u;
}

// A skinned top-level window of the program's kind: caption, border, close button, white ground, a button.
class SkinnedHostTest : public testing::Test {
protected:
    void SetUp() override {
        BindRichEditSkin();
        ASSERT_TRUE(TSubApp(nullptr));
        InstallMsgBox();
        host.reset(::CreateWindowExW(0, L"#32770", L"Penwell", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 40, 520, 380,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host);
        TCtrlBkColor(host.get(), 0xFFFFFFFF, 1);
        button = ::CreateWindowExW(0, L"Button", L"字体颜色", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 30, 30, 90, 28,
                                   host.get(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        TCtrlLinearGradienBk(button, 0xFF81D8CF, 1, 1);
        ::SetWindowPos(host.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        TDoInvalidateAndPaint(host.get(), 0, 0, 0, 0);
        PumpFor(300);
    }
    void TearDown() override {
        host.reset();
        ExitSubclassing();
    }
    // The window shows its composed picture wherever that is opaque (a few pixels of anti-aliased edges aside).
    // Windows of other test programs of the run may pass over it for a moment: the screen is read again a few
    // times before it counts as wrong.
    static void ExpectScreenShowsComposed(HWND wnd, const char* what) {
        RECT rc = {};
        ::GetWindowRect(wnd, &rc);
        raii::SurfaceDc composed = ComposedPicture(wnd);
        ASSERT_TRUE(composed) << what;
        int opaque = 0, differ = 0;
        raii::SurfaceDc screen;
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (attempt) PumpFor(200);
            screen = CaptureScreen(rc);
            ASSERT_TRUE(screen) << what;
            differ = ScreenMismatches(composed.get(), screen.get(), {0, 0, rc.right - rc.left, rc.bottom - rc.top},
                                      &opaque);
            if (differ <= opaque / 200) break;
        }
        if (differ > opaque / 200) {  // both pictures in the temporary folder, to look at
            wchar_t temp[MAX_PATH] = {};
            ::GetTempPathW(MAX_PATH, temp);
            SaveSurfacePng(composed.get(), std::wstring(temp) + L"screen_test_composed.png");
            SaveSurfacePng(screen.get(), std::wstring(temp) + L"screen_test_screen.png");
        }
        EXPECT_GT(opaque, (rc.right - rc.left) * (rc.bottom - rc.top) / 2) << what;
        EXPECT_LE(differ, opaque / 200) << what << ": " << differ << " of " << opaque << " opaque pixels differ";
    }
    CursorLock lock_;  // screen readers of the run take turns, from before the host shows until it is gone
    raii::Window host;
    HWND button = nullptr;
};

TEST_F(SkinnedHostTest, MessageBoxOnTheScreenShowsItsComposedPicture) {
    bool inspected = false;
    MsgBoxSpy spy(IDNO, [&](CDlgMsgBox& box) {
        ::SetWindowPos(box.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpFor(400);
        SaveScreenshotIfAsked(Union(host.get(), box.Handle()), L"msgbox.png");
        ExpectScreenShowsComposed(box.Handle(), "message box");
        // The question mark shows in the tinted bubble: ground-white pixels amid tinted ones at its middle.
        raii::SurfaceDc composed = ComposedPicture(box.Handle());
        const RECT holder = InWindowPicture(box.Handle(), ::GetDlgItem(box.Handle(), CDlgMsgBox::kIconHolder), false);
        RECT bubble = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (int y = holder.top; y < holder.bottom; ++y)
            for (int x = holder.left; x < holder.right; ++x)
                if ((PixelAt(composed.get(), x, y) & 0xFFFFFF) != 0xFFFFFF)
                    bubble = {std::min<LONG>(bubble.left, x), std::min<LONG>(bubble.top, y),
                              std::max<LONG>(bubble.right, x + 1), std::max<LONG>(bubble.bottom, y + 1)};
        ASSERT_GT(bubble.right - bubble.left, 20);
        int white = 0, tinted = 0;
        const int cx = (bubble.left + bubble.right) / 2, cy = bubble.top + (bubble.bottom - bubble.top) * 14 / 32;
        for (int y = cy - 6; y < cy + 6; ++y)
            for (int x = cx - 6; x < cx + 6; ++x)
                ((PixelAt(composed.get(), x, y) & 0xFFFFFF) == 0xFFFFFF ? white : tinted)++;
        EXPECT_GE(white, 8) << "the glyph";
        EXPECT_GE(tinted, 40) << "the bubble";
        inspected = true;
    });
    EXPECT_EQ(kMsgBoxResultNo, ShowMsgBox(L"日记本“我的日记”已经修改，是否保存修改后的内容？", L"Penwell", host.get(),
                                          kMsgBoxYesNo | kMsgBoxIconQuestion, false));
    EXPECT_TRUE(inspected);
}

TEST_F(SkinnedHostTest, ColourPickerOnTheScreenShowsItsComposedPicture) {
    TempDir dir;
    CSqlite db;
    ASSERT_TRUE(db.Open(CopyShipped(dir, L"UserData.db"), L""));
    CDlgColorSel::SetHistoryDb(&db);
    auto* picker = new CDlgColorSel(host.get());  // deletes itself with its window
    RECT anchor = {};
    ::GetWindowRect(button, &anchor);
    CDlg::SetAnchor(picker, anchor.left, anchor.top, anchor.right, anchor.bottom);
    picker->noColor_ = true;
    picker->stayOpen_ = true;  // other test programs of the run may take the activation meanwhile
    ASSERT_TRUE(picker->CreateModeless());
    HWND wnd = picker->Handle();
    picker->RecordColor(0xFFC00000);
    picker->RecordColor(0xFF4F81BD);
    ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    TDoInvalidateAndPaint(wnd, 0, 0, 0, 0);
    PumpFor(400);
    SaveScreenshotIfAsked(Union(host.get(), wnd), L"colorsel.png");
    ExpectScreenShowsComposed(wnd, "colour picker");
    // The balloon lies below its anchor, the arrow at the top.
    RECT w = {};
    ::GetWindowRect(wnd, &w);
    EXPECT_GE(w.top, anchor.bottom);
    ::DestroyWindow(wnd);
    CDlgColorSel::SetHistoryDb(nullptr);
}

}  // namespace
