// Registers a window class of the test program once, for test windows with their own procedure.
#pragma once
#include <windows.h>

// Registers the class on first use and returns its name; arrow indicates a class cursor.
inline const wchar_t* RegisterTestClass(const wchar_t* name, WNDPROC proc, bool arrow = false) {
    WNDCLASSEXW existing = {sizeof(existing)};
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &existing)) return name;
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = arrow ? ::LoadCursorW(nullptr, IDC_ARROW) : nullptr;
    wc.lpszClassName = name;
    ::RegisterClassExW(&wc);
    return name;
}
