// Auto-fit: the parent of a child with this behaviour follows the bounding rectangle of its visible children.
#include "TSubAdap.h"

#include <set>
#include <utility>
#include <vector>

#include "ChildWindows.h"
#include "TSubHdc.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"
#include "WindowUtils.h"

namespace {

WindowObjectMap<TSubAdap>& AdapMap() {
    static auto* map = new WindowObjectMap<TSubAdap>;
    return *map;
}

// Windows that a fit is moving back at the moment: their moves start no fit of their own.
std::set<HWND>& MoveGuard() {
    static auto* guard = new std::set<HWND>;
    return *guard;
}

std::vector<HWND> DirectChildren(HWND parent) {
    std::vector<HWND> list;
    GetChildWindows(list, parent, false);
    return list;
}

// The bounding rectangle (screen) of the children's window rectangles; empty when none counts.
RECT ChildrenUnion(const std::vector<HWND>& children, bool visibleOnly) {
    RECT u = {};
    bool first = true;
    for (HWND c : children) {
        if (visibleOnly && !::IsWindowVisible(c)) continue;
        const RECT r = WindowScreenRect(c);
        if (first) {
            u = r;
            first = false;
        } else {
            ::UnionRect(&u, &u, &r);
        }
    }
    return u;
}

// Moves the window's (client-relative) children back to the screen places they had in `before`.
void KeepChildrenOnScreen(const std::vector<std::pair<HWND, RECT>>& before) {
    for (const auto& entry : before) {
        HWND c = entry.first;
        if (!::IsWindow(c)) continue;
        const RECT now = WindowScreenRect(c);
        const int dx = entry.second.left - now.left, dy = entry.second.top - now.top;
        if (dx || dy) TMoveWndBy(c, dx, dy, FALSE);
    }
}

// Moves and sizes `wnd` to `target` (screen) so that its children stay where they are on the screen;
// `layeredMove` takes the compositor's one-step move for a layered top-level window.
void FitTo(HWND wnd, const std::vector<HWND>& children, const RECT& target, bool layeredMove) {
    const RECT p = WindowScreenRect(wnd);
    const bool cornerMoves = target.left != p.left || target.top != p.top;
    std::vector<std::pair<HWND, RECT>> before;
    if (cornerMoves)
        for (HWND c : children) {
            MoveGuard().insert(c);
            before.emplace_back(c, WindowScreenRect(c));
        }
    if (layeredMove) {
        MoveWindowToScreenRect(wnd, target);
    } else {
        RECT r = target;
        if (HWND parent = TIsChildWnd(wnd) ? ::GetParent(wnd) : nullptr) TScreenToClient(parent, &r);
        ::MoveWindow(wnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    if (cornerMoves) {
        KeepChildrenOnScreen(before);
        for (HWND c : children) MoveGuard().erase(c);
    }
}

}  // namespace

void MoveWindowToScreenRect(HWND wnd, const RECT& screen) {
    const int w = screen.right - screen.left, h = screen.bottom - screen.top;
    if (!TIsChildWnd(wnd) && (::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED)) {
        TMoveLayered(wnd, screen.left, screen.top, w, h, FALSE);
        return;
    }
    // The layered move fails silently for a child or a window that is not layered.
    RECT r = screen;
    if (HWND parent = TIsChildWnd(wnd) ? ::GetParent(wnd) : nullptr) TScreenToClient(parent, &r);
    ::SetWindowPos(wnd, nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

TSubAdap* FindTSubAdap(HWND wnd) { return AdapMap().Find(wnd); }

TSub* NewSubAdap() { return new TSubAdap; }

TSubAdap::TSubAdap() { typeId = SUB_ADAP; }

TSubAdap::~TSubAdap() {
    AdapMap().Leave(hwnd, this);
    MoveGuard().erase(hwnd);
}

BOOL TSubAdap::OnAttach() {
    TSub::OnAttach();
    AdapMap().Enter(hwnd, this);
    return TRUE;
}

void TSubAdap::OnMove(int, int) {
    if (TIsChildWnd(hwnd)) FitParent();
}

void TSubAdap::OnSize(UINT, int, int) {
    if (TIsChildWnd(hwnd)) FitParent();
}

void TSubAdap::FitParent() {
    if (MoveGuard().count(hwnd)) return;
    HWND parent = ::GetParent(hwnd);
    if (!parent || !::IsWindowVisible(hwnd) || !::IsWindowVisible(parent)) return;
    const RECT p = WindowScreenRect(parent);
    const std::vector<HWND> children = DirectChildren(parent);
    const RECT u = ChildrenUnion(children, true);
    if (!::EqualRect(&u, &p) && !::IsRectEmpty(&u)) FitTo(parent, children, u, true);
    ::PostMessageW(parent, TM_AUTOFITDONE, 0, reinterpret_cast<LPARAM>(hwnd));
    UpdateChain(parent);
}

void TWndAdapReset(HWND wnd) {
    if (!::IsWindow(wnd)) return;
    const std::vector<HWND> children = DirectChildren(wnd);
    if (children.empty()) return;
    // The union of all children, visible or not; they keep their places on the screen.
    const RECT u = ChildrenUnion(children, false);
    if (!::IsRectEmpty(&u)) FitTo(wnd, children, u, false);
}
