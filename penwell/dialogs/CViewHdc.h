// Base of the owner-drawn list views: the whole picture in one memory surface, items drawn one at a time.
#pragma once
#include <windows.h>

#include <string>

#include "VantleDc.h"
#include "ViewItem.h"
#include "Window.h"

// Posted to the parent: wParam = the view's window; lParam 0 (chosen) or x | y << 16 (double click).
#define WM_PENWELL_ITEMCHOSEN (WM_USER + 8921)
#define WM_PENWELL_ITEMDBLCLK (WM_USER + 8922)

class CViewHdc : public classlib::Window {
public:
    CViewHdc();
    ~CViewHdc() override;

    // Creates the view (callers pass WS_CHILD | WS_VISIBLE); a WS_POPUP view gets the class "TView".
    bool CreateView(const RECT& rect, HWND parent, DWORD style);

    // Index of the item hit, -1 when none or when select is false.
    virtual int SelectAt(int x, int y, bool select, bool rightButton, bool doubleClick);
    // Replaces the picture by a new one of the client size in the background colour.
    virtual void CreateMemDC();
    // Shift the picture by dx (dy) pixels from column x0 (row y0) and redraw the uncovered strip.
    virtual void ScrollHorz(int dx, int x0);
    virtual void ScrollVert(int dy, int y0);
    virtual void PaintRect(int left, int top, int right, int bottom);
    virtual void PaintAll();
    // A new surface of the item's size holding its picture, or null; the caller frees it.
    virtual HDC DrawItem(int index);
    // Sets every item's size and position and the scroll ranges.
    virtual void LayoutItems();
    // The item's head, null when there is none at that index.
    virtual ViewItem* GetItem(int index);
    virtual void ClearItems();
    // CreateMemDC, LayoutItems, remember the scroll positions, PaintAll.
    virtual void Relayout();
    virtual void SetItemSelected(int index, bool selected);
    virtual int GetItemCount();

    void RedrawItem(int index);
    void UpdateHover(bool inside, int x, int y);
    int KeyFromPoint(int x, int y);
    int GetSelectedKey();
    void ClearSelection();

    HDC MemDC() const { return memDc_.get(); }
    HCURSOR Cursor() const { return cursor_; }
    int KeyUnderCursor() const { return hoverKey_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }

    void SetClassName(const std::wstring& name) { className_ = name; }
    void SetBackground(DWORD argb) { background_ = argb; }
    void SetCtrlMultiSelect(bool on) { ctrlMultiSelect_ = on; }
    void SetKeepSelection(bool on) { keepSelection_ = on; }
    void SetNoDeselect(bool on) { noDeselect_ = on; }
    void SetRightButtonSelect(bool on) { rightButtonSelect_ = on; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The compositor's paint request: blends the picture into the request's target; 2, or 0 without one.
    LRESULT OnPaintRequest(LPARAM lParam);
    RECT ClientRect() const;
    // Destroys the window while the object is whole, so that its destruction runs the overrides.
    void DestroyView();
    void ResetScroll() { scrollX_ = scrollY_ = 0; }
    void DeleteMemDC() { memDc_.reset(); }
    // Writes a scroll bar's range and page, with redraw.
    void SetScrollRange(int bar, int maximum, int page);

    int nextKey_ = 1;

private:
    void OnScroll(int bar);
    // Shifts the picture along one direction by delta from row or column `from` and redraws what it uncovers.
    void ScrollPicture(bool vertical, int delta, int from);
    void ChooseAt(LPARAM lParam, bool rightButton);

    VantleDc memDc_;
    std::wstring className_;
    DWORD background_ = 0;
    HCURSOR cursor_;
    bool ctrlMultiSelect_ = false;
    bool keepSelection_ = false;
    bool noDeselect_ = false;
    bool rightButtonSelect_ = false;
    int hoverKey_ = 0;
    int scrollY_ = 0;
    int scrollX_ = 0;
};
