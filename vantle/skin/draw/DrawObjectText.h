// Text measuring and drawing of drawing objects, with GDI+ until the editor engine draws them.
#pragma once
#include <windows.h>

#include <string>

// Size of the text in the window's font (the UI face replacing its face) on one line per paragraph;
// with maxWidth above 0, the height of the text wrapped at that width. (0, 0) for an empty text.
SIZE DrawObjectTextSize(HWND fontSource, const std::wstring& text, int maxWidth = 0);
// Draws the text into box (target coordinates), left-aligned and vertically centred, in argb.
void DrawObjectText(HWND fontSource, HDC target, const std::wstring& text, RECT box, DWORD argb);
