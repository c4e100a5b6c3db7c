// The skin of dialogs, frames and the library's pop-ups: caption buttons, border, caption text and icon,
// and thin scroll bars of its own that also answer the system's scroll-bar functions.
#pragma once
#include "TSub.h"

class TWnd : public TSub {
public:
    TWnd() = default;
    ~TWnd() override;
    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnMouseHover(UINT keys, int x, int y) override;
    void OnNcHitTest(int x, int y, LRESULT* result) override;
    void OnNcLButtonDown(UINT hit, int x, int y) override;
    void OnNcLButtonUp(UINT hit, int x, int y) override;
    void OnNcCalcSize(WPARAM wParam, LPARAM lParam) override;
    void OnActivate(UINT state, HWND other, BOOL minimized) override;
    void OnMouseWheel(UINT keys, int distance, int x, int y) override;
    BOOL OnAttach() override;
    void DrawNonClient(RECT area, TPaintContext* ctx) override;

    // bar 1 vertical, 0 horizontal; other values do nothing. Always 0.
    int SetScrollBar(int bar, const SCROLLINFO* info);
    BOOL GetScrollBar(int bar, SCROLLINFO* info);
    // Stores the position unclamped; the previous position.
    int SetScrollBarPos(int bar, int pos);
    void SetVirtualCaption();
    void InvalidateFrame();

    // A bar is shown when its maximum minus its minimum exceeds its page.
    static bool Shown(const SCROLLINFO& si);
    // Thumb of a bar of that length: leading edge and length; false when there is none (no range or no length).
    static bool ThumbSpan(const SCROLLINFO& si, int length, int* start, int* size);
    // The position for a point at `at` along a bar of that length; false when there is none.
    static bool PositionAt(const SCROLLINFO& si, int at, int length, int* pos);

    int closeId = 0, maxId = 0, minId = 0;
    int borderId = 0;
    int textId = 0;
    BOOL pressed = 0;
    BOOL buttonLit = 0;
    int hitCode = 0;
    BOOL virtualCaption = 0;
    int captionHeight = 25;
    SCROLLINFO vertical = {0, SIF_ALL, 0, 0, 0, 0, 0};
    SCROLLINFO horizontal = {0, SIF_ALL, 0, 0, 0, 0, 0};
    int barThickness = 9;
    int grabOffset = 0;
    int dragState = 2;
    RECT verticalBarRect = {}, horizontalBarRect = {};
    RECT verticalThumbRect = {}, horizontalThumbRect = {};

protected:
    // Enters the object in the frame skin's map and as the window's last attached object, without the
    // decorations of OnAttach: for skins built on this one that draw their own frame.
    void EnterRegistry();

private:
    SCROLLINFO* Bar(int bar) { return bar == 1 ? &vertical : bar == 0 ? &horizontal : nullptr; }
    int ButtonId(int code) const;
    void RepaintButton(int code);
    void ResetAfterLeave();
    void RepaintWithShadow();
    bool RootLayered() const;
    void PostScroll(bool verticalBar);
};

// The window's TWnd, or null.
TWnd* FindTWnd(HWND wnd);
// Factory of the class-table row of dialog-type windows.
TSub* NewTWnd();
