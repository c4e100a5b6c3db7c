// The library's window base class.
#include "CWd.h"

#include "Module.h"
#include "VantleApi.h"

// Creates the library's windows and routes two private messages to overridable handlers, leaving
// the others to the base window procedure. A paint request passes through WindowProc to
// OnPaintToDC, which calls the frame and client painters in turn.
BOOL CWd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                   int width, int height, HWND parent) {
    if (Handle()) return FALSE;
    // The object is bound from the window's first message on, so the class needs no procedure of its own.
    HINSTANCE module = classlib::LibraryModule();
    if (!TRegisterClass(className, module, ::DefWindowProcW)) return FALSE;
    return Create(exStyle, className, windowName, style, x, y, width, height, parent, nullptr, module) ? TRUE : FALSE;
}

// Null also when the handle maps to a window object that is not a CWd.
CWd* CWd::FromHandle(HWND wnd) { return dynamic_cast<CWd*>(classlib::Window::FromHandle(wnd)); }

LRESULT CWd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TM_PAINTTODC:
        return OnPaintToDC(lParam);
    case TM_LAYEREDUPDATED:
        OnLayeredUpdated();
        return 0;
    default:
        return classlib::Window::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CWd::OnPaintToDC(LPARAM lParam) {
    if (!lParam) return 0;
    auto* request = reinterpret_cast<TPaintRequest*>(lParam);
    RECT window = {}, client = {}, met;
    ::GetWindowRect(Handle(), &window);
    // Client coordinates put both rectangles in one space: a frame 8 wide and 30 high above starts
    // at (-8, -30).
    TScreenToClient(Handle(), &window);
    ::GetClientRect(Handle(), &client);
    int answer = 0;
    // An area inside the client meets both rectangles, so both painters run, sharing one hdc slot
    // that the first may change.
    if (::IntersectRect(&met, &window, &request->area)) answer |= PaintNonClientToDC(request->area, &request->hdc);
    if (::IntersectRect(&met, &client, &request->area)) answer |= PaintClientToDC(request->area, &request->hdc);
    return answer;
}
