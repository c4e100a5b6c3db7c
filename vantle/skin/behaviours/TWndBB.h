// The strip window that stands for an edge-hidden window: a squeezed picture of it that brings it back on hover.
#pragma once
#include "CWd.h"

class TWndBB : public CWd {
public:
    TWndBB() = default;
    ~TWndBB() override = default;

    int PaintClientToDC(RECT area, HDC* target) override;
    // Hides the strip and brings the window it stands for back.
    void OnMouseHover();

    HWND target = nullptr;  // the window the strip stands for

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
