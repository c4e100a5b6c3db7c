// Pictures of windows through the compositor: a window drawn onto a surface at its place on another one.
#pragma once
#include <windows.h>

#include "VantleApi.h"
#include "VantleDc.h"

// The whole window rendered and blended onto `target`, placed relative to the screen point `origin`.
inline void RenderWindowAt(HWND wnd, HDC target, POINT origin) {
    RECT w;
    ::GetWindowRect(wnd, &w);
    VantleDc surface(TCreateColorHDC(nullptr, w.right - w.left, w.bottom - w.top, 0));
    TPaintHDC(wnd, surface.get(), RECT{}, 0);
    TAlphaBlend2(target, w.left - origin.x, w.top - origin.y, w.right - w.left, w.bottom - w.top, surface.get(), 0, 0,
                 255);
}
