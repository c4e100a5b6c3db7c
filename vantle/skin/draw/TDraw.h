// Drawing objects: one decoration of a window (fill, border, line, image, text, caption glyph) and its layout.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

// Anchor codes: up to 100 non-client pass, from 100 client pass.
enum : int {
    // This one and kAnchorClient fill a whole rectangle; the other anchors line their objects up
    // in a row.
    kAnchorWindow = 1,
    kAnchorTopLeft = 2,
    kAnchorTopCentre = 3,
    kAnchorTopRight = 4,
    // Starts at the client's top edge, but its value is below 100, so it is painted in the
    // non-client pass.
    kAnchorClientTopLeft = 5,
    kAnchorRightMiddle = 6,
    kAnchorBottomLeft = 7,
    kAnchorClient = 101,
    kAnchorClientLeftMiddle = 102,
    kAnchorClientBottomCentre = 103,
    kAnchorClientCentre = 104,
};

// Kind codes.
enum : int {
    kDrawImageClipCC = 1,
    // Shared by TDrawRadio and TDrawCheck, so removing this kind removes both.
    kDrawRadioCheck = 2,
    kDrawImageBk4State = 4,
    kDrawLinearGradienBk = 5,
    kDrawMenuBk = 6,
    kDrawUnderLine = 7,
    kDrawImageKind = 8,
    kDrawWndText = 9,
    kDrawBkColor = 10,
    kDrawBorder = 11,
    kDrawClose = 12,
    kDrawMax = 13,
    kDrawMin = 14,
    kDrawLeftLine = 15,
};

// State bits.
enum : UINT { kStateHover = 1, kStatePressed = 2, kStateChecked = 4 };

// Holds the layout input and its result. cx and cy are the fixed size, x and y shift the object
// from its place in the row, and the x of one object also pushes those after it.
class TPos {
public:
    virtual ~TPos() = default;
    int cx = 0, cy = 0;
    int x = 0, y = 0;
    int anchor = 0;
    // In the owner's client coordinates, so parts in the caption have a negative top. Empty until
    // a layout gives the object a place.
    RECT rect = {};
};

// The life of an object: a constructor sets kind and colour, TDrawManager::Add takes ownership and
// lays out its anchor group, and Paint calls Draw whenever its rect meets the painted area.
class TDraw : public TPos {
public:
    TDraw(HWND owner, int anchor, int cx, int cy, int x, int y);
    ~TDraw() override = default;
    // Virtual because several kinds measure their window or its text at each layout instead of
    // using cx and cy.
    virtual void GetSize(SIZE* out);
    // The point is in the same coordinates as rect; the right and bottom edges do not count as
    // inside.
    virtual BOOL PtIn(POINT pt);
    // Paints the part of rect that meets area; target (0, 0) is the area's top-left corner.
    virtual void Draw(RECT area, HDC target) = 0;
    // The two colour setters do nothing by default, so the manager can send a colour to a whole
    // window and only the kinds that override the setter react.
    virtual void SetTextColor(DWORD) {}
    virtual void SetColor(DWORD) {}
    // Replaces the whole state; a caller that wants to add a bit has to pass the old ones along.
    virtual void SetState(UINT mask) { state = mask; }
    // One common bit is enough, and a mask of 0 never matches.
    virtual BOOL Is(int k, UINT mask) { return kind == k && (state & mask) != 0; }

    UINT state = 0;
    // Add sets this again to the window the object is registered for.
    HWND hwnd = nullptr;
    int kind = 0;
    // Key of the object in the manager; it stays the same for the object's life.
    int id = 0;
    DWORD color = 0xFF000000;

    // A copy would carry the same id, which has to be unique in the manager.
    TDraw(const TDraw&) = delete;
    TDraw& operator=(const TDraw&) = delete;

protected:
    // Renders `paint` (rect-local coordinates, a transparent surface as large as rect) and blends the part
    // meeting the area onto the target.
    template <class F>
    void DrawScratch(RECT area, HDC target, F paint);
    bool OwnerEnabled() const { return ::IsWindowEnabled(hwnd) != 0; }
};

// The window's rectangle in its own client coordinates.
RECT DrawWindowRect(HWND wnd);

// Lays out one anchor group (objects of one window with one anchor, in list order).
void LayoutAnchorGroup(const std::vector<TDraw*>& group, RECT windowRect, RECT clientRect);

// The kinds.
class TDrawImageClipCC : public TDraw {
public:
    // Both constructors leave the size at 0, so rect comes from a whole-window anchor unless cx
    // and cy are set before the layout.
    TDrawImageClipCC(HWND owner, UINT pngId, HINSTANCE module, DWORD ring, int anchor);
    TDrawImageClipCC(HWND owner, const wchar_t* path, DWORD ring, int anchor);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
    UINT pngId = 0;
    HINSTANCE module = nullptr;
    std::wstring path;
    // Selects the look in Draw: a picture from a file is shown as it is with a ring, one from a
    // resource lies on a filled disc.
    BOOL fromFile = FALSE;

private:
    // May be null after a failed load; Draw then leaves the picture out and still paints the ring
    // or disc.
    std::unique_ptr<Gdiplus::Image> image_;
};

class TDrawRadio : public TDraw {
public:
    TDrawRadio(HWND owner, DWORD argb, int x, int y);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
};

class TDrawCheck : public TDraw {
public:
    TDrawCheck(HWND owner, DWORD argb, int x, int y);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
};

// A window-sized object: its size is the window's (the client's with anchor 101).
class WholeWindowDraw : public TDraw {
public:
    using TDraw::TDraw;
    // Measured at each call, so a resized window needs no update of cx and cy.
    void GetSize(SIZE* out) override;
};

// The picture is a vertical strip of square frames in the order normal, hover, pressed or checked,
// disabled.
class TDrawImageBk4State : public WholeWindowDraw {
public:
    TDrawImageBk4State(HWND owner, UINT pngId, HINSTANCE module, int anchor);
    void Draw(RECT area, HDC target) override;
    // Frame shown for the current state and owner.
    int FrameIndex() const;
    int FrameCount() const;

private:
    std::unique_ptr<Gdiplus::Image> image_;
};

class TDrawLinearGradienBk : public WholeWindowDraw {
public:
    TDrawLinearGradienBk(HWND owner, DWORD argb, int mode, int anchor);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
    // Nonzero gives the object a look when it is idle or disabled; with 0 an idle one paints
    // nothing.
    int mode = 0;
};

// Besides painting itself, an active one makes the images and text of the same window turn white,
// through HasActiveMenuBk.
class TDrawMenuBk : public WholeWindowDraw {
public:
    TDrawMenuBk(HWND owner, DWORD argb, int mode, int anchor);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
    int mode = 0;
};

// Kinds 7 (horizontal) and 15 (vertical).
class LineDraw : public TDraw {
public:
    LineDraw(HWND owner, int kind, DWORD argb, int width, int x, int y, int anchor);
    void GetSize(SIZE* out) override;
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
    // Thickness of the stroke; the length comes from GetSize.
    int width = 1;
};

class TDrawImage : public TDraw {
public:
    TDrawImage(HWND owner, HINSTANCE module, UINT pngId, int size, int x, int y, int anchor, DWORD tint);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override {
        // A tint with alpha 0 means the picture keeps its own colours, and a colour change must
        // not switch tinting on.
        if (tint >> 24) tint = argb;
    }
    DWORD tint = 0;

private:
    std::unique_ptr<Gdiplus::Image> image_;
};

class TDrawWndText : public TDraw {
public:
    TDrawWndText(HWND owner, DWORD argb, int x, int y, int anchor);
    // Depends on the current window text, so new text changes the rect only at the next layout.
    void GetSize(SIZE* out) override;
    void Draw(RECT area, HDC target) override;
    void SetTextColor(DWORD argb) override { color = argb; }
};

class TDrawBkColor : public TDraw {
public:
    TDrawBkColor(HWND owner, DWORD argb, int anchor, RECT insets = {});
    void Draw(RECT area, HDC target) override;
    // Distances taken off each side of the rect before filling.
    RECT insets = {};
};

class TDrawBorder : public TDraw {
public:
    TDrawBorder(HWND owner, DWORD argb);
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
};

// Caption buttons: kinds 12 (close), 13 (maximize) and 14 (minimize).
class CaptionButtonDraw : public TDraw {
public:
    CaptionButtonDraw(HWND owner, int kind, DWORD argb, int x, int y, int anchor);
    void GetSize(SIZE* out) override;
    void Draw(RECT area, HDC target) override;
    void SetColor(DWORD argb) override { color = argb; }
    // Side of the square the symbol is drawn in, in pixels, centred in the button.
    int glyph = 10;
};

// A row runs in list order, so the close button has to come last among those at the top right to
// sit in the corner.
class TDrawClose : public CaptionButtonDraw {
public:
    TDrawClose(HWND owner, DWORD argb, int x, int y, int anchor = kAnchorTopRight)
        : CaptionButtonDraw(owner, kDrawClose, argb, x, y, anchor) {}
};
class TDrawMax : public CaptionButtonDraw {
public:
    TDrawMax(HWND owner, DWORD argb, int x, int y) : CaptionButtonDraw(owner, kDrawMax, argb, x, y, kAnchorTopRight) {}
};
class TDrawMin : public CaptionButtonDraw {
public:
    TDrawMin(HWND owner, DWORD argb, int x, int y, int anchor = kAnchorTopRight)
        : CaptionButtonDraw(owner, kDrawMin, argb, x, y, anchor) {}
};

// Template body.
#include "Raii.h"
#include "Surface.h"
#include "VantleApi.h"

template <class F>
void TDraw::DrawScratch(RECT area, HDC target, F paint) {
    RECT met;
    // Checked before the surface is made, so an object outside the area costs no bitmap.
    if (!::IntersectRect(&met, &rect, &area)) return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The surface covers the whole rect, not just the visible part, so paint uses the same
    // coordinates for every area.
    raii::SurfaceDc scratch(CreateSurfaceDC(nullptr, w, h));
    if (!scratch) return;
    paint(scratch.get(), w, h);
    // With rect from 10 to 40 and area from 20 to 100, the part from 20 to 40 is read at 10 in the
    // surface and lands at 0 in the target.
    TAlphaBlend2(target, met.left - area.left, met.top - area.top, met.right - met.left, met.bottom - met.top,
                 scratch.get(), met.left - rect.left, met.top - rect.top, 255);
}
