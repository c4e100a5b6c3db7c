// Manager window.
#include "CDlgBase.h"

#include <vector>

#include "Connections.h"
#include "DbNames.h"
#include "SqlFunctions.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

// Set by OnInitDialog and cleared on WM_DESTROY; Current reads it to keep the manager to one
// window.
HWND g_managerWnd = nullptr;

const wchar_t kFrameKey[] = L"ManagerDlg";
// Rows that no part of the program writes; when one exists, the stored layout counts as made.
const wchar_t* const kReadOnlyKeys[] = {L"Dlg_Switch_Set", L"Dlg_Switch_DiaryS"};

struct SwitchButton {
    int id;
    const wchar_t* name;  // key in T_WndPos and value of "BaseSel"
    UINT png;
    ManagerPage page;
    const wchar_t* title;
};
// The order matters: SaveLayout stores the settings button under the name of entry 0 and the book
// list button under that of entry 1. OnInitDialog expects two entries when it counts the restored
// buttons.
const SwitchButton kSwitches[] = {
    {CDlgBase::kSwitchSet, L"Bt_Switch_Set", 134, ManagerPage::Settings, L"软件设置"},
    {CDlgBase::kSwitchDiary, L"Bt_Switch_Diary", 169, ManagerPage::BookList, L"日记本管理"},
};

// A query that yields no value counts the same as no row.
bool HasWndPos(CSqlite& db, const std::wstring& key) {
    std::wstring count;
    return QueryValue(db, {L"select count(*) from T_WndPos where Idt = ? ", {key}}, count, nullptr, false) &&
           count != L"0";
}

RECT ChildRect(HWND child) {
    RECT r = {};
    TToParentRect(&r, child);
    return r;
}

void MoveTo(HWND wnd, int x, int y, int w, int h) {
    ::SetWindowPos(wnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CDlgBase::CDlgBase(HWND owner) : CDlg(IDD, owner) {
    // The indices have to match the enum's values, because Page and OnInitDialog index the array
    // by them.
    pages_[0] = MakeManagerPage(ManagerPage::Settings, owner);
    pages_[1] = MakeManagerPage(ManagerPage::BookList, owner);
}

CDlgBase::~CDlgBase() {
    // WM_DESTROY normally clears the handle; this drops one that still names a dead window.
    if (g_managerWnd && !::IsWindow(g_managerWnd)) g_managerWnd = nullptr;
}

HWND CDlgBase::Current() { return g_managerWnd && ::IsWindow(g_managerWnd) ? g_managerWnd : nullptr; }

// The steps build on each other: the buttons are placed first, then the frame is made, then the
// maps are filled that the page switch reads. Only then is a page shown, and the default layout is
// applied if nothing was stored. Saving is enabled last.
bool CDlgBase::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND self = Handle();
    g_managerWnd = self;
    ::SetWindowTextW(self, L"Penwell");
    CSqlite& user = GetUserDataDb();
    HINSTANCE module = ::GetModuleHandleW(nullptr);

    int restoredButtons = 0;
    for (const SwitchButton& s : kSwitches) {
        HWND button = ::GetDlgItem(self, s.id);
        // The low four bits hold the button's type, so only they are replaced and the other styles
        // survive.
        const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
        ::SetWindowLongPtrW(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(0x0F)) | 5);  // can show "checked"
        // A round picture wants a square button, whatever the dialog font makes of the template's units.
        RECT r = ChildRect(button);
        ::SetWindowPos(button, nullptr, 0, 0, r.right - r.left, r.right - r.left, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Follows the squaring, so that a stored position has the last word.
        if (LoadWndPos(user, button, s.name)) ++restoredButtons;
        TCtrlImageClipCC(button, s.png, module, g_AppColor, 1);
    }

    frame_.SetOwner(self);
    frame_.CreateModeless();
    HWND frame = frame_.Handle();
    RECT client;
    ::GetClientRect(self, &client);
    // A starting place to the right of a 131 pixel strip; a stored position or the default layout
    // can still change it.
    MoveTo(frame, 131, client.top, client.right - 131, client.bottom - client.top);
    ::ShowWindow(frame, SW_SHOWNA);

    for (const SwitchButton& s : kSwitches) {
        HWND button = ::GetDlgItem(self, s.id);
        ManagerPageSlot& slot = pages_[static_cast<int>(s.page)];
        // The registry gets a bare pointer while pages_ goes on owning the page. The maps must be
        // filled before ShowPageTitle runs below, as it does nothing for a button it cannot find.
        AttachedPopups()[button] = {slot.page.get(), slot.templateId, frame};
        buttonByName_[s.name] = button;
        nameByButton_[button] = s.name;
        titleByButton_[button] = s.title;
    }

    // Both buttons, the frame's row or one of the read-only rows is enough. A single restored
    // button is not: the default layout then moves it along with the rest.
    bool layoutMade = restoredButtons == 2;
    if (LoadWndPos(user, frame, kFrameKey)) layoutMade = true;
    for (const wchar_t* key : kReadOnlyKeys)
        if (HasWndPos(user, key)) layoutMade = true;

    // The page shown last; an empty or unknown name shows the settings page.
    auto chosen = buttonByName_.find(SysConfGet(user, db::key::kBaseSel, self));
    HWND first = chosen != buttonByName_.end() ? chosen->second : ::GetDlgItem(self, kSwitchSet);
    ShowPageTitle(first);
    ShowAttachedPopup(this, first);

    if (!layoutMade) ApplyDefaultLayout();

    for (const SwitchButton& s : kSwitches) TSubWndAddType(::GetDlgItem(self, s.id), 8 | 32);
    TSubWndAddType(frame, 32);
    TWndMoveMapHWnd(frame, self);
    ::ShowWindow(frame, SW_SHOWNA);
    TWndAdapReset(self);
    TCtrlBkColor(self, 0, 1);
    TWndSetVirCap(frame);
    // The frame may have changed its size since the page was shown, so the page is fitted to it
    // again.
    if (HWND page = ShownPage() ? ShownPage()->Handle() : nullptr) PlaceAttachedWnd(page);

    for (const SwitchButton& s : kSwitches) SetItemTip(self, s.id, s.title);
    CentreOnDesktop();
    // Until now SaveLayout has refused to write, so a TM_AUTOFITDONE raised during the set-up
    // cannot store a half-made layout.
    ready_ = true;
    return true;
}

// Places the buttons on the right and the frame on the left. With buttons of 60 by 60 pixels, the
// settings button lands at x 805 (865 - 60), the book list button at 788, 67 and the frame becomes
// 770 wide (865 - 60 - 35).
void CDlgBase::ApplyDefaultLayout() {
    HWND self = Handle();
    MoveTo(self, 0, 0, kDefaultWidth, kDefaultHeight);
    HWND set = ::GetDlgItem(self, kSwitchSet), diary = ::GetDlgItem(self, kSwitchDiary);
    const RECT s = ChildRect(set), d = ChildRect(diary);
    const int sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    MoveTo(set, kDefaultWidth - sw, 0, sw, sh);
    MoveTo(diary, 848 - dw, sh + 7, dw, dh);
    MoveTo(frame_.Handle(), 0, 0, kDefaultWidth - sw - 35, kDefaultHeight);
}

void CDlgBase::CentreOnDesktop() {
    RECT r, work = {};
    ::GetWindowRect(Handle(), &r);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // In a work area of 1920 by 1040 at the origin, a window of 865 by 585 goes to 527, 227; the
    // halves are cut to whole pixels.
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - w) / 2,
                   work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CDlg* CDlgBase::ShownPage() {
    for (ManagerPageSlot& slot : pages_) {
        // A page whose window has not been made yet is passed over like a hidden one.
        HWND wnd = slot.page ? slot.page->Handle() : nullptr;
        if (wnd && ::IsWindowVisible(wnd)) return slot.page.get();
    }
    return nullptr;
}

void CDlgBase::PlaceAttachedWnd(HWND page) {
    // A page fills the frame: it points at no button.
    if (auto* dialog = dynamic_cast<CDlg*>(classlib::Window::FromHandle(page))) SetAnchor(dialog, 0, 0, 0, 0);
    RECT client;
    ::GetClientRect(frame_.Handle(), &client);
    ::SetWindowPos(page, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void CDlgBase::ShowPageTitle(HWND button) {
    auto title = titleByButton_.find(button);
    // A button without a title leaves the frame's caption as it is.
    if (title == titleByButton_.end()) return;
    HWND frame = frame_.Handle();
    ::SetWindowTextW(frame, title->second.c_str());
    TCtrlUpdateDrawPos(frame);
    TDoInvalidateAndPaint(frame, 0, 0, 0, 0);
}

void CDlgBase::SaveLayout() {
    // A hidden window is not saved either. The windows and keys below are paired by position, so
    // both lists must keep the same order.
    if (!ready_ || !::IsWindowVisible(Handle())) return;
    SaveWndPosList(GetUserDataDb(), {frame_.Handle(), ::GetDlgItem(Handle(), kSwitchSet), ::GetDlgItem(Handle(), kSwitchDiary)},
                   {kFrameKey, kSwitches[0].name, kSwitches[1].name});
}

// The window is modeless, so closing it means destroying it; OnFinalRelease then deletes the
// object.
void CDlgBase::OnCancel() { ::DestroyWindow(Handle()); }

LRESULT CDlgBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND: {
            HWND control = reinterpret_cast<HWND>(lParam);
            auto name = nameByButton_.find(control);
            // Code 0 with a control handle is a button click; menu commands arrive with a null
            // handle. The name is stored here so that the next opening starts on the same page.
            if (HIWORD(wParam) == 0 && control && name != nameByButton_.end() && !name->second.empty()) {
                SysConfSet(GetUserDataDb(), db::key::kBaseSel, name->second, Handle());
                ShowPageTitle(control);
            }
            // The click still goes on to the base class, as only the stored name and the caption
            // are dealt with here.
            return CDlg::WindowProc(msg, wParam, lParam);
        }
        case TM_AUTOFITDONE:
            SaveLayout();
            return 0;
        case WM_DESTROY:
            // Compared first, so that a handle belonging to another manager window would be left
            // alone.
            if (g_managerWnd == Handle()) g_managerWnd = nullptr;
            return CDlg::WindowProc(msg, wParam, lParam);
        default:
            return CDlg::WindowProc(msg, wParam, lParam);
    }
}

HWND OpenManagerWindow(HWND owner) {
    if (HWND open = CDlgBase::Current()) {
        if (!::IsWindowVisible(open)) ::ShowWindow(open, SW_SHOW);
        ::SetForegroundWindow(open);
        ::BringWindowToTop(open);
        return open;
    }
    auto* manager = new CDlgBase(owner);
    if (!manager->CreateModeless()) {
        // Only a failed creation is deleted by hand; once the window exists, the object frees
        // itself.
        delete manager;
        return nullptr;
    }
    HWND wnd = manager->Handle();
    ::ShowWindow(wnd, SW_SHOW);
    ::SetForegroundWindow(wnd);
    return wnd;
}
