// Private stand-ins for window utilities, surfaces, drawing objects and the shadow that the core needs.
#pragma once
#include <windows.h>

// Window utilities.
HWND CoreGetRoot(HWND wnd);
BOOL CoreIsLayered(HWND wnd);
BOOL CoreRegisterClass(const wchar_t* className, HINSTANCE module, WNDPROC proc);
void TClientToScreen(RECT* rect, HWND wnd);
RECT TUnionRect(RECT a, RECT b);
RECT* TGetScreenArea(RECT* out);

// Surfaces: 32-bit premultiplied DIBs in memory device contexts; freeing the DC must free its bitmap.
HDC CoreCreateColorHDC(HWND wnd, int width, int height, DWORD argb);
int CoreAlphaBlend2(HDC dst, int x, int y, int width, int height, HDC src, int xs, int ys, BYTE alpha);
void* CoreSurfaceBits(HDC surface, SIZE* size);

// Drawing objects of a window.
void CoreDrawPaint(HDC target, HWND wnd, int pass, RECT area);
void CoreDrawRelayout(HWND wnd);
void CoreDrawSetState(int id, UINT mask);

// Drop shadow of a window: rebuilds and shows it; FALSE when the window has none.
BOOL CoreShadowRebuild(HWND wnd);
