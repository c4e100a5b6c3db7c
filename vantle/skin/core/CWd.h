// The library's window base class: its windows answer the compositor's paint request and layered updates.
#pragma once
#include <windows.h>

#include "VantleApi.h"
#include "Window.h"

class CWd : public classlib::Window {
public:
    CWd() = default;

    // Registers the class (in the library's module) when missing and creates the window.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent);
    BOOL DestroyWindow() { return Destroy() ? TRUE : FALSE; }
    HWND GetSafeHwnd() const { return Handle(); }
    // The CWd of a window, or null.
    static CWd* FromHandle(HWND wnd);

    // Operations added after those of the window base, in this order.
    virtual int PaintNonClientToDC(RECT area, HDC* target) { return 0; }
    virtual int PaintClientToDC(RECT area, HDC* target) { return 0; }
    virtual void OnLayeredUpdated() {}

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnPaintToDC(LPARAM lParam);
};
