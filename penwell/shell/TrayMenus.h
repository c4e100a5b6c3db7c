// The tray icon's menus: the tray menu, its "关于..." sub-menu and the FAQ list under that.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "CDlgMenu.h"
#include "CViewGroupName.h"

// Commands that the menus post to the main window.
constexpr UINT ID_APP_FEEDBACK = 1001;
constexpr UINT ID_APP_MANAGE = 1002;
constexpr UINT ID_APP_HOMEPAGE = 1003;
constexpr UINT ID_APP_CHECKUPDATE = 1004;
constexpr UINT ID_APP_RESETLAYOUT = 1049;

// "常见问题": the questions of T_HelpS (user database), each opening its web page.
class CDlgHelp : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 152;
    CDlgHelp();
    ~CDlgHelp() override;

    CViewGroupName& View() { return view_; }
    // Row name -> web address; only http and https addresses are kept.
    const std::map<std::wstring, std::wstring>& Addresses() const { return addresses_; }
    // What choosing the row of that name does: opens its page; false for a name without one.
    bool OpenRow(const std::wstring& name);

protected:
    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CViewGroupName view_;
    std::map<std::wstring, std::wstring> addresses_;
};

class CDlgAbout : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 112;
    explicit CDlgAbout(HWND mainWnd);
    CDlgHelp& Help() { return help_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    HWND mainWnd_;
    CDlgHelp help_;
};

class CDlgTrayMenu : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 105;
    static constexpr int kManage = 1002;
    static constexpr int kAbout = 1003;
    static constexpr int kExit = 1005;
    // On the heap: the menu deletes itself when its window is gone.
    explicit CDlgTrayMenu(HWND mainWnd);
    CDlgAbout& About() { return about_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    HWND mainWnd_;
    CDlgAbout about_;
};
