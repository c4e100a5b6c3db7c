// The library-wide theme: application colour, text colour, caption icon and UI font face.
#pragma once
#include <windows.h>

#include <string>

// Initially 0xFF81D8CF, 0xF5000000, no icon (null, 0) and "宋体"; the program sets them through TSetApp*.
DWORD GetAppColor();
DWORD GetAppTextColor();
HINSTANCE GetAppIconModule();
int GetAppIconId();
// Empty when the program set no face.
std::wstring GetAppUiFont();

// Pass a changed theme colour on to the drawing objects that already exist.
void SetColorEverywhere(DWORD argb);
void SetTextColorEverywhere(DWORD argb);
