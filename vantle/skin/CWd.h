// The library's window base class: its windows answer the compositor's paint request and layered updates.
#pragma once
#include <windows.h>

#include "VantleApi.h"

class CWd {
public:
    CWd() = default;
    virtual ~CWd();
    CWd(const CWd&) = delete;
    CWd& operator=(const CWd&) = delete;

    // Registers the class (in the library's module) when missing and creates the window.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent);
    BOOL DestroyWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWd of a window, or null.
    static CWd* FromHandle(HWND wnd);

    // Operations added after those of the window base, in this order.
    virtual int PaintNonClientToDC(RECT area, HDC* target) { return 0; }
    virtual int PaintClientToDC(RECT area, HDC* target) { return 0; }
    virtual void OnLayeredUpdated() {}

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Called after the window's last message; the object no longer has a window.
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK StaticProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintToDC(LPARAM lParam);
};
