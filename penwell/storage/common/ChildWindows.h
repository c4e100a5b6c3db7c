// The child windows of a window, one level or all levels.
#pragma once
#include <windows.h>

#include <vector>

// Inserts the parent's child windows (with allLevels every descendant, otherwise only its
// direct children), in enumeration order, before the entries the list already holds.
// Nothing when the parent is not a window.
void GetChildWindows(std::vector<HWND>& list, HWND parent, bool allLevels);
