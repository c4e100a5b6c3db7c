// The skin of "Button" windows: the text object, the check-box or radio glyph, and the hover, press
// and check states that every drawing object of the button follows.
#pragma once
#include "TSub.h"

class TButton : public TSub {
public:
    TButton() = default;
    ~TButton() override;
    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnMouseLeave() override;
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) override;
    BOOL OnAttach() override;

    BOOL entered = 0;
    POINT lastPoint = {0, 0};

private:
    bool Checked() const;
    // The state of every following drawing object: base (0 normal, 1 hover, 2 pressed), plus 4 while checked.
    void ShowState(UINT base, bool repaint);
};

// The window's button skin, or null.
TButton* FindTButton(HWND wnd);
TSub* NewTButton();
