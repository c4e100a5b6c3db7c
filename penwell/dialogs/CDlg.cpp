/*
 * Adds three behaviours to a dialog: it places itself beside an anchor rectangle and paints a
 * white bubble with an arrow towards it, it opens pop-up dialogs attached to its buttons, and it
 * scrolls its controls vertically. WindowProc routes the messages to the handlers. Placement and
 * painting share the anchor, which is in screen coordinates, and scrolling starts from the control
 * positions recorded in OnInitDialog. So smoothScroll_ must be set before the window is created,
 * and pop-ups registered after OnInitDialog has run, because it empties their map.
 */
#include "CDlg.h"

#include <algorithm>
#include <cwctype>

#include "ChildWindows.h"
#include "GdiplusUtils.h"
#include "VantleDc.h"

namespace {

RECT WindowRectOf(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return r;
}

// Direct children of a window, in Z order.
std::vector<HWND> DirectChildren(HWND wnd) {
    std::vector<HWND> list;
    GetChildWindows(list, wnd, false);
    return list;
}

bool Meets(const RECT& a, const RECT& b) {
    RECT r;
    return ::IntersectRect(&r, &a, &b) != FALSE;
}

// Moves a window without repainting it.
void MoveQuietly(HWND wnd, const RECT& r) {
    ::SetWindowPos(wnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

}  // namespace

CDlg::CDlg(UINT templateId, HWND owner, HINSTANCE module)
    : classlib::Dialog(templateId, owner, module), ownerWnd_(owner), notify_(owner) {}

CDlg::~CDlg() {
    popups_.clear();
    childPositions_.clear();
}

// Keeps ownerWnd_ and the base class's owner the same. notify_ is left alone; ShowAttachedPopup
// sets it separately.
void CDlg::SetOwnerWnd(HWND owner) {
    ownerWnd_ = owner;
    SetOwner(owner);
}

bool CDlg::OnInitDialog() {
    classlib::Dialog::OnInitDialog();
    popups_.clear();
    if (smoothScroll_) SetUpSmoothScroll();
    TCtrlBkColor(Handle(), 0xFFFFFFFF, 1);
    initialised_ = true;
    // An attached pop-up is made while its button's dialog stays active: no focus, so no activation.
    return !creatingAttached_;
}

LRESULT CDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND: {
            // Look the control up before the processing, which may destroy the dialog and this object.
            HWND control = reinterpret_cast<HWND>(lParam);
            bool attached = HIWORD(wParam) == 0 && control && popups_.count(control) != 0;
            HWND self = Handle();
            LRESULT r = classlib::Dialog::WindowProc(msg, wParam, lParam);
            // The handler may have deleted this object, so no member is read until the saved
            // handle is shown to be a live window that still maps to the same object.
            if (attached && ::IsWindow(self) && classlib::Window::FromHandle(self) == this)
                ShowAttachedPopup(this, control);
            return r;
        }
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_SIZE: {
            LRESULT r = classlib::Dialog::WindowProc(msg, wParam, lParam);
            Relayout();
            return r;
        }
        case WM_SHOWWINDOW:
            OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
            return 0;
        case WM_VSCROLL:
            OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
            return 0;
        case TM_PAINTTODC:
            return OnPaintRequest(reinterpret_cast<const TPaintRequest*>(lParam));
        case TM_LAYEREDUPDATED:
            AfterLayeredUpdate();
            return 0;
        case WM_PENWELL_ISOWNWND:
            return OnOwnWindowQuery(reinterpret_cast<HWND>(lParam));
        default:
            return classlib::Dialog::WindowProc(msg, wParam, lParam);
    }
}

// When the dialog loses activation to a window other than its owner, the owner's root window is
// told that it has been deactivated too. The message is posted, so it arrives after the current
// change of activation has been handled.
void CDlg::OnActivate(UINT state, HWND other, BOOL minimised) {
    Default(WM_ACTIVATE, MAKEWPARAM(state, minimised), reinterpret_cast<LPARAM>(other));
    if (!forwardDeactivation_ || !::IsWindowVisible(Handle()) || state != WA_INACTIVE) return;
    if (!ownerWnd_ || !::IsWindow(ownerWnd_) || other == ownerWnd_) return;
    ::PostMessageW(TGetRoot(ownerWnd_), WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimised ? 1 : 0),
                   reinterpret_cast<LPARAM>(other));
}

// WM_SHOWWINDOW arrives before the window appears, so moving it here causes no visible jump. Child
// windows and dialogs with an empty anchor keep their position.
void CDlg::OnShowWindow(BOOL shown, UINT status) {
    Default(WM_SHOWWINDOW, shown, status);
    if (!shown || TIsChildWnd(Handle()) || ::IsRectEmpty(&anchor_)) return;
    RECT r;
    TGetRectMenuPos(&r, anchor_, WindowRectOf(Handle()), firstRatio_, secondRatio_, orientation_);
    MoveQuietly(Handle(), r);
}

LRESULT CDlg::OnPaintRequest(const TPaintRequest* request) {
    if (!request) return 0;
    // The request's area is in client coordinates, so the window rectangle is converted to them: a
    // title bar 30 pixels high would give a top of -30. The window part is painted before the
    // client part.
    RECT window = WindowRectOf(Handle());
    POINT corners[2] = {{window.left, window.top}, {window.right, window.bottom}};
    ::ScreenToClient(Handle(), &corners[0]);
    ::ScreenToClient(Handle(), &corners[1]);
    RECT windowInClient = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    HDC target = request->hdc;
    const RECT& a = request->area;
    int result = 0;
    if (Meets(windowInClient, a)) result |= PaintWindowPart(a.left, a.top, a.right, a.bottom, &target);
    RECT client;
    ::GetClientRect(Handle(), &client);
    if (Meets(client, a)) result |= PaintClientPart(a.left, a.top, a.right, a.bottom, &target);
    return result;
}

// Draws the bubble on a surface of its own, then blends it onto the target. The body leaves a
// strip arrow_ pixels wide on the side facing the anchor, and the triangle reaches across it to
// the edge. PlaceAtAnchor makes the matching room in the window.
int CDlg::PaintClientPart(int left, int top, int right, int bottom, HDC* target) {
    if (::IsRectEmpty(&anchor_) || !target) return 0;
    RECT client;
    ::GetClientRect(Handle(), &client);
    const int w = client.right, h = client.bottom, a = arrow_;
    VantleDc owned(TCreateColorHDC(Handle(), w, h, 0));
    HDC surface = owned.get();
    if (!surface) return 0;
    const RECT W = WindowRectOf(Handle());
    const RECT& A = anchor_;
    // The centre of the anchor relative to the window. With an anchor from 100 to 140 and the
    // window's left at 90, c is 120 - 90 = 30, and an arrow of 8 spans 22 to 38.
    const int c = (A.left + A.right) / 2 - W.left;
    const int m = (A.top + A.bottom) / 2 - W.top;
    Gdiplus::Point tri[3];
    bool filled = true;
    if (orientation_ == 1 && A.top >= W.bottom) {
        TGdiPlusFillRectangle(surface, 0xFFFFFFFF, 0, 0, w, h - a);
        tri[0] = {c - a, h - a}, tri[1] = {c, h}, tri[2] = {c + a, h - a};
    } else if (orientation_ == 1 && W.top >= A.bottom) {
        TGdiPlusFillRectangle(surface, 0xFFFFFFFF, 0, a, w, h);
        tri[0] = {c - a, a}, tri[1] = {c, 0}, tri[2] = {c + a, a};
    } else if (orientation_ == 0 && W.left >= A.right) {
        TGdiPlusFillRectangle(surface, 0xFFFFFFFF, a, 0, w, h);
        tri[0] = {a, m - a}, tri[1] = {0, m}, tri[2] = {a, m + a};
    } else if (orientation_ == 0 && A.left >= W.right) {
        TGdiPlusFillRectangle(surface, 0xFFFFFFFF, 0, 0, w - a, h);
        tri[0] = {w - a, m - a}, tri[1] = {w, m}, tri[2] = {w - a, m + a};
    } else {
        filled = false;
    }
    if (filled && EnsureGdiplus()) {
        Gdiplus::Graphics g(surface);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        g.FillPolygon(&white, tri, 3, Gdiplus::FillModeWinding);
    }
    RECT area = {left, top, right, bottom};
    // The target's origin is the top left corner of the requested area, hence the negative
    // offsets: client point (left, top) lands on (0, 0).
    if (Meets(client, area)) TAlphaBlend2(*target, -left, -top, w, h, surface, 0, 0, 255);
    return 2;
}

// Moves a top-level dialog beside its anchor and adds room for the arrow. The controls are shifted
// from where they stand now, so a second call shifts them again: call it once per layout.
void CDlg::PlaceAtAnchor(CDlg* dialog) {
    if (!dialog || !::IsWindow(dialog->Handle()) || ::IsRectEmpty(&dialog->anchor_)) return;
    HWND wnd = dialog->Handle();
    if (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) return;
    const RECT& anchor = dialog->anchor_;
    const int a = dialog->arrow_;
    RECT r;
    TGetRectMenuPosE(&r, anchor, WindowRectOf(wnd), dialog->firstRatio_, dialog->secondRatio_, dialog->orientation_,
                     a);
    std::vector<HWND> children = DirectChildren(wnd);
    if (!children.empty() && dialog->fitHeightToChildren_) {
        LONG lowest = LONG_MIN;
        for (HWND child : children) {
            RECT cr = WindowRectOf(child);
            TScreenToClient(wnd, &cr);
            lowest = std::max(lowest, cr.bottom);
        }
        // The height can only shrink: with the lowest control ending at 180 and r from 100 to 340,
        // the bottom becomes 280.
        if (lowest + r.top < r.bottom) r.bottom = lowest + r.top;
    }
    if (dialog->orientation_ == 0) {
        // Right of the anchor the arrow sits on the left, so the controls move right and the
        // window grows as much. On the other side the left edge moves out, the controls travel
        // with it, and the strip appears at the right.
        if (r.left >= anchor.right) {
            for (HWND child : children) {
                RECT cr;
                TToParentRect(&cr, child);
                ::SetWindowPos(child, nullptr, cr.left + a, cr.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
            }
            r.right += a;
        } else if (anchor.left >= r.right) {
            r.left -= a;
        }
    } else {
        if (anchor.top >= r.bottom) {
            r.top -= a;
        } else if (r.top >= anchor.bottom) {
            for (HWND child : children) {
                RECT cr;
                TToParentRect(&cr, child);
                ::OffsetRect(&cr, 0, a);
                MoveQuietly(child, cr);
            }
            r.bottom += a;
        }
    }
    MoveQuietly(wnd, r);
}

// Hides the pop-ups of the other buttons, then shows the one of this button, creating it if
// needed. A button that is already checked is left as it is.
void CDlg::ShowAttachedPopup(CDlg* dialog, HWND button) {
    if (!dialog || !button || !::IsWindow(button)) return;
    if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) return;
    AttachedPopupMap& map = dialog->popups_;
    for (auto it = map.begin(); it != map.end();) {
        // A button's window may be gone by now; its entry is dropped. erase gives the next entry,
        // so the loop moves on without ++it.
        if (!::IsWindow(it->first)) {
            it = map.erase(it);
            continue;
        }
        HWND popupWnd = it->second.popup ? it->second.popup->Handle() : nullptr;
        bool shown = popupWnd && ::IsWindow(popupWnd) && ::IsWindowVisible(popupWnd);
        if (it->first == button && shown) return;
        LONG_PTR style = ::GetWindowLongPtrW(it->first, GWL_STYLE);
        if ((style & 0x0F) == 5 && ::SendMessageW(it->first, BM_GETCHECK, 0, 0) == BST_CHECKED)
            ::SendMessageW(it->first, BM_SETCHECK, BST_UNCHECKED, 0);
        if (shown) ::ShowWindow(popupWnd, SW_HIDE);
        ++it;
    }
    auto found = map.find(button);
    if (found != map.end() && found->second.popup) {
        AttachedPopup& entry = found->second;
        CDlg* popup = entry.popup;
        ::SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        // The window is created once and reused later. The anchor is clipped to the root window: a
        // button from 380 to 430 in a root that ends at 400 gets a right edge of 400.
        if (!popup->Handle()) {
            RECT b = WindowRectOf(button);
            RECT root = WindowRectOf(TGetRoot(button));
            popup->anchor_ = {std::max(b.left, root.left), std::max(b.top, root.top), std::min(b.right, root.right),
                              std::min(b.bottom, root.bottom)};
            popup->SetOwnerWnd(entry.parent);
            // notify_ gets this dialog's owner, while the pop-up's own owner is entry.parent.
            popup->notify_ = dialog->ownerWnd_;
            popup->creatingAttached_ = true;
            popup->CreateModeless();
            popup->creatingAttached_ = false;
        }
        HWND popupWnd = popup->Handle();
        if (popupWnd && ::IsWindow(popupWnd)) {
            dialog->PlaceAttachedWnd(popupWnd);
            if (!::IsWindowVisible(popupWnd)) ::ShowWindow(popupWnd, SW_SHOWNOACTIVATE);
        }
    }
    TDoInvalidateAndPaint(dialog->Handle(), 0, 0, 0, 0);
}

// The windows are hidden, not destroyed. Check marks stay, and ShowAttachedPopup returns at once
// for a checked button, so the check has to be cleared before the pop-up can open again.
void CDlg::HideAttachedPopups(CDlg* dialog) {
    if (!dialog) return;
    for (auto& entry : dialog->popups_) {
        HWND wnd = entry.second.popup ? entry.second.popup->Handle() : nullptr;
        if (wnd && ::IsWindow(wnd) && ::IsWindowVisible(wnd)) ::ShowWindow(wnd, SW_HIDE);
    }
    TDoInvalidateAndPaint(dialog->Handle(), 0, 0, 0, 0);
}

// Answers 1 for the window of an attached pop-up. Pop-ups and direct children get the same message
// in turn, so pop-ups opened from other pop-ups are found too.
LRESULT CDlg::OnOwnWindowQuery(HWND wnd) {
    if (!wnd || !::IsWindow(wnd)) return 0;
    for (auto& entry : popups_) {
        HWND popupWnd = entry.second.popup ? entry.second.popup->Handle() : nullptr;
        if (!popupWnd || !::IsWindow(popupWnd)) continue;
        if (wnd == popupWnd) return 1;
        if (::SendMessageW(popupWnd, WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(wnd))) return 1;
    }
    for (HWND child : DirectChildren(Handle()))
        if (::SendMessageW(child, WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(wnd))) return 1;
    return 0;
}

bool CDlg::IsOwnWindow(HWND wnd) {
    if (!wnd) return false;
    if (wnd == Handle()) return true;
    std::vector<HWND> all;
    GetChildWindows(all, Handle(), true);
    return std::find(all.begin(), all.end(), wnd) != all.end();
}

void CDlg::SetUpSmoothScroll() {
    HWND wnd = Handle();
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    ::GetScrollInfo(wnd, SB_VERT, &si);
    RECT client;
    ::GetClientRect(wnd, &client);
    // Records where each control stands before any scrolling, ordered by top edge. ScrollChildren
    // depends on both the order and these origins.
    childPositions_.clear();
    LONG maximum = 0;
    for (HWND child : DirectChildren(wnd)) {
        RECT r;
        TToParentRect(&r, child);
        maximum = std::max(maximum, r.bottom);
        auto at = std::find_if(childPositions_.begin(), childPositions_.end(),
                               [&](const std::pair<HWND, RECT>& p) { return p.second.top > r.top; });
        childPositions_.insert(at, {child, r});
    }
    si.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
    si.nMin = 0;
    si.nMax = maximum;
    si.nPage = static_cast<UINT>(client.bottom);
    if (static_cast<LONG>(si.nPage) >= maximum) si.nPos = 0;
    ::SetScrollInfo(wnd, SB_VERT, &si, TRUE);
}

void CDlg::OnVScroll(UINT code, int position, HWND bar) {
    SCROLLINFO before = {sizeof(before), SIF_ALL};
    ::GetScrollInfo(Handle(), SB_VERT, &before);
    Default(WM_VSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar));
    if (!smoothScroll_) return;
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    ::GetScrollInfo(Handle(), SB_VERT, &si);
    // A dialog's default processing does not move the thumb: apply the code here, clamped to the range.
    int pos = si.nPos;
    // The highest position at which the page still ends inside the range, which includes nMax:
    // with nMax 500 and a page of 300 it is 500 - 299 = 201.
    const int last = std::max(si.nMin, si.nMax - std::max(0, static_cast<int>(si.nPage) - 1));
    switch (code) {
        case SB_LINEUP: pos -= 10; break;
        case SB_LINEDOWN: pos += 10; break;
        case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
        case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
        // nTrackPos has 32 bits, whereas the position in the message is cut to 16.
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: pos = si.nTrackPos; break;
        case SB_TOP: pos = si.nMin; break;
        case SB_BOTTOM: pos = last; break;
        default: break;
    }
    pos = std::max(si.nMin, std::min(pos, last));
    if (pos != si.nPos) {
        si.fMask = SIF_POS;
        si.nPos = pos;
        ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    }
    // The direction compares with the last applied position.
    switch (code) {
        case SB_LINEUP:
        case SB_PAGEUP: scrollDirection_ = 0; break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN: scrollDirection_ = 1; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            if (pos > before.nPos) scrollDirection_ = 1;
            else if (pos < before.nPos) scrollDirection_ = 0;
            break;
        default: break;
    }
    // ScrollChildren reads the position back from the scroll bar, so this has to follow
    // SetScrollInfo.
    ScrollChildren();
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

// Controls are placed from their recorded origins, not from where they are now, so no error adds
// up: a top of 120 at position 50 gives 70.
void CDlg::ScrollChildren() {
    SCROLLINFO si = {sizeof(si), SIF_POS};
    ::GetScrollInfo(Handle(), SB_VERT, &si);
    auto move = [&](const std::pair<HWND, RECT>& p) {
        RECT r = p.second;
        ::OffsetRect(&r, 0, -si.nPos);
        MoveQuietly(p.first, r);
    };
    // When the content moves up, the topmost control goes first, into space already free; when it
    // moves down, the order is reversed. Otherwise controls would pass over neighbours that have
    // not moved yet.
    if (scrollDirection_ == 1)
        std::for_each(childPositions_.begin(), childPositions_.end(), move);
    else
        std::for_each(childPositions_.rbegin(), childPositions_.rend(), move);
}

void CDlg::Relayout() {
    if (!smoothScroll_ || !Handle()) return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    ::GetScrollInfo(Handle(), SB_VERT, &si);
    // Once everything fits, the position is 0 and the controls return to their origins; otherwise
    // just the page size changes. The range is kept in both cases.
    const bool fits = client.bottom >= si.nMax;
    si.fMask = SIF_PAGE | SIF_POS;
    si.nPage = static_cast<UINT>(client.bottom);
    if (fits) si.nPos = 0;
    ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    if (fits)
        for (const auto& p : childPositions_) MoveQuietly(p.first, p.second);
}

void CDlg::EnableItem(int id, bool enable, bool paintNow) {
    HWND control = ::GetDlgItem(Handle(), id);
    if (!control) return;
    bool changed = (::IsWindowEnabled(control) != FALSE) != enable;
    if (changed) ::EnableWindow(control, enable);
    if (paintNow)
        TDoInvalidateAndPaint(control, 0, 0, 0, 0);
    else if (changed)
        TDoInvalidate(control, RECT{});
}

std::wstring CDlg::GetItemText(HWND dialog, int id, bool trim) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return L"";
    // One extra place for the terminator. The announced length may exceed the real one, so the
    // text is cut to the count actually copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, &text[0], static_cast<int>(text.size()))));
    if (trim) {
        size_t b = 0, e = text.size();
        while (b < e && std::iswspace(text[b])) ++b;
        while (e > b && std::iswspace(text[e - 1])) --e;
        text = text.substr(b, e - b);
    }
    return text;
}

std::wstring CDlg::GetComboText(HWND combo, int index) {
    const LRESULT n = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // CB_ERR means there is no such item. CB_GETLBTEXT takes no buffer size, so the buffer must be
    // made from the announced length plus the terminator.
    if (n == CB_ERR) return std::wstring();
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(n));
    return text;
}

void CDlg::SetItemCheck(HWND dialog, int id, bool checked) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return;
    ::SendMessageW(control, BM_SETCHECK, checked ? 1 : 0, 0);
    TDoInvalidate(control, RECT{});
}

void CDlg::MoveCtrlTo(HWND control, int top, int left, HWND parent) {
    if (!control) return;
    RECT r = WindowRectOf(control);
    ::SetWindowPos(control, nullptr, left, top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    (void)parent;  // the control's own parent gives its client coordinates
}

void CDlg::OffsetItemX(int id, HWND dialog, int dx) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return;
    RECT r;
    TToParentRect(&r, control);
    ::SetWindowPos(control, nullptr, r.left + dx, r.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void CDlg::SetItemTip(HWND dialog, int id, const wchar_t* text) {
    HWND control = ::GetDlgItem(dialog, id);
    if (control) TCtrlTipMsg(control, text);
}

// Takes screen coordinates and just stores them: the window moves when it is next shown or on
// PlaceAtAnchor. An empty rectangle turns off both the placement and the bubble.
void CDlg::SetAnchor(CDlg* dialog, int left, int top, int right, int bottom) {
    if (dialog) dialog->anchor_ = {left, top, right, bottom};
}
