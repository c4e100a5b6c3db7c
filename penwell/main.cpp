// Penwell.exe: the program's entry point.
#include <windows.h>

#include <string>

#include "Raii.h"

#include "VantleApi.h"

namespace {

LRESULT CALLBACK StartWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(wnd, &ps);
        RECT rc;
        ::GetClientRect(wnd, &rc);
        raii::Brush ground(::CreateSolidBrush(RGB(0x81, 0xD8, 0xCF)));
        ::FillRect(dc, &rc, ground.get());
        raii::Font font(::CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"宋体"));
        raii::Select sel(dc, font.get());
        ::SetBkMode(dc, TRANSPARENT);
        std::wstring text = L"Penwell 日记本";
        ::DrawTextW(dc, text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::EndPaint(wnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
    if (TVantleVersion() < 1) return 1;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = StartWndProc;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"WndPenwell";
    ::RegisterClassW(&wc);
    HWND wnd = ::CreateWindowExW(0, wc.lpszClassName, L"Penwell", WS_OVERLAPPEDWINDOW, 100, 100, 640, 400, nullptr,
                                 nullptr, inst, nullptr);
    if (!wnd) return 1;
    ::ShowWindow(wnd, show);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
