/*
 * The tray icon's menu with two levels of sub-menus: the tray menu opens the about menu, which
 * opens the list of help questions. Each parent attaches its sub-menu to one of its entries while
 * it is initialised. Most entries do no work themselves but close the menus and post a command to
 * the main window; a help question opens its web address directly, and the exit entry posts the
 * quit message. Commands and messages not handled here go on to CDlgMenu.
 */
#include "TrayMenus.h"

#include <algorithm>

#include "Connections.h"
#include "DbNames.h"
#include "ThemeColors.h"
#include "WebAddresses.h"

namespace {

// Closes a menu as losing activation does.
void CloseMenu(HWND menu) {
    // Posted and not sent, so a menu can ask for its own closing from inside its command handler
    // and finish that handler first.
    if (menu && ::IsWindow(menu)) ::PostMessageW(menu, WM_ACTIVATE, WA_INACTIVE, 0);
}

}  // namespace

// ---- CDlgHelp

CDlgHelp::CDlgHelp() : CDlgMenu(kTemplate, nullptr, false) {}
CDlgHelp::~CDlgHelp() = default;

bool CDlgHelp::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    RECT client;
    ::GetClientRect(Handle(), &client);
    view_.CreateView(client, Handle(), WS_CHILD | WS_VISIBLE);
    // The questions of the user database; the newest row is shown on top, so the first comes last.
    view_.ClearItems();
    // Emptied together with the list, so that the addresses match the rows shown after a repeated
    // initialisation.
    addresses_.clear();
    SqlRows rows;
    CSqlite& db = GetUserDataDb();
    // With a closed database or a failed query the list stays empty and the menu still opens.
    if (db.IsOpen() && QueryRows(db, {L"select Idt,Disp ,Url from T_HelpS ", {}}, rows, nullptr, false)) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const SqlRow& row = *it;
            // The first column is the key that links a row to its address, so a row without it is
            // left out.
            if (row.size() < 3 || row[0].empty()) continue;
            // A question without display text is shown under its key.
            view_.AddItem(row[0], row[1].empty() ? row[0] : row[1]);
            // A row whose address fails the check is still listed, but choosing it opens nothing,
            // because OpenRow finds no entry for it.
            if (IsWebAddress(row[2])) addresses_[row[0]] = row[2];
        }
    }
    view_.Relayout();
    return true;
}

bool CDlgHelp::OpenRow(const std::wstring& name) {
    auto found = addresses_.find(name);
    return found != addresses_.end() && OpenWebAddress(found->second, Handle());
}

LRESULT CDlgHelp::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // wParam carries the handle of the list that sent the message; one from any other list goes to
    // the base class.
    if (msg == WM_PENWELL_ITEMCHOSEN && reinterpret_cast<HWND>(wParam) == view_.Handle()) {
        OpenRow(view_.GetNameByKey(view_.GetSelectedKey()));
        return 0;
    }
    return CDlgMenu::WindowProc(msg, wParam, lParam);
}

// ---- CDlgAbout

CDlgAbout::CDlgAbout(HWND mainWnd) : CDlgMenu(kTemplate, nullptr, false), mainWnd_(mainWnd) {
    SetNotifyTarget(mainWnd);
}

bool CDlgAbout::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    const struct { int id; UINT png; bool tinted; } entries[] = {
        {1000, 145, true}, {1001, 146, true}, {1004, 150, true}, {1003, 132, false}, {1049, 150, true}};
    for (const auto& e : entries) SkinMenuEntry(Handle(), e.id, e.png, 14, 4, 0, e.tinted);
    AttachSubMenu(::GetDlgItem(Handle(), 1000), &help_, CDlgHelp::kTemplate, Handle());
    return true;
}

bool CDlgAbout::OnCommand(UINT id, UINT code, HWND control) {
    // Feedback closes only this menu, while the other three commands close the owner window's menu
    // as well. Closing is posted before the command, so it stands first in the queue.
    switch (id) {
        case ID_APP_FEEDBACK:
            CloseMenu(Handle());
            ::PostMessageW(mainWnd_, WM_COMMAND, ID_APP_FEEDBACK, 0);
            return true;
        case ID_APP_HOMEPAGE:
        case ID_APP_CHECKUPDATE:
        case ID_APP_RESETLAYOUT:
            CloseMenu(Handle());
            CloseMenu(OwnerWnd());
            ::PostMessageW(mainWnd_, WM_COMMAND, id, 0);
            return true;
        default:
            return CDlgMenu::OnCommand(id, code, control);
    }
}

// ---- CDlgTrayMenu

CDlgTrayMenu::CDlgTrayMenu(HWND mainWnd) : CDlgMenu(kTemplate, mainWnd, true), mainWnd_(mainWnd), about_(mainWnd) {
    orientation_ = 1;
}

bool CDlgTrayMenu::OnInitDialog() {
    // Centred over the tray icon, directly above it. Where the icon's place is unknown (an empty
    // rectangle) the menu stands over the cursor instead, centred the same way.
    RECT tray = {};
    TGetTrayRect(&tray, mainWnd_);
    // The anchor is set before the base class initialises the dialog, and is read back below to
    // work out the ratios.
    if (!::IsRectEmpty(&tray)) SetAnchor(this, tray.left, tray.top, tray.right, tray.bottom);
    CDlgMenu::OnInitDialog();
    const RECT& anchor = Anchor();
    RECT self;
    ::GetWindowRect(Handle(), &self);
    // At least 1, so that an empty anchor does not cause a division by zero.
    const double iconWidth = std::max<LONG>(1, anchor.right - anchor.left);
    const double iconHeight = std::max<LONG>(1, anchor.bottom - anchor.top);
    // The offsets are multiples of the icon's size. For an icon 24 wide and a menu 120 wide this
    // gives 0.5 - 5 * 0.5 = -2, that is 48 pixels to the left; the menu's middle then falls at 12,
    // the icon's middle. For a height of 24 and a menu 90 high the second ratio is -3.75, so the
    // menu's bottom edge meets the icon's top.
    firstRatio_ = 0.5 - (self.right - self.left) / iconWidth * 0.5;
    secondRatio_ = -(self.bottom - self.top) / iconHeight;

    const struct { int id; UINT png; int size, x, y; bool tinted; } entries[] = {
        {kManage, 131, 14, 4, 0, true}, {kAbout, 132, 14, 4, 0, false}, {kExit, 162, 10, 7, 1, true}};
    for (const auto& e : entries) SkinMenuEntry(Handle(), e.id, e.png, e.size, e.x, e.y, e.tinted);
    AttachSubMenu(::GetDlgItem(Handle(), kAbout), &about_, CDlgAbout::kTemplate, Handle());
    // Hovering "退出" closes an open sub-menu.
    AttachSubMenu(::GetDlgItem(Handle(), kExit), nullptr, 0, nullptr);
    return true;
}

bool CDlgTrayMenu::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
        case kManage:
            CloseMenu(Handle());
            ::PostMessageW(mainWnd_, WM_COMMAND, ID_APP_MANAGE, 0);
            return true;
        case kExit:
            // The cancel command is posted ahead of the quit message, which is delivered only
            // after the other posted messages, so the menu is still closed normally. The quit
            // message then ends RunMessageLoop, and StopProgram runs the stop hooks.
            if (::IsWindow(Handle())) ::PostMessageW(TGetRoot(Handle()), WM_COMMAND, IDCANCEL, 0);
            ::PostQuitMessage(0);
            return true;
        default:
            return CDlgMenu::OnCommand(id, code, control);
    }
}
