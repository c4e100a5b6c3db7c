// The process-wide replacements of the system's four scroll-bar functions while the library is loaded.
#pragma once
#include <windows.h>

// Installs the replacements of SetScrollInfo, GetScrollInfo, SetScrollPos and GetScrollPos, in that
// order, in every loaded module; true when all four are in place.
bool InstallScrollReplacements();
// Puts the system's functions back wherever a replacement still stands.
void RemoveScrollReplacements();
bool ScrollReplacementsInstalled();

// The system's own functions, for windows whose scroll bars the library does not own.
int SystemSetScrollInfo(HWND wnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL SystemGetScrollInfo(HWND wnd, int bar, LPSCROLLINFO info);
int SystemSetScrollPos(HWND wnd, int bar, int pos, BOOL redraw);
int SystemGetScrollPos(HWND wnd, int bar);
