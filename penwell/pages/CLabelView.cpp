// Label chips: measure, flow layout, drawing with the hover marks, and the marks' clicks.
#include "CLabelView.h"

#include <windowsx.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>

#include "GdiplusUtils.h"
#include "ShadowImage.h"
#include "VantleApi.h"

namespace {

// The chip's picture: outline and marks through GDI+ on the chip's surface.
void DrawRoundOutline(HDC dc, DWORD argb, int w, int h) {
    if (w <= 0 || h <= 0 || !EnsureGdiplus()) return;
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::GraphicsPath path;
    AddRoundRectPath(&path, w, h, CLabelView::kCorner, CLabelView::kCorner);
    Gdiplus::Pen pen(Gdiplus::Color(argb), 1.0f);
    g.DrawPath(&pen, &path);
}

// Under the pointer the mark is a filled disc in the label's colour with a white sign; otherwise
// both the ring and the sign take the label's colour.
void DrawMark(HDC dc, const RECT& r, DWORD argb, bool cross, bool underPointer) {
    const DWORD sign = underPointer ? 0xFFFFFFFF : argb;
    if (underPointer)
        TGdiplusFillEllipse(dc, argb, r.left, r.top, r.right, r.bottom);
    else
        TGdiPlusDrawEllipse(dc, argb, 1, r.left, r.top, r.right - 1, r.bottom - 1);
    if (cross) {
        // In a mark from 0 to 15 the cross runs from 5 to 15 - 1 - 5 = 9 both ways.
        const int i = 5;
        TGdiPlusDrawLine(dc, sign, r.left + i, r.top + i, r.right - 1 - i, r.bottom - 1 - i, 1);
        TGdiPlusDrawLine(dc, sign, r.right - 1 - i, r.top + i, r.left + i, r.bottom - 1 - i, 1);
    } else {
        // In the same 15 pixel mark the plus runs from 4 to 10 and crosses at (0 + 15 - 1) / 2 =
        // 7, its middle pixel.
        const int i = 4, cx = (r.left + r.right - 1) / 2, cy = (r.top + r.bottom - 1) / 2;
        TGdiPlusDrawLine(dc, sign, r.left + i, cy, r.right - 1 - i, cy, 1);
        TGdiPlusDrawLine(dc, sign, cx, r.top + i, cx, r.bottom - 1 - i, 1);
    }
}

}  // namespace

CLabelView::CLabelView(int flags) : flags_(flags & (kPlusMark | kCrossMark)) {}

CLabelView::~CLabelView() { DestroyView(); }

// Marks are placed from the right edge inwards, in the chip's own coordinates. A chip of 60 by 17
// with both marks gets top = 1, the cross at 45 to 60 and the plus at 30 to 45; without a cross
// the plus moves to 45 to 60. A mark the view lacks keeps an empty rectangle, which the hit tests
// skip.
void CLabelView::PlaceMarks(LabelItem& item) const {
    const int top = (item.cy - kMarkArea) / 2;
    int right = item.cx;
    item.deleteRect = {};
    item.chipRect = {};
    if (flags_ & kCrossMark) {
        item.deleteRect = {right - kMarkArea, top, right, top + kMarkArea};
        right -= kMarkArea;
    }
    if (flags_ & kPlusMark) item.chipRect = {right - kMarkArea, top, right, top + kMarkArea};
}

void CLabelView::AddLabel(const std::wstring& text, DWORD argb) {
    LabelItem item;
    item.text = text;
    item.normalColor = item.hoverColor = item.selectedColor = argb;
    item.padding = kMarkSize;
    item.spacing = kCorner;
    SIZE size = {};
    TGetTextSizeDefault(&size, Handle(), text.c_str());
    int marks = 0;
    if (flags_ & kPlusMark) ++marks;
    if (flags_ & kCrossMark) ++marks;
    // A short text must still leave room for the marks: a text 10 wide needs 10 + 14 = 24, but two
    // marks ask for 2 * 16 = 32, so the chip becomes 32 wide.
    item.cx = std::max<int>(size.cx + 2 * kCorner, marks * kMarkSize);
    item.cy = size.cy;
    item.contentWidth = size.cx;
    item.contentHeight = size.cy;
    // ClearItems leaves nextKey_ alone, so a key kept from before a refill does not match a new
    // chip.
    item.key = nextKey_++;
    PlaceMarks(item);
    items_.push_back(std::move(item));
}

bool CLabelView::GetLabelItem(int index, LabelItem* out) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    if (out) *out = items_[static_cast<size_t>(index)];
    return true;
}

int CLabelView::MarkAt(const LabelItem& item, int x, int y) {
    const POINT p = {x, y};
    if (!::IsRectEmpty(&item.deleteRect) && ::PtInRect(&item.deleteRect, p)) return kCrossMark;
    if (!::IsRectEmpty(&item.chipRect) && ::PtInRect(&item.chipRect, p)) return kPlusMark;
    return 0;
}

int CLabelView::SelectAt(int x, int y, bool select, bool rightButton, bool doubleClick) {
    const int result = CViewHdc::SelectAt(x, y, select, rightButton, doubleClick);
    // Without `select` the call is a plain hit test and must not report a click on a mark.
    if (!select) return result;
    for (size_t i = 0; i < items_.size(); ++i) {
        const LabelItem& item = items_[i];
        // Brings the view's point into the chip's coordinates, in which PlaceMarks stored the
        // marks. With no scrolling, x = 100 on a chip at 50 gives 50, which hits a cross at 45 to
        // 60.
        const int ix = x - (item.x - ScrollX()), iy = y - (item.y - ScrollY());
        const POINT p = {ix, iy};
        int area = 0;
        if (!::IsRectEmpty(&item.chipRect) && ::PtInRect(&item.chipRect, p))
            area = kPlusMark;
        else if (!::IsRectEmpty(&item.deleteRect) && ::PtInRect(&item.deleteRect, p))
            area = kCrossMark;
        // The message is posted, not sent, so the parent acts on it after this loop has ended and
        // may clear or refill the chips without pulling items_ from under it.
        if (!area) continue;
        ::PostMessageW(::GetParent(Handle()), WM_PENWELL_LABELCLICK, static_cast<WPARAM>(area),
                       static_cast<LPARAM>(i));
        break;
    }
    return result;
}

// Draws in a fixed order: text, cleared strip, marks, outline. Each later step has to lie on top
// of the one before. The result is a new surface on each call, or null for a missing or empty
// chip.
HDC CLabelView::DrawItem(int index) {
    LabelItem* item = static_cast<LabelItem*>(GetItem(index));
    if (!item || item->cx <= 0 || item->cy <= 0) return nullptr;
    HDC dc = TCreateColorHDC(Handle(), item->cx, item->cy, 0);
    if (!dc) return nullptr;
    const DWORD color = item->normalColor;
    TGdiPlusDrawText(Handle(), dc, item->text.c_str(), 0, 0, item->cx, item->cy, color, 1.0, 1, 1);
    int marks = 0;
    if (flags_ & kPlusMark) ++marks;
    if (flags_ & kCrossMark) ++marks;
    // The right end of the text is wiped to make room: 7 pixels normally, 7 + 2 * 15 = 37 on a
    // hovered chip with both marks, and never more than the chip's width. Wiping after the marks
    // were drawn would erase them.
    const int strip = std::min<int>(item->cx, kCorner + (item->hover ? kMarkArea * marks : 0));
    TZeroMemHDC(dc, item->cx - strip, 0, strip, item->cy);
    if (item->hover) {
        // mark_ belongs to the view, not to a chip, so it counts only for the chip whose key is
        // under the cursor.
        const bool hovered = item->key == KeyUnderCursor();
        if (flags_ & kCrossMark) DrawMark(dc, item->deleteRect, color, true, hovered && mark_ == kCrossMark);
        if (flags_ & kPlusMark) DrawMark(dc, item->chipRect, color, false, hovered && mark_ == kPlusMark);
    }
    // One pixel less each way keeps the right and bottom edges of the outline inside the surface.
    DrawRoundOutline(dc, color, item->cx - 1, item->cy - 1);
    return dc;
}

void CLabelView::LayoutItems() {
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    int x = 0, y = 0, bottom = 0;
    for (LabelItem& item : items_) {
        // The test for x != 0 lets a chip wider than the view stay at the start of a row instead
        // of leaving an empty row above it. With width 100 and three chips of 40 by 17, the first
        // two stand at 0 and 47; the third would end at 94 + 40 = 134, so it goes to x = 0, y =
        // 24.
        if (x != 0 && x + item.cx > width) {
            y += item.cy + kGap;
            x = 0;
        }
        item.x = x;
        item.y = y;
        x += item.cx + kGap;
        bottom = std::max<int>(bottom, item.y + item.cy);
    }
    // In the example above bottom is 24 + 17 = 41, so the content is 48 high including the gap
    // under the last row.
    contentHeight_ = items_.empty() ? 0 : bottom + kGap;
    // The range ends at the last pixel row: content 48 high gives 47, and a view 48 high then has
    // nothing to scroll. FitHeight relies on this.
    SetScrollRange(SB_VERT, std::max(contentHeight_ - 1, 0), client.bottom - client.top);
    SetScrollRange(SB_HORZ, 0, width);
}

ViewItem* CLabelView::GetItem(int index) {
    return ItemAt(items_, index);
}

void CLabelView::ClearItems() {
    items_.clear();
    // The chip that mark_ referred to is gone.
    mark_ = 0;
}

int CLabelView::GetItemCount() { return static_cast<int>(items_.size()); }

void CLabelView::SetHeight(int height) {
    RECT r = {};
    ::GetWindowRect(Handle(), &r);
    ::SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CLabelView::FitHeight() {
    if (!Handle()) return 0;
    int tallest = 0;
    // An upper limit for any layout: three chips 17 high give 3 * 24 = 72, even if two rows of 48
    // turn out to be enough.
    for (const LabelItem& item : items_) tallest += item.cy + kGap;  // every chip in a row of its own
    SetHeight(std::max(tallest, kGap));
    Relayout();
    SetHeight(contentHeight_);
    // The second layout brings the scroll range in line with the final height; the first one set
    // it for the taller view.
    Relayout();
    return contentHeight_;
}

void PlaceLabelViewBelow(HWND dialog, CLabelView& view, int headingId) {
    HWND heading = ::GetDlgItem(dialog, headingId);
    if (!dialog || !heading || !view.Handle()) return;
    // FitHeight resizes the view, so it has to run before the view's rectangle is read below.
    const int height = view.FitHeight();
    RECT h = {}, v = {};
    ::GetWindowRect(heading, &h);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&h), 2);
    ::GetWindowRect(view.Handle(), &v);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&v), 2);
    const int top = h.bottom + CLabelView::kGap;
    ::SetWindowPos(view.Handle(), nullptr, v.left, top, v.right - v.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The overflow is measured in the client area but added to the outer height, which leaves the
    // frame as it is: a view ending at 230 in a client area 200 high makes the window 30 taller.
    RECT w, c;
    ::GetWindowRect(dialog, &w);
    ::GetClientRect(dialog, &c);
    if (top + height > c.bottom)
        ::SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, (w.bottom - w.top) + (top + height - c.bottom),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CLabelView::OnMarkHover(int x, int y) {
    const int key = KeyUnderCursor();
    int mark = 0, index = -1;
    for (size_t i = 0; i < items_.size() && key; ++i) {
        const LabelItem& item = items_[i];
        if (item.key != key) continue;
        index = static_cast<int>(i);
        mark = MarkAt(item, x - (item.x - ScrollX()), y - (item.y - ScrollY()));
        break;
    }
    // Most moves stay on the same mark or on none; they end here without redrawing.
    if (mark == mark_) return;
    // Has to be set before RedrawItem, because DrawItem reads it to decide which mark is filled.
    mark_ = mark;
    if (index >= 0) RedrawItem(index);
    const RECT c = ClientRect();
    TDoInvalidateAndPaint(Handle(), c.left, c.top, c.right, c.bottom);
}

LRESULT CLabelView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MOUSEMOVE: {
            // The base class sees the move first, since OnMarkHover asks KeyUnderCursor which chip
            // the pointer is on.
            const LRESULT r = CViewHdc::WindowProc(msg, wParam, lParam);
            OnMarkHover(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return r;
        }
        case WM_MOUSELEAVE: {
            const LRESULT r = CViewHdc::WindowProc(msg, wParam, lParam);
            // Forgetting the mark makes a return straight onto it count as a change, so it is
            // filled again.
            mark_ = 0;
            return r;
        }
        default:
            return CViewHdc::WindowProc(msg, wParam, lParam);
    }
}
