// Hooks from the core to the drawing-object registry and the drop shadow.
#include "PaintHooks.h"

#include "TDrawManager.h"
#include "TSubShadow.h"

void CoreDrawPaint(HDC target, HWND wnd, int pass, RECT area) { DrawManager().Paint(target, wnd, pass, area); }

void CoreDrawRelayout(HWND wnd) { DrawManager().Relayout(wnd); }

void CoreDrawSetState(int id, UINT mask) { DrawManager().SetState(id, mask); }

BOOL CoreShadowRebuild(HWND wnd) {
    TSubShadow* shadow = FindTSubShadow(wnd);
    if (!shadow) return FALSE;
    shadow->Refresh();
    return TRUE;
}
