// The manager window: a transparent window holding the page frame and the two round buttons that switch its pages.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "CDlg.h"
#include "CDlgHome.h"
#include "ManagerPages.h"

class CDlgBase : public CDlg {
public:
    static constexpr UINT IDD = 106;
    static constexpr int kSwitchSet = 1002;
    static constexpr int kSwitchDiary = 1000;
    // The default layout of a first opening, in pixels.
    static constexpr int kDefaultWidth = 865;
    static constexpr int kDefaultHeight = 585;

    // Made with new: the object deletes itself when its window is gone.
    explicit CDlgBase(HWND owner);
    ~CDlgBase() override;

    // The open manager window, or null.
    static HWND Current();

    CDlgHome& Frame() { return frame_; }
    CDlg* Page(ManagerPage which) { return pages_[static_cast<int>(which)].page.get(); }
    // The page shown at the moment, or null.
    CDlg* ShownPage();

    void PlaceAttachedWnd(HWND page) override;
    void ShowPageTitle(HWND button);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalRelease() override { delete this; }

private:
    void ApplyDefaultLayout();
    void SaveLayout();
    void CentreOnDesktop();

    CDlgHome frame_;
    ManagerPageSlot pages_[2];
    std::map<std::wstring, HWND> buttonByName_;
    std::map<HWND, std::wstring> nameByButton_;
    std::map<HWND, std::wstring> titleByButton_;
    bool ready_ = false;
};

// The tray's "管理...": opens the one manager window for `owner`, or brings the open one to the front.
// Returns its window.
HWND OpenManagerWindow(HWND owner);
