// The editor engine behind the library's text exports: the shared drawing surface and a window's font.
#pragma once
#include <windows.h>

#include <string>

class TViewMem;

// The font a window reports for WM_GETFONT (the system's default GUI font when it reports none): its
// family name and its size in whole points. FALSE when no font object can be had.
BOOL TGetWndFontInfo(HWND wnd, std::wstring* face, float* size);

// The one drawing surface of every text export, made on first use (never while the library loads).
TViewMem& TextSurface();
// Frees the surface and its atlas at library exit; a later call of TextSurface makes a new one.
void ReleaseTextSurface();
