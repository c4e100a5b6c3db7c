// Move and resize grips: one shared layered "MoveResizeWnd" ring laid over the edges of the window under the mouse.
#pragma once
#include "TSub.h"

class TSubMoveSize : public TSub {
public:
    TSubMoveSize();
    ~TSubMoveSize() override;

    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) override;
    void OnNcHitTest(int x, int y, LRESULT* result) override;
    BOOL OnAttach() override;

    // Operations added after those of TSub, in this order (screen coordinates).
    virtual void SizeFrame(int x, int y);
    virtual void MoveFrame(int x, int y);

    // Lays the ring over `frame` (screen) for the current target, at once or after the show delay.
    void ShowFrame(BOOL delayed, RECT frame);
    void HideFrame();
    // Puts the ring picture for `frame` (screen) on the pop-up, with a window region covering only the ring.
    void PaintFrame(RECT frame);

    int hitCode = HTCLIENT;
    POINT dragPoint = {};
    RECT startRect = {};
    HWND mappedWindow = nullptr;
    int gripSize = 7;
    BOOL clientDrag = 0;
    BOOL gripsOverClient = 0;
    BOOL onlyShow = 0;

    // True for the object that hangs on the pop-up itself.
    bool IsPopupObject() const { return popupOwn_; }

private:
    friend HWND EnsureMoveResizePopup();
    int ZoneAt(const RECT& frame, POINT pt, int ownAnswer) const;
    void RunZoneTest(const RECT& frame, POINT pt, LRESULT answer);
    void ReleaseDrag();
    void CancelRequestedPos(WINDOWPOS* pos);

    bool popupOwn_ = false;
    bool dragging_ = false;        // a press on the pop-up started a drag that has not been released
    bool clientDragging_ = false;  // a press in this window's client area started a drag
};

// The window's grips object, or null.
TSubMoveSize* FindTSubMoveSize(HWND wnd);
// The behaviour factory of TSubWndAddType bit 8.
TSub* NewSubMoveSize();

// The shared pop-up (null while none exists), the window its ring currently serves (null when none),
// and the number of live grips objects, the pop-up's own included.
HWND MoveResizePopup();
HWND MoveSizeTarget();
int LiveMoveSizeObjects();
// The ring picture for `frame` (screen) and the current target, and the region of its ring in frame
// coordinates; null when the frame is empty. The caller owns both (the device context owns its surface).
HDC MakeRingPicture(const RECT& frame, HRGN* ringRegion);
// Creates the shared pop-up when it is missing; its handle, or null when it cannot be made.
HWND EnsureMoveResizePopup();

// Border thicknesses of a window's frame, each at least `minimum`.
struct GripBorders {
    int left, top, right, bottom;
};
GripBorders TargetBorders(HWND target, int minimum);
