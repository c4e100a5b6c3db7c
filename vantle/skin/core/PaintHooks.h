// What the core asks of a window's drawing objects and drop shadow when it paints, lays out or moves it.
#pragma once
#include <windows.h>

// Paints the window's drawing objects of one pass (0 non-client, 1 client) into target.
void CoreDrawPaint(HDC target, HWND wnd, int pass, RECT area);
// Lays the window's drawing objects out again after a size change.
void CoreDrawRelayout(HWND wnd);
// Passes a state mask to one drawing object.
void CoreDrawSetState(int id, UINT mask);
// Rebuilds and shows the window's drop shadow; FALSE when the window has none.
BOOL CoreShadowRebuild(HWND wnd);
