// The compositor behaviour: renders a root window's tree off-screen and presents it.
#pragma once
#include "Raii.h"
#include "TSub.h"

class TSubHdc : public TSub {
public:
    TSubHdc();
    ~TSubHdc() override;

    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    DWORD PaintToDC(WPARAM wParam, TPaintRequest* request) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnAttach() override;
    void UpdateRect() override;

    // Operations added after those of TSub, in this order.
    virtual int PaintTree(RECT area, HDC* target, BOOL childrenOnly);
    virtual void ResetSurface();
    virtual LRESULT AddDirty(HWND source, RECT rect);
    virtual LRESULT AddDirtyRect(RECT rect);
    virtual LRESULT AddDirtyWhole();
    virtual int RedrawAll(WPARAM ignored);
    virtual BOOL Present(HWND wnd, RECT rect);
    virtual void PresentWhole(HWND wnd);

    // The root's surface (null on other windows): the last rendered picture of the whole root window.
    HDC surface() const { return surface_.get(); }

    DWORD alpha = 255;  // constant alpha of the layered update

    // The layered window shows something else than the surface (another picture was put on it): the next
    // presentation updates it whole.
    void ForgetShown() { shownAt_ = RECT{}; }
    // The next presentation of a layered root updates the whole window.
    bool PresentsWholeNext() const { return ::IsRectEmpty(&shownAt_) != FALSE; }

private:
    bool IsRoot() const;
    void CoverSystemPainting(UINT msg);
    raii::SurfaceDc surface_;
    // A layered root updates only what changed since its last update, while it kept its place, size and alpha.
    RECT unshown_ = {};  // surface pixels rendered since the last layered update
    RECT shownAt_ = {};  // the window's screen rectangle at the last layered update; empty: none yet
    DWORD shownAlpha_ = 0;
};

// The window's rectangle in its own client coordinates.
RECT WindowRectInClient(HWND wnd);
// Renders the window's tree for a screen area into *surface (made as large as the area when null).
void RenderTree(HWND wnd, const RECT& screenArea, HDC* surface);
// Renders the window's children for a screen area into *surface.
void RenderChildren(HWND parent, const RECT& screenArea, HDC* surface);

// Renders only the window itself (not its children) into target at (0, 0); area empty = whole window.
int TPaintSelfHDC(HWND wnd, HDC target, RECT area);
// Moves and sizes a layered window in one step; updateChain renders it anew at the new size.
void TMoveLayered(HWND wnd, int x, int y, int width, int height, BOOL updateChain);
// Sets the window's region to its own rectangle (0, 0, width, height) without redrawing.
void TResetWndRgn(HWND wnd);
// Clears every pixel of picture (width x height) that lies in place and under an opaque pixel of mask.
void TEraseUnderOpaque(HWND wnd, HDC picture, int width, int height, HDC mask, RECT place);
