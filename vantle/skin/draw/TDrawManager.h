// The library-wide registry of drawing objects by window and by id, and the area painting helpers.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "TDraw.h"

class TDrawManager {
public:
    TDrawManager() = default;
    virtual ~TDrawManager();

    // index 0: head, -1: end, larger: that place (at most the end). Takes the object; 0 when wnd is no window.
    int Add(int index, TDraw* draw, HWND wnd);
    RECT GetRect(int id) const;
    SIZE GetSize(int id) const;
    POINT GetOffset(int id) const;
    BOOL PtIn(int id, POINT pt) const;
    void SetState(int id, UINT mask);
    void Relayout(HWND wnd);
    void SetTextColorAll(HWND wnd, DWORD argb);
    void SetColorAll(HWND wnd, DWORD argb);
    void SetTextColorEverywhere(DWORD argb);
    void SetColorEverywhere(DWORD argb);
    void SetTextLeft(int id, int x);
    void RemoveKind(HWND wnd, int kind);
    BOOL HasActiveMenuBk(HWND wnd) const;
    void Paint(HDC target, HWND wnd, int pass, RECT area);
    // Deletes every object of the window (its WM_NCDESTROY).
    void RemoveWindow(HWND wnd);

    TDraw* Find(int id) const;
    // The window's objects in paint order (empty for a window without any).
    std::vector<TDraw*> List(HWND wnd) const;
    size_t Count() const { return byId_.size(); }
    size_t WindowCount() const { return byWindow_.size(); }

private:
    void Remove(HWND wnd, const std::vector<TDraw*>& victims);
    std::unordered_map<HWND, std::vector<TDraw*>> byWindow_;
    std::map<int, std::unique_ptr<TDraw>> byId_;
};

// The one registry.
TDrawManager& DrawManager();

// Fills the four one-pixel edges of the window rectangle (client coordinates) that meet the area.
void TGdiPlusDrawWndFrame(HWND wnd, DWORD argb, RECT area, HDC target);
// Fills the part of rect (empty: the whole window rectangle) that meets the area.
void TFillRectInArea(DWORD argb, RECT rect, HWND wnd, RECT area, HDC target);
// Draws the text left-aligned and vertically centred in the part of rect that meets the area.
void TDrawTextInArea(HWND wnd, const std::wstring& text, DWORD argb, RECT rect, RECT area, HDC target);
// A line moved by the origin.
void TDrawLineInArea(DWORD argb, int width, int x1, int y1, int x2, int y2, int originX, int originY, HDC target);
// A one-pixel outline of rect moved by the area's origin when rect meets the area; the met part.
RECT TFrameRectInArea(DWORD argb, RECT rect, RECT area, HDC target);
