// Hooks from the core to drawing objects and shadows; windows have neither until those are attached.
#include "PaintHooks.h"

void CoreDrawPaint(HDC, HWND, int, RECT) {}

void CoreDrawRelayout(HWND) {}

void CoreDrawSetState(int, UINT) {}

BOOL CoreShadowRebuild(HWND) { return FALSE; }
