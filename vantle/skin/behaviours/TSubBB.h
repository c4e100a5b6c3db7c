// Edge hiding: a window moved against an edge of its parent or the screen hides into a thin strip there.
#pragma once
#include "TSub.h"
#include "TWndBB.h"

class TSubBB : public TSub {
public:
    TSubBB();
    ~TSubBB() override;

    void OnMove(int x, int y) override;
    void OnMouseLeave() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnAttach() override;

    // Finds the docked edge, pushes the window back inside its area, and arms or ends the hiding.
    void CheckEdge();
    // Replaces the docked window by the strip along its edge.
    void HideToStrip();

    int stripThickness = 11;
    int dockEdge = 0;  // HTTOP, HTRIGHT, HTBOTTOM, HTLEFT, or 0 for none
    TWndBB strip;
};

// The window's edge-hiding object, or null.
TSubBB* FindTSubBB(HWND wnd);
// The behaviour factory of TSubWndAddType bit 64.
TSub* NewSubBB();
