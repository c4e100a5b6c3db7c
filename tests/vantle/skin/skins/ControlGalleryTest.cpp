// A skinned dialog holding one control of each kind, shown on the screen the way the program shows its
// dialogs (layered, presented by the compositor). Each control paints something of its own; with
// PENWELL_GALLERY_HOLD_MS set, the dialog stays up that long so that the screen can be captured.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "AppTheme.h"
#include "ControlTestDialog.h"
#include "TComboBox.h"
#include "TDateTimeCtrl.h"
#include "TSliderCtrl.h"

using namespace controltest;

namespace {

// Holds the child windows so that the later loops can give them the font and check their painting.
// The handles are not owned: destroying the dialog destroys its children. The dialog must be set
// before the first Add, since a WS_CHILD window cannot be created without a parent.
struct Gallery {
    HWND dialog = nullptr;
    std::vector<HWND> controls;
    HWND Add(const wchar_t* cls, const wchar_t* text, DWORD style, RECT r, DWORD exStyle = 0) {
        // r holds edges, not a size: {100, 20, 300, 48} becomes a control 200 wide and 28 high at
        // (100, 20).
        HWND w = ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, dialog, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        controls.push_back(w);
        return w;
    }
};

TEST(ControlGallery, EveryKindOfControlPaintsItsSkin) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&icc);
    // Comes before any window is made, because skins are attached as controls are created.
    ASSERT_TRUE(TSubApp(nullptr));
    Gallery g;
    raii::Window dialog(::CreateWindowExW(WS_EX_LAYERED, L"#32770", L"控件一览",
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 60, 60, 560, 440,
                                          nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(dialog);
    g.dialog = dialog.get();
    TCtrlBkColor(g.dialog, 0xFFFFFFFF, 1);
    // The font a dialog template gives its controls.
    raii::Font font(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体"));

    g.Add(L"Static", L"用户名：", SS_LEFT, {20, 20, 100, 48});
    HWND user = g.Add(L"Edit", L"", ES_AUTOHSCROLL, {100, 20, 300, 48}, WS_EX_CLIENTEDGE);
    TEditSetDefShowText(user, L"请输入用户名");
    g.Add(L"Static", L"密码：", SS_LEFT, {20, 58, 100, 86});
    g.Add(L"Edit", L"secret", ES_AUTOHSCROLL | ES_PASSWORD, {100, 58, 300, 86}, WS_EX_CLIENTEDGE);
    g.Add(L"Static", L"只读：", SS_LEFT, {20, 96, 100, 124});
    // The selection set below covers characters 0 and 1, so a read-only edit is painted with a
    // partial selection.
    HWND readOnly = g.Add(L"Edit", L"不能修改的文字", ES_AUTOHSCROLL | ES_READONLY, {100, 96, 300, 124}, WS_EX_CLIENTEDGE);
    ::SendMessageW(readOnly, EM_SETSEL, 0, 2);

    // One box is checked and the next left clear, so both states are in the picture; the radio
    // buttons below do the same.
    HWND remember = g.Add(L"Button", L"记住密码", BS_AUTOCHECKBOX | BS_LEFT, {320, 20, 440, 44});
    ::SendMessageW(remember, BM_SETCHECK, BST_CHECKED, 0);
    g.Add(L"Button", L"自动登录", BS_AUTOCHECKBOX | BS_LEFT, {320, 50, 440, 74});
    HWND radio = g.Add(L"Button", L"公开", BS_AUTORADIOBUTTON | BS_LEFT, {320, 80, 400, 104});
    ::SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
    g.Add(L"Button", L"私密", BS_AUTORADIOBUTTON | BS_LEFT, {410, 80, 490, 104});

    g.Add(L"Static", L"日记本：", SS_LEFT, {20, 140, 100, 168});
    // The height of 180 includes the dropped list, which is why the rectangle reaches over the
    // rows below. With CBS_SORT, the index given to CB_SETCURSEL counts in sorted order, not in
    // the order of the CB_ADDSTRING calls.
    HWND combo = g.Add(L"COMBOBOX", L"", CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT | WS_VSCROLL,
                       {100, 140, 300, 320});
    for (const wchar_t* name : {L"我的日记", L"旅行", L"读书笔记"})
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendMessageW(combo, CB_SETCURSEL, 1, 0);

    g.Add(L"Static", L"日期：", SS_LEFT, {20, 184, 100, 212});
    HWND date = g.Add(DATETIMEPICK_CLASSW, L"", DTS_SHORTDATEFORMAT, {100, 184, 300, 212});
    // The third field is the day of the week and the fourth the day of the month: 2 is Tuesday, 5
    // the day.
    SYSTEMTIME day = {2016, 1, 2, 5, 0, 0, 0, 0};
    ::SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
    // The lookup result is used directly, so the picker must already have its skin here.
    FindTDateTimeCtrl(date)->focusField = L'm';
    g.Add(L"Static", L"时间：", SS_LEFT, {320, 184, 380, 212});
    HWND time = g.Add(DATETIMEPICK_CLASSW, L"", DTS_TIMEFORMAT, {380, 184, 520, 212});
    SYSTEMTIME at = {2016, 1, 2, 5, 12, 34, 56, 0};
    ::SendMessageW(time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&at));

    HWND slider = g.Add(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_NOTICKS | TBS_BOTH, {20, 222, 300, 276});
    ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 30);
    TSliderT(slider, L"透明度：");
    // Position 40 in a range of 0 to 100 leaves both a filled and an unfilled part to paint.
    HWND progress = g.Add(PROGRESS_CLASSW, L"", 0, {20, 290, 520, 320});
    ::SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(progress, PBM_SETPOS, 40, 0);

    HWND ok = g.Add(L"Button", L"确定", BS_DEFPUSHBUTTON, {300, 340, 400, 372});
    TCtrlLinearGradienBk(ok, GetAppColor(), 1, 101);
    HWND cancel = g.Add(L"Button", L"取消", BS_PUSHBUTTON, {420, 340, 520, 372});
    TCtrlLinearGradienBk(cancel, GetAppColor(), 1, 101);

    // No dialog template is involved, so nothing else sends the font. FALSE skips a redraw; the
    // whole dialog is painted below.
    for (HWND w : g.controls) ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    ::ShowWindow(g.dialog, SW_SHOWNOACTIVATE);
    ::SetFocus(user);
    TDoInvalidateAndPaint(g.dialog, 0, 0, 0, 0);

    // Every control shows something: its drawing objects or its own painting.
    for (HWND w : g.controls) {
        // A fresh surface for each control keeps the ink of one from counting for another.
        raii::SurfaceDc s = Render(w);
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        // The empty rectangle means the whole surface. More than 10 pixels with any alpha pass, so
        // this shows that something was drawn, not that it looks right.
        EXPECT_GT(Count(s.get(), RECT{}, Painted), 10) << std::string(cls, cls + ::lstrlenW(cls));
    }
    if (const char* hold = std::getenv("PENWELL_GALLERY_HOLD_MS")) {
        // A value that is not a number gives 0 from atoi, and the loop then ends at once.
        const DWORD until = ::GetTickCount() + static_cast<DWORD>(std::atoi(hold));
        // The signed difference survives the wrap of the tick counter: until 0x10 and now
        // 0xFFFFFFF0 give 32 ms left, where a plain comparison would stop immediately.
        while (static_cast<int>(until - ::GetTickCount()) > 0) {
            // Messages must keep running during the wait, or the dialog would stop repainting and
            // answering input.
            Pump();
            ::Sleep(20);
        }
    }
    ExitSubclassing();
}

}  // namespace
