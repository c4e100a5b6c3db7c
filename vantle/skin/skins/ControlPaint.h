// Painting and lookup helpers shared by the control skins: whole repaints, pictures blended into an
// area, chevrons, texts placed by their measured size, and class-name tests.
#pragma once
#include <windows.h>

#include <string>

#include "Raii.h"
#include "WindowText.h"

// TDoInvalidateAndPaint of the whole window.
void RepaintWhole(HWND wnd);
// Sends TM_PAINT with an empty rectangle: presents the window's last rendered picture.
void PresentWhole(HWND wnd);

// The colour with its alpha multiplied by factor (truncated).
DWORD ScaleAlpha(DWORD argb, double factor);

// A transparent 32-bit surface of that size; empty for a size below 1.
raii::SurfaceDc NewPicture(int width, int height);
// Blends the part of picture (placed at `place`, client coordinates) that meets the area onto
// target, whose (0, 0) is the area's top-left corner; constant alpha 255, per-pixel alpha.
void BlendPictureInArea(HDC target, RECT area, HDC picture, RECT place);

// A chevron of two one-pixel lines: pointing down from (cx - 5, cy - 2) and (cx + 5, cy - 2) to (cx, cy + 3),
// or up from (cx - 5, cy + 2) and (cx + 5, cy + 2) to (cx, cy - 3).
void DrawChevron(HDC dc, DWORD argb, int cx, int cy, bool down);

// Size of the text in the window's font; (0, 0) for an empty text.
SIZE ControlTextSize(HWND fontSource, const std::wstring& text);
// Draws the text left-aligned and vertically centred in box (target coordinates).
void DrawControlText(HWND fontSource, HDC target, const std::wstring& text, RECT box, DWORD argb);

// Sets one of the system's cursors (IDC_*) for a WM_SETCURSOR: the message counts as handled.
BOOL SetCursorHandled(const wchar_t* cursor, LRESULT* result);

// The window's class name matches, ignoring case.
bool HasClass(HWND wnd, const wchar_t* className);
// The cursor lies in rect (client coordinates of wnd).
bool CursorIn(HWND wnd, RECT rect);
