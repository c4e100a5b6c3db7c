// The page window's context menu: page commands, navigation, the page's label chips and four sub-menus.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "CDlgLabelManagerMenu.h"
#include "CDlgMenu.h"
#include "CDlgMenuDiarySel.h"
#include "CDlgMenuExport.h"
#include "CDlgMenuTmp.h"
#include "CLabelView.h"

class CDlgDiary;
class CSqlite;

// Posted by the menu to the page window: add a picture at (wParam, lParam), the menu's click point.
constexpr UINT WM_PENWELL_ADDPICTUREAT = WM_APP + 0x3A7;
// Posted by the menu to the page window: run the book switch the switcher queued.
constexpr UINT ID_PAGE_SWITCHBOOK = 1041;

class CDlgDiaryMenu : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 119;
    enum : int {
        kPrevious = 1000, kNext = 1001, kFirst = 1002, kLast = 1003, kMinimise = 1004, kExit = 1005,
        kNewText = 1006, kNewPicture = 1007, kClear = 1008, kExport = 1009, kTemplates = 1021,
        kLabelManager = 1028, kLabelHeading = 1030, kSwitchBook = 1041, kSeparator = 1042, kSearch = 251
    };

    // On the heap: the menu deletes itself when its window is gone.
    CDlgDiaryMenu(HWND page, const std::wstring& pageIdt);

    // Opens the menu for the page's current page at a client point; null when the page has none.
    static CDlgDiaryMenu* Open(CDlgDiary& page, POINT client);

    void SetClickPoint(POINT p) { click_ = p; }
    POINT ClickPoint() const { return click_; }
    const std::wstring& PageIdt() const { return idt_; }
    void FillLabels();
    void LayoutLabels();

    CLabelView& Labels() { return labels_; }
    CDlgLabelManagerMenu& LabelManager() { return labelManager_; }
    CDlgMenuDiarySel& BookSwitcher() { return diarySel_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnOK() override {}

private:
    CDlgDiary* Page() const;
    CSqlite* Book() const;
    void SkinEntries();
    void CloseAndPost(UINT msg, WPARAM wParam, LPARAM lParam);
    void FollowPage();
    void CloseUnlessActive();
    void OnLabelClick(int area, int index);
    void OnItemChosen(HWND from);
    void Exit();

    CLabelView labels_;
    CDlgLabelManagerMenu labelManager_;
    std::wstring idt_;
    POINT click_ = {};
    CDlgMenuDiarySel diarySel_;
    std::unique_ptr<CDlgMenuTmp> templates_;
    std::unique_ptr<CDlgMenuExport> export_;
};
