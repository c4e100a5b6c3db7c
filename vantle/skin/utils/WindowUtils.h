// Window and geometry helpers that the library uses internally and does not export.
#pragma once
#include <windows.h>

// The reverse of TScreenToClient: the top-left corner from client to screen coordinates, size kept.
void TClientToScreen(RECT* rect, HWND wnd);

// The window's rectangle in screen coordinates; empty when it is no window.
RECT WindowScreenRect(HWND wnd);

// Both empty: an all-zero rectangle; one empty: the other; otherwise the smallest rectangle holding both.
RECT TUnionRect(RECT a, RECT b);

// Moves a window by (dx, dy), keeping its size (a child in its parent's client coordinates).
void TMoveWndBy(HWND wnd, int dx, int dy, BOOL repaint);

// Screen rectangles of the caption buttons (close, maximize, minimize) and of the left caption
// cell of a window; all empty and 0 when the window has no frame above its client area.
BOOL TGetCaptionButtonRects(HWND wnd, RECT* close, RECT* max, RECT* min, RECT* left);

// The screen area of all monitors less a taskbar along the top or bottom edge.
RECT* TGetScreenArea(RECT* out);
