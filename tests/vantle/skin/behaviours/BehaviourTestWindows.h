// Test windows for the behaviours: composed solid-colour windows that also record what they receive,
// message pumping, and mouse messages addressed in screen coordinates.
#pragma once
#include <windows.h>

#include <ostream>
#include <unordered_map>

#include "TestWindowClass.h"
#include "PaintTestWindows.h"

// Found by argument lookup, so they stand beside RECT in the global namespace (the same as other tests' own).
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
inline bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != 0; }

namespace behaviourtest {

struct Seen {
    int count = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

inline std::unordered_map<HWND, std::unordered_map<UINT, Seen>>& Log() {
    static std::unordered_map<HWND, std::unordered_map<UINT, Seen>> log;
    return log;
}

inline Seen Received(HWND wnd, UINT msg) {
    auto w = Log().find(wnd);
    if (w == Log().end()) return {};
    auto m = w->second.find(msg);
    return m == w->second.end() ? Seen{} : m->second;
}

inline LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Seen& s = Log()[wnd][msg];
    ++s.count;
    s.wParam = wParam;
    s.lParam = lParam;
    return painttest::Proc(wnd, msg, wParam, lParam);
}

inline const wchar_t* ClassName() {
    return RegisterTestClass(L"BehaviourTestWnd", Proc, true);
}

// A window painting `argb` over its client area; top-level ones are layered unless exStyle says otherwise.
// Visible top-level windows that are not layered take seconds to make and destroy here, and so do layered
// ones created visible once they show a picture; created hidden and then shown, they take a millisecond.
inline HWND Make(HWND parent, RECT r, DWORD argb = 0xFF3366CC, DWORD style = WS_VISIBLE,
                 DWORD exStyle = WS_EX_LAYERED) {
    if (parent) exStyle &= ~static_cast<DWORD>(WS_EX_LAYERED);
    const bool showAfter = !parent && (style & WS_VISIBLE);
    DWORD s = style | (parent ? WS_CHILD : WS_POPUP);
    if (showAfter) s &= ~static_cast<DWORD>(WS_VISIBLE);
    HWND w = ::CreateWindowExW(exStyle, ClassName(), L"", s, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    painttest::Configs()[w].argb = argb;
    if (showAfter) ::ShowWindow(w, SW_SHOWNOACTIVATE);
    return w;
}

inline void Pump(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    MSG m;
    do {
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(5);
    } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
}

template <typename Condition>
bool PumpUntil(Condition done, DWORD maxMs) {
    const DWORD end = ::GetTickCount() + maxMs;
    MSG m;
    for (;;) {
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        if (done()) return true;
        if (static_cast<LONG>(end - ::GetTickCount()) <= 0) return false;
        ::Sleep(5);
    }
}

inline RECT WindowRect(HWND w) {
    RECT r = {};
    ::GetWindowRect(w, &r);
    return r;
}

// The window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND w) {
    RECT r = WindowRect(w);
    if (HWND parent = ::GetParent(w)) TScreenToClient(parent, &r);
    return r;
}

inline LRESULT HitTest(HWND w, POINT screen) {
    return ::SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
}

// A client-area mouse message at a screen point, converted to the window's client coordinates now.
inline LRESULT Mouse(HWND w, UINT msg, WPARAM keys, POINT screen) {
    ::ScreenToClient(w, &screen);
    return ::SendMessageW(w, msg, keys, MAKELPARAM(screen.x, screen.y));
}

}  // namespace behaviourtest
