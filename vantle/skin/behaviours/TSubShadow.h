// The drop-shadow behaviour: a layered "ShadowWnd" below the window showing its blurred shape.
#pragma once
#include "Raii.h"
#include "TSub.h"

class TSubShadow : public TSub {
public:
    TSubShadow();
    ~TSubShadow() override;

    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnNcDestroy() override;
    BOOL OnAttach() override;
    void UpdateRect() override;

    // Renders the window and makes the shadow picture from it (from its region when it renders nothing).
    void Build();
    // Puts the picture on the shadow window around the window.
    void Present();
    // Rebuilds and shows the shadow of a visible window (TDoInvalidateShadow).
    void Refresh();

    HDC shadowDc() const { return shadowDC_.get(); }
    int builtRadius() const { return builtRadius_; }

    int radius = 30;
    DWORD shadowColour = 0x6E000000;
    BOOL enabled = 0;
    BYTE alpha = 255;
    HWND shadowWnd = nullptr;

private:
    void PlaceBelow(UINT extraFlags);
    void DestroyShadowWindow();
    HDC BuildFromRegion(int width, int height, int r);
    raii::SurfaceDc shadowDC_;
    int builtRadius_ = 0;  // the radius the picture was made with
};

// The window's shadow object, or null.
TSubShadow* FindTSubShadow(HWND wnd);
// The behaviour factory of TSubWndAddType bit 4.
TSub* NewSubShadow();
