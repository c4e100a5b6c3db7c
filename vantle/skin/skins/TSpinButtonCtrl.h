// The skin of "msctls_updown32" windows: two chevrons, a hover tint, and a repaint of the date-time
// picker that the control belongs to after each step.
#pragma once
#include "TSub.h"

class TSpinButtonCtrl : public TSub {
public:
    TSpinButtonCtrl() = default;
    ~TSpinButtonCtrl() override = default;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnMouseHover(UINT keys, int x, int y) override;
    void OnMouseLeave() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) override;
    BOOL OnAttach() override;
    void DrawClient(RECT area, TPaintContext* ctx) override;

    // Repaints the date-time picker that holds the control, or else the control itself.
    void RepaintOwner();
};

TSub* NewTSpinButtonCtrl();
