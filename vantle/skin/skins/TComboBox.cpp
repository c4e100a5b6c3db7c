// The combo skin: list items drawn by the skin, the list's frame, the arrow zone and the underline.
#include "TComboBox.h"

#include <unordered_map>

#include "AppTheme.h"
#include "ControlPaint.h"
#include "TDrawManager.h"
#include "WindowObjectMap.h"

namespace {

// Allocated once and never freed, so no static destructor can take the map away from a skin that
// leaves it late in the process's exit.
WindowObjectMap<TComboBox>& Combos() {
    static auto* map = new WindowObjectMap<TComboBox>;
    return *map;
}

// Maps a list window to its combo window. Entries are made when a list asks its combo for colours,
// and dropped in the combo skin's destructor.
std::unordered_map<HWND, HWND>& ListOwners() {
    static auto* map = new std::unordered_map<HWND, HWND>;
    return *map;
}

// Client rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child, HWND parent) {
    RECT r = {};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The item's text; book names come from file names, so the length is asked first.
std::wstring ItemText(HWND combo, UINT index) {
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0) return std::wstring();
    // The extra character holds the terminating null that CB_GETLBTEXT writes. A length of 5 gives
    // a buffer of 6, cut back to 5 afterwards; an error result, being negative, leaves an empty
    // string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 ? static_cast<size_t>(std::min<LRESULT>(got, length)) : 0);
    return text;
}

}  // namespace

TComboBox* FindTComboBox(HWND wnd) { return Combos().Find(wnd); }

HWND ComboOfList(HWND list) {
    // Uses find rather than the index operator, so asking about an unknown window adds no empty
    // entry.
    auto it = ListOwners().find(list);
    return it == ListOwners().end() ? nullptr : it->second;
}

TSub* NewTComboBox() { return new TComboBox; }
TSub* NewTComboLBox() { return new TComboLBox; }

TComboBox::~TComboBox() {
    Combos().Leave(hwnd, this);
    // The map is keyed by list, so the combo's entries are searched by value. Going on from the
    // iterator that erase returns keeps the loop valid after a removal.
    for (auto it = ListOwners().begin(); it != ListOwners().end();)
        it = it->second == hwnd ? ListOwners().erase(it) : std::next(it);
}

BOOL TComboBox::OnAttach() {
    Combos().Enter(hwnd, this);
    TSub::OnAttach();
    SetItemHeight();
    return TRUE;
}

// Index 0 addresses the height of the list items; the selection field would need -1. It runs on
// attach and again after a successful WM_CREATE.
void TComboBox::SetItemHeight() {
    // The list's measure request may go to the combo's owner alone; the height is set here as well.
    if (::GetWindowLongW(hwnd, GWL_STYLE) & CBS_OWNERDRAWFIXED)
        ::SendMessageW(hwnd, CB_SETITEMHEIGHT, 0, kComboItemHeight);
}

// Takes the first child window as the edit. A drop-down list combo has no such child, and the
// arrow zone, underline and chevron are then left out.
HWND TComboBox::EditPart() const { return ::GetWindow(hwnd, GW_CHILD); }

RECT TComboBox::ArrowZone() const {
    HWND edit = EditPart();
    if (!edit) return RECT{};
    RECT client;
    ::GetClientRect(hwnd, &client);
    const RECT e = ChildRect(edit, hwnd);
    // The zone spans from the edit's right edge to the client's right edge at full height: an edit
    // ending at 180 in a 200 by 24 client gives {180, 0, 200, 24}.
    return RECT{e.right, 0, client.right, client.bottom};
}

void TComboBox::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive() || !::IsWindow(hwnd)) return;
    switch (msg) {
    case WM_CREATE:
        // A result of -1 means creation was refused, so the window is about to go and needs no
        // height.
        if (*result != -1) SetItemHeight();
        break;
    case WM_CTLCOLORLISTBOX:
        // The list names itself here in lParam. Until this message has come, listWnd is unset and
        // FrameList draws nothing.
        listWnd = reinterpret_cast<HWND>(lParam);
        if (listWnd) ListOwners()[listWnd] = hwnd;
        break;
    case WM_MEASUREITEM:
        if (lParam) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kComboItemHeight;
        break;
    case WM_COMPAREITEM: *result = 1; break;
    case WM_DRAWITEM:
        if (lParam) DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_PAINT: FrameList(); break;
    case WM_COMMAND: {
        const UINT code = HIWORD(wParam);
        if (code == 1 || code == 8 || code == 10) RepaintWhole(hwnd);
        break;
    }
    default: break;
    }
}

void TComboBox::DrawItem(const DRAWITEMSTRUCT* item) {
    // An itemID of -1 stands for no item, as in an empty list, so there is no text to fetch.
    if (item->itemID == static_cast<UINT>(-1) || !item->hDC) return;
    const RECT r = item->rcItem;
    const int w = r.right - r.left, h = r.bottom - r.top;
    raii::SurfaceDc picture = NewPicture(w, h);
    if (!picture) return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    TGdiPlusFillRectangle(picture.get(), selected ? GetAppColor() : 0xFFFFFFFF, 0, 0, w, h);
    // The text begins at the indent last stored by DrawNonClient, which lines it up with the
    // edit's client area. If the indent reaches the item's width, the box is empty and only the
    // background shows.
    const RECT box = {textIndent, 0, w, h};
    DrawControlText(hwnd, picture.get(), ItemText(hwnd, item->itemID), box, selected ? 0xFFFFFFFF : GetAppTextColor());
    TAlphaBlend2(item->hDC, r.left, r.top, w, h, picture.get(), 0, 0, 255);
}

void TComboBox::FrameList() {
    if (!listWnd || !::IsWindow(listWnd) || !::IsWindowVisible(listWnd)) return;
    raii::WindowFrameDc dc(listWnd);
    if (!dc) return;
    RECT r;
    ::GetWindowRect(listWnd, &r);
    // The window DC has its origin at the list window's own corner, so the frame uses the width
    // and height rather than the screen position.
    TGdiPlusDrawRectange(dc.get(), GetAppColor(), 1, 0, 0, r.right - r.left, r.bottom - r.top, RECT{});
}

// No hover flag is stored: DrawClient tests the cursor itself, so a repaint on hover and on leave
// is enough to switch the arrow zone.
void TComboBox::OnMouseHover(UINT, int, int) { RepaintWhole(hwnd); }

void TComboBox::OnMouseLeave() { RepaintWhole(hwnd); }

void TComboBox::DrawNonClient(RECT area, TPaintContext* ctx) {
    HWND edit = EditPart();
    if (!edit || !ctx || !ctx->dc) return;
    const RECT w = DrawWindowRect(hwnd);
    const DWORD ink = ::IsWindowEnabled(hwnd) ? GetAppColor() : kDisabledInk;
    TFillRectInArea(ink, RECT{w.left, w.bottom - 1, w.right, w.bottom}, hwnd, area, ctx->dc);
    POINT origin = {0, 0};
    ::ClientToScreen(edit, &origin);
    RECT window;
    ::GetWindowRect(hwnd, &window);
    // Both values are screen coordinates: a window at 100 whose edit client starts at 104 gives an
    // indent of 4 for DrawItem.
    textIndent = origin.x - window.left;
}

void TComboBox::DrawClient(RECT area, TPaintContext* ctx) {
    if (!ctx || !ctx->dc || !EditPart()) return;
    const RECT zone = ArrowZone();
    if (::IsRectEmpty(&zone)) return;
    const bool enabled = ::IsWindowEnabled(hwnd) != 0;
    const DWORD ink = enabled ? GetAppColor() : kDisabledInk;
    // The zone is lit while the list is dropped, even if the cursor is elsewhere, or while the
    // cursor lies in the zone.
    const bool lit = ::SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) || CursorIn(hwnd, zone);
    if (lit) TFillRectInArea(ink, zone, hwnd, area, ctx->dc);
    const int cx = (zone.left + zone.right) / 2, cy = zone.bottom / 2;
    // The target's origin is the area's corner, hence the subtraction: zone {180, 0, 200, 24} has
    // its centre at (190, 12), which for an area starting at (170, 4) is drawn at (20, 8).
    DrawChevron(ctx->dc, lit ? 0xFFFFFFFF : ink, cx - area.left, cy - area.top, true);
}
