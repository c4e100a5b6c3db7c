// The drawing-object registry: ownership, paint order, layout by anchor, colours, and the area helpers.
#include "TDrawManager.h"

#include <commctrl.h>

#include <algorithm>

#include "VantleApi.h"

namespace {

// Keeps the drawing objects in two maps that have to change together: byId_ owns them, and
// byWindow_ lists plain pointers for each window in paint order. Add registers an object and lays
// out its anchor group, Relayout does all groups of a window, and Paint walks the list once per
// pass. Removal goes by list, kind or window, the last also from the subclass below. The helpers
// at the end turn window coordinates into target coordinates by subtracting the area's corner.
const UINT_PTR kDropSubclassId = 0x7D4A;

// Drops a window's objects at its WM_NCDESTROY, so that they do not outlive it and a later window with
// the same handle value never inherits them.
LRESULT CALLBACK DropAtDestroy(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(wnd, DropAtDestroy, kDropSubclassId);
        DrawManager().RemoveWindow(wnd);
    }
    // The message is passed on in every case, so the window's other procedures still see it.
    return ::DefSubclassProc(wnd, msg, wParam, lParam);
}

}  // namespace

// Built at the first call, so it does not depend on the order in which globals are initialized.
TDrawManager& DrawManager() {
    static TDrawManager manager;
    return manager;
}

TDrawManager::~TDrawManager() {
    for (auto& entry : byWindow_)
        if (::IsWindow(entry.first)) ::RemoveWindowSubclass(entry.first, DropAtDestroy, kDropSubclassId);
}

TDraw* TDrawManager::Find(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.get();
}

// Returns a copy, so a loop over it survives changes to the list, but the pointers are good only
// while their objects are registered.
std::vector<TDraw*> TDrawManager::List(HWND wnd) const {
    auto it = byWindow_.find(wnd);
    return it == byWindow_.end() ? std::vector<TDraw*>() : it->second;
}

int TDrawManager::Add(int index, TDraw* draw, HWND wnd) {
    // Ownership passes at once: on failure the object is deleted here, and the caller must not use
    // the pointer again.
    std::unique_ptr<TDraw> owned(draw);
    if (!draw || !::IsWindow(wnd)) return 0;
    auto found = byWindow_.find(wnd);
    // The subclass goes in with the window's first object only; later ones find the entry.
    if (found == byWindow_.end()) {
        // Windows of other threads cannot be watched; their objects stay until replaced or unload.
        DWORD pid = 0;
        if (::GetWindowThreadProcessId(wnd, &pid) == ::GetCurrentThreadId())
            ::SetWindowSubclass(wnd, DropAtDestroy, kDropSubclassId, 0);
        found = byWindow_.emplace(wnd, std::vector<TDraw*>()).first;
    }
    std::vector<TDraw*>& list = found->second;
    draw->hwnd = wnd;
    const int id = draw->id;
    byId_[id] = std::move(owned);
    // Index 0 is painted first and so lies at the bottom; a negative index or one past the end
    // puts the object on top.
    if (index == 0)
        list.insert(list.begin(), draw);
    else if (index < 0 || static_cast<size_t>(index) >= list.size())
        list.push_back(draw);
    else
        list.insert(list.begin() + index, draw);
    // Groups with other anchors do not depend on this one, so only its own group is laid out
    // again.
    std::vector<TDraw*> group;
    for (TDraw* d : list)
        if (d->anchor == draw->anchor) group.push_back(d);
    RECT client = {};
    ::GetClientRect(wnd, &client);
    LayoutAnchorGroup(group, DrawWindowRect(wnd), client);
    return id;
}

RECT TDrawManager::GetRect(int id) const {
    TDraw* d = Find(id);
    return d ? d->rect : RECT{};
}

// Measured now, so it can differ from the rect of the last layout.
SIZE TDrawManager::GetSize(int id) const {
    SIZE s = {0, 0};
    if (TDraw* d = Find(id)) d->GetSize(&s);
    return s;
}

POINT TDrawManager::GetOffset(int id) const {
    TDraw* d = Find(id);
    return d ? POINT{d->x, d->y} : POINT{0, 0};
}

BOOL TDrawManager::PtIn(int id, POINT pt) const {
    TDraw* d = Find(id);
    return d ? d->PtIn(pt) : FALSE;
}

// Only stores the state; nothing is repainted or laid out here.
void TDrawManager::SetState(int id, UINT mask) {
    if (TDraw* d = Find(id)) d->SetState(mask);
}

void TDrawManager::Relayout(HWND wnd) {
    auto it = byWindow_.find(wnd);
    if (it == byWindow_.end() || it->second.empty()) return;
    const RECT window = DrawWindowRect(wnd);
    RECT client = {};
    ::GetClientRect(wnd, &client);
    std::vector<TDraw*> rest = it->second;
    while (!rest.empty()) {
        const int anchor = rest.front()->anchor;
        std::vector<TDraw*> group, others;
        // Takes out all objects with the first one's anchor, in list order. At least that object
        // leaves in each round, so the loop ends.
        for (TDraw* d : rest) (d->anchor == anchor ? group : others).push_back(d);
        LayoutAnchorGroup(group, window, client);
        rest.swap(others);
    }
}

void TDrawManager::SetTextColorAll(HWND wnd, DWORD argb) {
    for (TDraw* d : List(wnd)) d->SetTextColor(argb);
}

void TDrawManager::SetColorAll(HWND wnd, DWORD argb) {
    for (TDraw* d : List(wnd)) d->SetColor(argb);
}

// Goes through the owning map and so reaches the objects of all windows.
void TDrawManager::SetTextColorEverywhere(DWORD argb) {
    for (auto& entry : byId_) entry.second->SetTextColor(argb);
}

void TDrawManager::SetColorEverywhere(DWORD argb) {
    for (auto& entry : byId_) entry.second->SetColor(argb);
}

// Shifts the rect and keeps its width. x is left alone, so the next layout puts the object back.
void TDrawManager::SetTextLeft(int id, int left) {
    TDraw* d = Find(id);
    if (!d) return;
    const int width = d->rect.right - d->rect.left;
    d->rect.left = left;
    d->rect.right = left + width;
}

void TDrawManager::Remove(HWND wnd, const std::vector<TDraw*>& victims) {
    if (victims.empty()) return;
    auto it = byWindow_.find(wnd);
    if (it != byWindow_.end()) {
        std::vector<TDraw*>& list = it->second;
        // The pointers leave the list before the owning map destroys the objects. An emptied list
        // stays registered, and the next Add does not install the subclass again.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](TDraw* d) { return std::find(victims.begin(), victims.end(), d) != victims.end(); }),
                   list.end());
    }
    for (TDraw* d : victims) byId_.erase(d->id);
}

void TDrawManager::RemoveKind(HWND wnd, int kind) {
    std::vector<TDraw*> victims;
    for (TDraw* d : List(wnd))
        if (d->kind == kind) victims.push_back(d);
    // The remaining objects keep their rects until the next layout.
    Remove(wnd, victims);
}

void TDrawManager::RemoveWindow(HWND wnd) {
    auto it = byWindow_.find(wnd);
    if (it == byWindow_.end()) return;
    std::vector<TDraw*> victims;
    // The window's entry is gone before the first object is destroyed, so a lookup by window can
    // no longer find any of them.
    victims.swap(it->second);
    byWindow_.erase(it);
    for (TDraw* d : victims) byId_.erase(d->id);
}

BOOL TDrawManager::HasActiveMenuBk(HWND wnd) const {
    auto it = byWindow_.find(wnd);
    if (it == byWindow_.end()) return FALSE;
    for (TDraw* d : it->second)
        if (d->Is(kDrawMenuBk, kStateHover | kStatePressed | kStateChecked)) return TRUE;
    return FALSE;
}

void TDrawManager::Paint(HDC target, HWND wnd, int pass, RECT area) {
    // Ids, not pointers: a text object's WM_GETTEXT may reach code that replaces objects of the window.
    std::vector<int> ids;
    for (TDraw* d : List(wnd)) ids.push_back(d->id);
    for (int id : ids) {
        // Looked up again each time; an object removed by an earlier Draw is passed over.
        TDraw* d = Find(id);
        if (!d) continue;
        // Pass 0 takes anchors up to 100 and pass 1 those from 100; another value of pass paints
        // both.
        if ((pass == 0 && d->anchor > 100) || (pass == 1 && d->anchor < 100)) continue;
        RECT met;
        // IntersectRect rejects empty rects, so these are let through explicitly: lines have no
        // thickness, and text without a layout falls back to the window.
        if (::IsRectEmpty(&d->rect) || ::IntersectRect(&met, &d->rect, &area)) d->Draw(area, target);
    }
}

// ---- area helpers

void TGdiPlusDrawWndFrame(HWND wnd, DWORD argb, RECT area, HDC target) {
    const RECT w = DrawWindowRect(wnd);
    // The side edges leave out the top and bottom rows, so each corner is filled once; a
    // translucent colour would otherwise be stronger there.
    const RECT edges[4] = {{w.left, w.top, w.right, w.top + 1},
                           {w.left, w.bottom - 1, w.right, w.bottom},
                           {w.left, w.top + 1, w.left + 1, w.bottom - 1},
                           {w.right - 1, w.top + 1, w.right, w.bottom - 1}};
    for (const RECT& edge : edges) {
        RECT met;
        if (!::IntersectRect(&met, &edge, &area)) continue;
        ::OffsetRect(&met, -area.left, -area.top);
        TGdiPlusFillRectangle(target, argb, met.left, met.top, met.right, met.bottom);
    }
}

void TFillRectInArea(DWORD argb, RECT rect, HWND wnd, RECT area, HDC target) {
    // An empty rect stands for the whole window, so callers have to sort out an empty result of
    // their own first.
    if (::IsRectEmpty(&rect)) rect = DrawWindowRect(wnd);
    RECT met;
    if (!::IntersectRect(&met, &rect, &area)) return;
    ::OffsetRect(&met, -area.left, -area.top);
    TGdiPlusFillRectangle(target, argb, met.left, met.top, met.right, met.bottom);
}

void TDrawTextInArea(HWND wnd, const std::wstring& text, DWORD argb, RECT rect, RECT area, HDC target) {
    RECT met;
    if (!::IsWindow(wnd) || ::IsRectEmpty(&rect) || !::IntersectRect(&met, &rect, &area)) return;
    // Lay the text out in the whole rect, clipped to the part that meets the area.
    const int saved = ::SaveDC(target);
    ::IntersectClipRect(target, met.left - area.left, met.top - area.top, met.right - area.left, met.bottom - area.top);
    // With rect starting at 10 and area at 30 the box starts at -20, so the text keeps its place
    // whichever part is repainted.
    RECT box = rect;
    ::OffsetRect(&box, -area.left, -area.top);
    // The clip applies to this text only; restoring the DC afterwards keeps it from cutting off
    // objects painted later.
    TGdiPlusDrawText(wnd, target, text.c_str(), box.left, box.top, box.right - box.left, box.bottom - box.top, argb,
                     1.0, 0, 1);
    ::RestoreDC(target, saved);
}

void TDrawLineInArea(DWORD argb, int width, int x1, int y1, int x2, int y2, int originX, int originY, HDC target) {
    // The origin is added, so a caller painting an area passes its corner negated.
    TGdiPlusDrawLine(target, argb, x1 + originX, y1 + originY, x2 + originX, y2 + originY, width);
}

RECT TFrameRectInArea(DWORD argb, RECT rect, RECT area, HDC target) {
    RECT met = {};
    if (!::IntersectRect(&met, &rect, &area)) return RECT{};
    RECT r = rect;
    ::OffsetRect(&r, -area.left, -area.top);
    // The frame is drawn whole, not cut to met, so no false edge appears where the area ends.
    TGdiPlusDrawRectange(target, argb, 1, r.left, r.top, r.right, r.bottom, RECT{});
    // The part that meets the area, still in the coordinates of rect and not in those of the
    // target.
    return met;
}
