// Page frame of the manager window.
#include "CDlgHome.h"

#include <vector>

#include "ChildWindows.h"
#include "VantleApi.h"

// Sizes the pages of the manager window to its own client area after each WM_SIZE, makes the strip
// above that area draggable through the hit test, and passes a cancel on to the parent window.
CDlgHome::CDlgHome() : CDlg(IDD, nullptr) {}

bool CDlgHome::OnInitDialog() {
    CDlg::OnInitDialog();
    TSubWndAddType(Handle(), 8 | 32);  // move-and-size grips, auto-fit
    return true;
}

// Posted, not sent, so this handler has returned before the parent acts on the command.
void CDlgHome::OnCancel() { ::PostMessageW(::GetParent(Handle()), WM_COMMAND, IDCANCEL, 0); }

void CDlgHome::FitPages() {
    RECT client;
    ::GetClientRect(Handle(), &client);
    std::vector<HWND> pages;
    GetChildWindows(pages, Handle(), false);
    for (HWND page : pages)
        ::SetWindowPos(page, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CDlgHome::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            FitPages();
            return r;
        }
        case WM_NCHITTEST: {
            LRESULT hit = CDlg::WindowProc(msg, wParam, lParam);
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            RECT window, client;
            ::GetWindowRect(Handle(), &window);
            ::GetClientRect(Handle(), &client);
            ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
            // Only points the base left as HTNOWHERE, inside the window but outside its client
            // area, are decided here. With a window top of 100 and a client top of 124, y = 110 is
            // caption, while a point left of the client area is border.
            if (hit != HTNOWHERE || !::PtInRect(&window, p) || ::PtInRect(&client, p)) return hit;
            // The strip above the client area drags; the rest of the frame is border.
            RECT strip = {client.left, window.top, client.right, client.top};
            return ::PtInRect(&strip, p) ? HTCAPTION : HTBORDER;
        }
        default:
            return CDlg::WindowProc(msg, wParam, lParam);
    }
}
