// The list view base: picture, scrolling, hover, selection and the messages to the parent.
#include "CViewHdc.h"

#include <windowsx.h>

#include <cstdlib>
#include <cstring>

#include "Surface.h"
#include "VantleApi.h"

namespace {

// Shows a scrollable list through an off-screen picture the size of the client area, with the
// items themselves supplied by a derived class through GetItem, GetItemCount, LayoutItems and
// DrawItem. Relayout rebuilds the picture; after that scrolling shifts it and draws just the
// uncovered strip, while hover and selection redraw single items. Painting the window only blends
// the finished picture into the requested DC, so a changed item has to be redrawn in the picture
// before the window is invalidated. Clicks change the selection first and are then posted to the
// parent.
const wchar_t kPopupClass[] = L"TView";

// Looks the module up by the address of this function, so the result is right in a DLL as well as
// in the program. The reference count is left alone, so nobody has to free the handle.
HMODULE CodeModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CodeModule), &module);
    return module;
}

// A class that is already registered counts as success, so each pop-up view can call this.
bool RegisterPopupClass() {
    WNDCLASSEXW existing = {sizeof(existing)};
    if (::GetClassInfoExW(CodeModule(), kPopupClass, &existing)) return true;
    WNDCLASSEXW wc = {sizeof(wc)};
    // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK to a pop-up view.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = CodeModule();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kPopupClass;
    return ::RegisterClassExW(&wc) != 0;
}

// Moves the rows of a bottom-up 32-bit surface from top-down row `from` on by `delta` (down when positive).
void ShiftRows(BYTE* bits, int w, int h, int from, int delta) {
    // In a bottom-up surface the lowest row comes first in memory, so moving the picture down
    // means copying towards the start. With h 100, from 0 and delta 30, memory rows 30 to 99
    // (top-down 0 to 69) go to 0 to 69 (top-down 30 to 99). The ranges overlap, hence memmove; the
    // uncovered rows keep their old pixels until they are repainted.
    const size_t stride = static_cast<size_t>(w) * 4;
    const int d = std::abs(delta), kept = h - from - d;
    if (kept <= 0) return;
    if (delta > 0)
        std::memmove(bits, bits + d * stride, kept * stride);
    else
        std::memmove(bits + d * stride, bits, kept * stride);
}

// Moves the columns of every row from column `from` on by `delta` (right when positive).
void ShiftColumns(BYTE* bits, int w, int h, int from, int delta) {
    // Each row is moved within itself, so the bottom-up order does not matter here. With w 100,
    // from 0 and delta -30, columns 30 to 99 go to 0 to 69.
    const size_t stride = static_cast<size_t>(w) * 4;
    const int d = std::abs(delta), kept = w - from - d;
    if (kept <= 0) return;
    for (int row = 0; row < h; ++row) {
        BYTE* line = bits + row * stride + static_cast<size_t>(from) * 4;
        if (delta > 0)
            std::memmove(line + d * 4, line, static_cast<size_t>(kept) * 4);
        else
            std::memmove(line, line + d * 4, static_cast<size_t>(kept) * 4);
    }
}

}  // namespace

CViewHdc::CViewHdc() : cursor_(::LoadCursorW(nullptr, IDC_ARROW)) {}

CViewHdc::~CViewHdc() { DestroyView(); }

// A derived class that holds items calls this in its own destructor: by the time the base
// destructor runs, the virtual ClearItems called on WM_DESTROY no longer reaches the override. A
// repeated call finds no live window and does nothing.
void CViewHdc::DestroyView() {
    if (Handle() && ::IsWindow(Handle())) ::DestroyWindow(Handle());
}

RECT CViewHdc::ClientRect() const {
    RECT r = {};
    if (Handle()) ::GetClientRect(Handle(), &r);
    return r;
}

bool CViewHdc::CreateView(const RECT& rect, HWND parent, DWORD style) {
    // Only a pop-up uses the class registered here, and it must then be created with the same
    // module the class was registered under.
    if ((style & WS_POPUP) && RegisterPopupClass()) className_ = kPopupClass;
    if (!Create(0, className_.empty() ? nullptr : className_.c_str(), L"", style, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                className_ == kPopupClass ? CodeModule() : nullptr))
        return false;
    Relayout();
    TCtrlBkColor(Handle(), 0, 1);
    return true;
}

// Returns the index of the item hit, or -1. A plain left click toggles the item unless
// keepSelection_ holds it selected; a right or double click always selects it. That matters for a
// double click, whose first press may just have unselected the item. Only the picture is updated,
// so the caller has to repaint the window.
int CViewHdc::SelectAt(int x, int y, bool select, bool rightButton, bool doubleClick) {
    if (!select) return -1;
    const POINT pt = {x, y};
    const int count = GetItemCount();
    // Whether the point hits any item must be known before the second loop, since keepSelection_
    // spares the old selection only when the click lands on empty ground.
    bool hitAny = false;
    for (int i = 0; i < count && !hitAny; ++i) {
        ViewItem* item = GetItem(i);
        RECT r = item ? item->ScreenRect(scrollX_, scrollY_) : RECT{};
        hitAny = item && ::PtInRect(&r, pt);
    }
    const bool ctrlHeld = ::GetKeyState(VK_CONTROL) < 0;
    int result = -1;
    for (int i = 0; i < count; ++i) {
        ViewItem* item = GetItem(i);
        if (!item) continue;
        RECT r = item->ScreenRect(scrollX_, scrollY_);
        if (::PtInRect(&r, pt)) {
            if (rightButton || doubleClick) {
                item->selected = 1;
                item->hover = 0;
            } else {
                item->selected = item->selected ? (keepSelection_ ? 1 : 0) : 1;
                item->hover = 1;
            }
            RedrawItem(i);
            result = i;
        } else if (item->selected) {
            // An item not hit stays selected in three cases: Ctrl is held in a multi-select list,
            // the click missed every item in a keepSelection_ list, or noDeselect_ is set.
            const bool keep = (ctrlMultiSelect_ && ctrlHeld) || (keepSelection_ && !hitAny) || noDeselect_;
            if (!keep) {
                item->selected = 0;
                item->hover = 0;
                RedrawItem(i);
            }
        }
    }
    return result;
}

// The new surface holds no items yet, so painting has to follow, as it does in Relayout.
void CViewHdc::CreateMemDC() {
    if (!Handle() || !::IsWindow(Handle())) return;
    const RECT c = ClientRect();
    memDc_.reset(TCreateColorHDC(Handle(), c.right - c.left, c.bottom - c.top, background_));
}

void CViewHdc::ScrollHorz(int dx, int x0) { ScrollPicture(false, dx, x0); }

void CViewHdc::ScrollVert(int dy, int y0) { ScrollPicture(true, dy, y0); }

// A positive delta moves the picture down or right. The scroll position must already be the new
// one, because PaintRect places the strip's items by it.
void CViewHdc::ScrollPicture(bool vertical, int delta, int from) {
    if (!delta || !memDc_) return;
    int w = 0, h = 0;
    BYTE* bits = SurfaceBits(memDc_.get(), &w, &h);
    if (!bits) return;
    const int extent = vertical ? h : w;
    // The uncovered strip [low, high) along the scrolled direction; a jump of the whole extent or more
    // uncovers everything, and nothing is worth shifting.
    int low = from, high = extent;
    // For an extent of 400 and from 0, a delta of -30 leaves the strip 370 to 400, and a delta of
    // 30 leaves 0 to 30. GdiFlush finishes batched drawing before the pixels are moved directly.
    if (std::abs(delta) < extent - from) {
        ::GdiFlush();
        if (vertical)
            ShiftRows(bits, w, h, from, delta);
        else
            ShiftColumns(bits, w, h, from, delta);
        if (delta > 0)
            high = from + delta;
        else
            low = extent + delta;
    }
    if (vertical)
        PaintRect(0, low, w, high);
    else
        PaintRect(low, 0, high, h);
    // The whole window is repainted, not just the strip, because the shifted pixels changed too.
    TDoInvalidateAndPaint(Handle(), 0, 0, w, h);
}

// Clears the area, then asks each item that meets it for its full picture and copies only the
// shared part. An item at top 350 meeting a strip from 370 to 400 is copied from its own row 20
// on. An item without a picture leaves its place cleared.
void CViewHdc::PaintRect(int left, int top, int right, int bottom) {
    if (!memDc_ || right <= left || bottom <= top) return;
    TZeroMemHDC(memDc_.get(), left, top, right - left, bottom - top);
    const RECT area = {left, top, right, bottom};
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        ViewItem* item = GetItem(i);
        if (!item) continue;
        const RECT r = item->ScreenRect(scrollX_, scrollY_);
        RECT met;
        if (!::IntersectRect(&met, &r, &area)) continue;
        VantleDc picture(DrawItem(i));
        if (!picture) continue;
        ::BitBlt(memDc_.get(), met.left, met.top, met.right - met.left, met.bottom - met.top, picture.get(),
                 met.left - r.left, met.top - r.top, SRCCOPY);
    }
}

void CViewHdc::PaintAll() {
    const RECT c = ClientRect();
    PaintRect(c.left, c.top, c.right, c.bottom);
}

// These defaults make an empty list: with a count of 0 the item loops never run.
HDC CViewHdc::DrawItem(int) { return nullptr; }
void CViewHdc::LayoutItems() {}
ViewItem* CViewHdc::GetItem(int) { return nullptr; }
void CViewHdc::ClearItems() {}
int CViewHdc::GetItemCount() { return 0; }

// The order matters: the surface takes the current client size, the layout sets item places and
// scroll ranges, and painting comes last.
void CViewHdc::Relayout() {
    CreateMemDC();
    LayoutItems();
    if (Handle()) {
        // Read back after the layout, because a smaller range can make Windows pull the position
        // in. With a page of 400 and content cut to 500 pixels, a position of 300 becomes 100.
        scrollX_ = ::GetScrollPos(Handle(), SB_HORZ);
        scrollY_ = ::GetScrollPos(Handle(), SB_VERT);
    }
    PaintAll();
}

// Changes this one item and its part of the picture; other items keep their state, and the window
// shows the change only once it is repainted.
void CViewHdc::SetItemSelected(int index, bool selected) {
    ViewItem* item = GetItem(index);
    if (!item) return;
    item->selected = selected ? 1 : 0;
    RedrawItem(index);
}

// Clears the item's place first, so an item whose DrawItem returns null disappears from the
// picture. An item with an empty rectangle is skipped.
void CViewHdc::RedrawItem(int index) {
    ViewItem* item = GetItem(index);
    if (!item || !memDc_) return;
    const RECT r = item->ScreenRect(scrollX_, scrollY_);
    if (r.right <= r.left || r.bottom <= r.top) return;
    TZeroMemHDC(memDc_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    VantleDc picture(DrawItem(index));
    if (picture) ::BitBlt(memDc_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top, picture.get(), 0, 0, SRCCOPY);
}

// Only items whose hover state changes are redrawn and invalidated, and one paint after the loop
// shows them together. With `inside` false the point is ignored, so 0, 0 does not light up an item
// in the corner.
void CViewHdc::UpdateHover(bool inside, int x, int y) {
    const POINT pt = {x, y};
    bool changed = false;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        ViewItem* item = GetItem(i);
        if (!item) continue;
        const RECT r = item->ScreenRect(scrollX_, scrollY_);
        const int hover = inside && ::PtInRect(&r, pt) ? 1 : 0;
        if (hover == item->hover) continue;
        item->hover = hover;
        RedrawItem(i);
        TDoInvalidate(Handle(), r);
        changed = true;
    }
    if (changed) TDoPaint(Handle(), ClientRect());
}

// 0 stands for no item, so an item with key 0 would look like empty ground and get no hand cursor.
int CViewHdc::KeyFromPoint(int x, int y) {
    const POINT pt = {x, y};
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        ViewItem* item = GetItem(i);
        if (!item) continue;
        const RECT r = item->ScreenRect(scrollX_, scrollY_);
        if (::PtInRect(&r, pt)) return item->key;
    }
    return 0;
}

// With several items selected, the one with the lowest index wins; 0 means none.
int CViewHdc::GetSelectedKey() {
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        ViewItem* item = GetItem(i);
        if (item && item->selected) return item->key;
    }
    return 0;
}

void CViewHdc::ClearSelection() {
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        ViewItem* item = GetItem(i);
        if (item && item->selected) SetItemSelected(i, false);
    }
}

// The maximum is inclusive, and an empty list's -1 becomes 0. The position is not passed, so it
// stays unless the new range no longer allows it.
void CViewHdc::SetScrollRange(int bar, int maximum, int page) {
    if (!Handle()) return;
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
    si.nMin = 0;
    si.nMax = maximum < 0 ? 0 : maximum;
    si.nPage = page < 0 ? 0 : static_cast<UINT>(page);
    ::SetScrollInfo(Handle(), bar, &si, TRUE);
}

// The request's DC starts at the top left of its area: for an area at 50, 20 the client pixel 60,
// 30 lands at 10, 10. Only the part inside the client area is blended.
LRESULT CViewHdc::OnPaintRequest(LPARAM lParam) {
    auto* request = reinterpret_cast<TPaintRequest*>(lParam);
    if (!request) return 0;
    const RECT c = ClientRect();
    RECT met;
    if (memDc_ && ::IntersectRect(&met, &c, &request->area))
        TAlphaBlend2(request->hdc, met.left - request->area.left, met.top - request->area.top, met.right - met.left,
                     met.bottom - met.top, memDc_.get(), met.left, met.top, 255);
    return TPAINT_CLIENT;
}

// Takes the position from the scroll bar, not from the message, so the bar must already have
// moved. Going from 100 to 130 gives a delta of -30: the picture moves up and the strip opens at
// the bottom.
void CViewHdc::OnScroll(int bar) {
    SCROLLINFO si = {sizeof(si), SIF_POS};
    if (!::GetScrollInfo(Handle(), bar, &si)) return;
    int& remembered = bar == SB_VERT ? scrollY_ : scrollX_;
    if (si.nPos == remembered) return;
    const int delta = remembered - si.nPos;
    // The strip is drawn at the new position, so the position is remembered first.
    remembered = si.nPos;
    if (bar == SB_VERT)
        ScrollVert(delta, 0);
    else
        ScrollHorz(delta, 0);
}

// The capture brings the button's release here even when the mouse has left the view. The message
// is posted, so the parent handles it after this handler has returned, and it is sent for a click
// on empty ground too.
void CViewHdc::ChooseAt(LPARAM lParam, bool rightButton) {
    ::SetCapture(Handle());
    SelectAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true, rightButton, false);
    const RECT c = ClientRect();
    TDoInvalidateAndPaint(Handle(), c.left, c.top, c.right, c.bottom);
    ::PostMessageW(::GetParent(Handle()), WM_PENWELL_ITEMCHOSEN, reinterpret_cast<WPARAM>(Handle()), 0);
}

LRESULT CViewHdc::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            const LRESULT r = Default(msg, wParam, lParam);
            if (r == -1) return -1;
            CreateMemDC();
            return r;
        }
        case WM_SIZE: {
            const LRESULT r = Default(msg, wParam, lParam);
            // A size with no width or height, as when minimised, keeps the old picture and layout.
            if (LOWORD(lParam) && HIWORD(lParam)) Relayout();
            return r;
        }
        case WM_PAINT: {
            ::ValidateRect(Handle(), nullptr);
            // The update region is validated without BeginPaint, or WM_PAINT would keep coming.
            // Under a layered root window nothing is painted from here.
            if (!TIsLayered(TGetRoot(Handle()))) TDoPaint(Handle(), ClientRect());
            return 0;
        }
        case TM_PAINTTODC:
            return OnPaintRequest(lParam);
        case WM_HSCROLL:
        case WM_VSCROLL:
            OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ);
            return 0;
        case WM_MOUSEMOVE: {
            const LRESULT r = Default(msg, wParam, lParam);
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            UpdateHover(true, x, y);
            const int key = KeyFromPoint(x, y);
            // The cursor is loaded again only when the mouse moves on to another item or to empty
            // ground.
            if (key != hoverKey_) {
                hoverKey_ = key;
                cursor_ = ::LoadCursorW(nullptr, key ? IDC_HAND : IDC_ARROW);
                ::SetCursor(cursor_);
            }
            return r;
        }
        case WM_MOUSELEAVE: {
            const LRESULT r = Default(msg, wParam, lParam);
            UpdateHover(false, 0, 0);
            cursor_ = ::LoadCursorW(nullptr, IDC_ARROW);
            // Forgetting the key lets the hand cursor return when the mouse comes back to the same
            // item.
            hoverKey_ = 0;
            return r;
        }
        // Returning TRUE keeps Windows from putting the class cursor back.
        case WM_SETCURSOR:
            ::SetCursor(cursor_);
            return TRUE;
        case WM_LBUTTONDOWN: {
            const LRESULT r = Default(msg, wParam, lParam);
            ChooseAt(lParam, false);
            return r;
        }
        case WM_LBUTTONUP: {
            const LRESULT r = Default(msg, wParam, lParam);
            if (::GetCapture() == Handle()) ::ReleaseCapture();
            return r;
        }
        case WM_RBUTTONDOWN: {
            const LRESULT r = Default(msg, wParam, lParam);
            if (rightButtonSelect_) ChooseAt(lParam, true);
            return r;
        }
        case WM_RBUTTONUP: {
            const LRESULT r = Default(msg, wParam, lParam);
            if (rightButtonSelect_ && ::GetCapture() == Handle()) ::ReleaseCapture();
            return r;
        }
        case WM_LBUTTONDBLCLK: {
            const LRESULT r = Default(msg, wParam, lParam);
            // The item-chosen message of the first press has already been posted; this one adds
            // the click position for the parent.
            SelectAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true, false, true);
            const RECT c = ClientRect();
            TDoInvalidateAndPaint(Handle(), c.left, c.top, c.right, c.bottom);
            ::PostMessageW(::GetParent(Handle()), WM_PENWELL_ITEMDBLCLK, reinterpret_cast<WPARAM>(Handle()),
                           MAKELPARAM(LOWORD(lParam), HIWORD(lParam)));
            return r;
        }
        case WM_ENABLE: {
            const LRESULT r = Default(msg, wParam, lParam);
            // The items are drawn afresh, so a DrawItem that depends on the enabled state shows
            // the new one.
            PaintAll();
            const RECT c = ClientRect();
            TDoInvalidateAndPaint(Handle(), c.left, c.top, c.right, c.bottom);
            return r;
        }
        case WM_DESTROY: {
            const LRESULT r = classlib::Window::WindowProc(msg, wParam, lParam);
            // Items and picture go only after the base class has handled the message.
            ClearItems();
            memDc_.reset();
            return r;
        }
        default:
            break;
    }
    return classlib::Window::WindowProc(msg, wParam, lParam);
}
