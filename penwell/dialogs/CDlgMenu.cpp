/*
 * Implements a pop-up menu dialog that opens at an anchor, shows submenus on hover and closes when
 * activation leaves it and its submenus. AttachSubMenu puts ItemButtonProc on an entry button;
 * that procedure posts WM_PENWELL_MENUHOVER to the button's parent, where OnItemHover shows or
 * hides the attached pop-ups. Losing activation posts IDCANCEL, OnCancel destroys the window, and
 * OnFinalRelease then frees a self-deleting object. The saved button procedures are shared by all
 * menus and guarded by one lock.
 */
#include "CDlgMenu.h"

#include <mutex>
#include <unordered_map>

#include "ChildWindows.h"
#include "ThemeColors.h"

namespace {

// Entry button -> the procedure it had before ItemButtonProc; entries live as long as the process.
std::mutex& ProcsLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<HWND, WNDPROC>& OldProcs() {
    // Never freed, so no destructor at process exit takes the map from a button that still gets
    // messages.
    static auto* map = new std::unordered_map<HWND, WNDPROC>;
    return *map;
}

// Asks wnd, and waits for the answer, whether it counts the other window as its own. A null or
// destroyed wnd answers no.
bool Asks(HWND wnd, HWND about) {
    return wnd && ::IsWindow(wnd) && ::SendMessageW(wnd, WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(about)) != 0;
}

}  // namespace

CDlgMenu::CDlgMenu(UINT templateId, HWND owner, bool selfDelete) : CDlg(templateId, owner), selfDelete_(selfDelete) {}

bool CDlgMenu::OnInitDialog() {
    CDlg::OnInitDialog();
    // Without an anchor the menu opens at the pointer: a cursor at (400, 300) gives the rectangle
    // (400, 286) to (405, 300).
    if (::IsRectEmpty(&Anchor()) && !TIsChildWnd(Handle())) {
        POINT p;
        ::GetCursorPos(&p);
        SetAnchor(this, p.x, p.y - 14, p.x + 5, p.y);
    }
    // Only the balloon shows: a pop-up menu's transparent ground needs per-pixel alpha on the screen, which a
    // layered window gets from the compositor's layered update.
    if (!TIsChildWnd(Handle())) {
        const LONG_PTR ex = ::GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
        if (!(ex & WS_EX_LAYERED)) ::SetWindowLongPtrW(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
    }
    TCtrlBkColor(Handle(), 0x00FFFFFF, 1);
    return true;
}

LRESULT CDlgMenu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            // Must follow the base call, during which OnInitDialog may still set the anchor.
            PlaceAtAnchor(this);
            return r;
        }
        case WM_PENWELL_MENUHOVER:
            OnItemHover(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_PENWELL_ISOWNWND:
            // A menu held open claims every window, so a parent menu that asks it in OnActivate
            // stays open too.
            if (IsStayOpen()) return 1;
            break;
        default:
            break;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}

void CDlgMenu::OnActivate(UINT state, HWND other, BOOL minimised) {
    HWND self = Handle();
    CDlg::OnActivate(state, other, minimised);
    if (IsStayOpen() || !self || !::IsWindow(self) || TIsChildWnd(self) || state != WA_INACTIVE) return;
    // Activation may move to a child, to an attached pop-up or to a window that one of these
    // claims, such as a submenu's own submenu. With no other window given, nothing is asked and
    // the menu closes.
    if (other && ::IsWindow(other)) {
        std::vector<HWND> children;
        GetChildWindows(children, self, false);
        for (HWND child : children)
            if (child == other || Asks(child, other)) return;
        for (auto& entry : AttachedPopups()) {
            HWND popup = entry.second.popup ? entry.second.popup->Handle() : nullptr;
            if (!popup || !::IsWindow(popup)) continue;
            if (popup == other || Asks(popup, other)) return;
        }
    }
    ::PostMessageW(TGetRoot(self), WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(self));
}

void CDlgMenu::OnCancel() {
    // The dialog class's cancel processing only hides a modeless window; the menu closes for good. A
    // subclass's cancel processing may already have destroyed it, and with it this object: only the handle
    // is used after.
    HWND self = Handle();
    CDlg::OnCancel();
    if (::IsWindow(self)) ::DestroyWindow(self);
}

void CDlgMenu::OnFinalRelease() {
    // The window is gone and the object unbound: nothing of the class library touches it any more.
    if (selfDelete_) delete this;
}

void CDlgMenu::AttachSubMenu(HWND button, CDlg* popup, UINT templateId, HWND parent) {
    if (!button || !::IsWindow(button)) return;
    if (popup) AttachedPopups()[button] = {popup, templateId, parent};
    auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(button, GWLP_WNDPROC));
    // A button that already has ItemButtonProc isn't hooked again, or the procedure would be saved
    // as its own predecessor. The old one is stored before the switch so that the first message
    // finds it.
    if (current != &ItemButtonProc) {
        std::lock_guard<std::mutex> lock(ProcsLock());
        OldProcs()[button] = current;
        ::SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ItemButtonProc));
    }
    if (popup) popup->forwardDeactivation_ = true;
}

LRESULT CALLBACK CDlgMenu::ItemButtonProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC old = nullptr;
    {
        // The lock is released before the old procedure runs: that may send messages to another
        // entry button and re-enter here, and std::mutex can't be locked twice by one thread.
        std::lock_guard<std::mutex> lock(ProcsLock());
        auto it = OldProcs().find(wnd);
        if (it != OldProcs().end()) old = it->second;
    }
    LRESULT r = old && old != &ItemButtonProc ? ::CallWindowProcW(old, wnd, msg, wParam, lParam)
                                              : ::DefWindowProcW(wnd, msg, wParam, lParam);
    switch (msg) {
        case WM_MOUSEMOVE: {
            // Windows ends hover tracking once it has reported, so each move arms it again, with a
            // hover time of 10 ms.
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, wnd, 10};
            ::TrackMouseEvent(&tme);
            break;
        }
        case WM_MOUSEHOVER:
            ::PostMessageW(::GetParent(wnd), WM_PENWELL_MENUHOVER, reinterpret_cast<WPARAM>(wnd), 0);
            break;
        case WM_MOUSELEAVE:
            ::PostMessageW(::GetParent(wnd), WM_PENWELL_MENUHOVER, 0, 0);
            break;
        default:
            break;
    }
    return r;
}

bool CDlgMenu::IsCursorOverPopup() {
    POINT p;
    ::GetCursorPos(&p);
    for (auto& entry : AttachedPopups()) {
        HWND popup = entry.second.popup ? entry.second.popup->Handle() : nullptr;
        if (!popup || !::IsWindow(popup) || !::IsWindowVisible(popup)) continue;
        RECT r;
        ::GetWindowRect(popup, &r);
        if (::PtInRect(&r, p)) return true;
    }
    return false;
}

void CDlgMenu::OnItemHover(HWND button) {
    if (button) {
        // The message was posted, so the button may be gone by now; looking it up by its ID
        // confirms that the dialog still has such a control.
        HWND control = ::GetDlgItem(Handle(), ::GetDlgCtrlID(button));
        if (control) ShowAttachedPopup(this, control);
    } else if (!IsCursorOverPopup()) {
        // Leaving a button for its own submenu must not hide that submenu, hence the check of the
        // pointer first.
        HideAttachedPopups(this);
    }
}

void SkinMenuEntry(HWND dialog, int id, UINT pngId, int size, int x, int y, bool tinted) {
    HWND button = ::GetDlgItem(dialog, id);
    if (!button) return;
    TCtrlImage(button, ::GetModuleHandleW(nullptr), pngId, size, x, y, 102, tinted ? g_AppColor : 0);
    TCtrlMenuBk(button, g_AppColor, 1, 1);
    TCtrlSetTextLeftPos(button, 24);
}

void CDlgMenu::CloseChain() {
    HWND wnd = Handle();
    // Climbs from this menu through its owners and stops at the first window that isn't a CDlgMenu
    // or is held open. The limit of 16 ends the walk should owners form a loop. Each menu is
    // hidden at once, but its cancel is posted, because cancelling destroys the window and may
    // delete the object still running this loop.
    for (int depth = 0; wnd && ::IsWindow(wnd) && depth < 16; ++depth) {
        auto* menu = dynamic_cast<CDlgMenu*>(classlib::Window::FromHandle(wnd));
        if (!menu || menu->IsStayOpen()) break;
        HWND owner = menu->OwnerWnd();
        ::ShowWindow(wnd, SW_HIDE);
        ::PostMessageW(wnd, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(wnd));
        wnd = owner && ::IsWindow(owner) ? TGetRoot(owner) : nullptr;
    }
}
