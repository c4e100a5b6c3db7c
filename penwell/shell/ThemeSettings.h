// The program's theme colours and UI font: kept in the user database and handed to Vantle.
#pragma once
#include <windows.h>

#include <string>

#include "ThemeColors.h"

// At start-up: applies the stored "AppColor" and "AppColorText" (decimal values above 255 only)
// and "UI_Font" ("宋体" when empty), which is stored back.
void LoadAppSettings();
// Each sets the value, hands it to Vantle and stores it in the user database; error messages only
// when owner is a window. False when it could not be stored.
bool ChangeAppColor(DWORD argb, HWND owner);
bool ChangeAppTextColor(DWORD argb, HWND owner);
bool ChangeUiFont(const std::wstring& face, HWND owner);

// A stored colour: decimal digits only, at most 0xFFFFFFFF; false for anything else.
bool ParseStoredColor(const std::wstring& text, DWORD* argb);
