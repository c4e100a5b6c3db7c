// Auto-fit: a child whose moves and size changes fit its parent to the bounding rectangle of its visible children.
#pragma once
#include "TSub.h"

class TSubAdap : public TSub {
public:
    TSubAdap();
    ~TSubAdap() override;

    void OnMove(int x, int y) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnAttach() override;

    // Moves and sizes the parent to its visible children, keeping them where they are on the screen.
    void FitParent();
};

// The window's auto-fit object, or null.
TSubAdap* FindTSubAdap(HWND wnd);
// The behaviour factory of TSubWndAddType bit 32.
TSub* NewSubAdap();

// Moves and sizes a window to a screen rectangle in one step: a layered top-level window through the
// compositor's layered move (chain not updated), any other window with SetWindowPos in its parent's
// client coordinates.
void MoveWindowToScreenRect(HWND wnd, const RECT& screen);
