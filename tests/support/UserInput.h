// Real mouse and keyboard input for end-to-end tests: moves, clicks, drags and typed text through SendInput,
// so the program under test sees what a user's hands would give it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace userinput {

inline void MouseTo(int x, int y) {
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = (x * 65536 + w - 1) / w;
    in.mi.dy = (y * 65536 + h - 1) / h;
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof(in));
}

inline void LeftButton(bool down) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof(in));
}

// Mouse wheel notches: positive away from the user, negative towards.
inline void Wheel(int notches) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
    ::SendInput(1, &in, sizeof(in));
    ::Sleep(150);
}

// A left click at a screen point.
inline void ClickAt(POINT p) {
    MouseTo(p.x, p.y);
    ::Sleep(60);
    LeftButton(true);
    ::Sleep(40);
    LeftButton(false);
    ::Sleep(150);
}

// A right click at a screen point.
inline void RightClickAt(POINT p) {
    MouseTo(p.x, p.y);
    ::Sleep(60);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(1, &in[0], sizeof(INPUT));
    ::Sleep(40);
    ::SendInput(1, &in[1], sizeof(INPUT));
    ::Sleep(200);
}

// Two clicks within the double-click time at one screen point.
inline void DoubleClickAt(POINT p) {
    MouseTo(p.x, p.y);
    ::Sleep(60);
    for (int i = 0; i < 2; ++i) {
        LeftButton(true);
        ::Sleep(20);
        LeftButton(false);
        ::Sleep(30);
    }
    ::Sleep(200);
}

// A press at `from`, a move in `steps` steps and a release at `to` (screen points).
inline void DragFromTo(POINT from, POINT to, int steps = 12) {
    MouseTo(from.x, from.y);
    ::Sleep(80);
    LeftButton(true);
    ::Sleep(120);
    for (int i = 1; i <= steps; ++i) {
        MouseTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        ::Sleep(40);
    }
    ::Sleep(120);
    LeftButton(false);
    ::Sleep(200);
}

// The centre of a window on the screen, or a point at an offset from its top-left corner.
inline POINT CentreOf(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
inline POINT ClientPointOnScreen(HWND wnd, int x, int y) {
    POINT p = {x, y};
    ::ClientToScreen(wnd, &p);
    return p;
}

inline void ClickWindow(HWND wnd) { ClickAt(CentreOf(wnd)); }

inline INPUT KeyInput(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// One key pressed and released, with modifier keys held around it.
inline void PressKey(WORD vk, std::vector<WORD> modifiers = {}) {
    std::vector<INPUT> in;
    for (WORD m : modifiers) in.push_back(KeyInput(m, false));
    in.push_back(KeyInput(vk, false));
    in.push_back(KeyInput(vk, true));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) in.push_back(KeyInput(*it, true));
    ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
    ::Sleep(60);
}

// Text typed as Unicode key strokes (what an input method hands over), a few characters at a time.
inline void TypeText(const std::wstring& text) {
    for (wchar_t ch : text) {
        INPUT in[2] = {};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wScan = ch;
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        ::SendInput(2, in, sizeof(INPUT));
        ::Sleep(25);
    }
    ::Sleep(150);
}

}  // namespace userinput
