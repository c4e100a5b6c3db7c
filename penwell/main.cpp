// Penwell.exe: the program's entry point.
#include <windows.h>

#include "CDlgMsgBox.h"
#include "VantleApi.h"

namespace {

// The start window: a dialog-class window that the library skins (caption, buttons, border,
// shadow) because the program registered its module with the library first.
INT_PTR CALLBACK StartDlgProc(HWND wnd, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_CLOSE:
        ::DestroyWindow(wnd);
        return TRUE;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) ::DestroyWindow(wnd);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
    if (TVantleVersion() < 1) return 1;
    TSetAppUI_Font(L"宋体", FALSE);
    TSubApp(inst);
    InstallMsgBox();
    HWND wnd = ::CreateDialogParamW(inst, MAKEINTRESOURCEW(100), nullptr, StartDlgProc, 0);
    if (!wnd) return 1;
    TCtrlBkColor(wnd, 0xFFF7FBFB, 1);  // the window's ground, under the caption's objects
    TSubWndAddType(wnd, 4);            // drop shadow
    ::ShowWindow(wnd, show);
    TDoInvalidateAndPaint(wnd, 0, 0, 0, 0);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(wnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
