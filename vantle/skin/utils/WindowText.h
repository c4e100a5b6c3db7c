// The whole text of a window, however long.
#pragma once
#include <windows.h>

#include <string>

std::wstring WholeWindowText(HWND wnd);
