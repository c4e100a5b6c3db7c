// The installed font families of a character set, sorted and without case-blind duplicates.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Adds the font families of `charSet` to `list`, keeping it sorted ignoring case; a face
// already listed (ignoring case) is not added again.
void ListFontFamilies(std::vector<std::wstring>& list, BYTE charSet);
