// The base of every dialog of the program: white skinned ground, balloon pop-ups, attached pop-ups, smooth scroll.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Dialog.h"
#include "DialogMessages.h"
#include "VantleApi.h"

class CDlg;

// A pop-up shown for a button of a dialog: made by the owner of the map, its window on first show.
struct AttachedPopup {
    CDlg* popup = nullptr;
    UINT templateId = 0;
    HWND parent = nullptr;
};
using AttachedPopupMap = std::map<HWND, AttachedPopup>;

class CDlg : public classlib::Dialog {
public:
    // module: where the template lies (null: the program's own module).
    CDlg(UINT templateId, HWND owner, HINSTANCE module = nullptr);
    ~CDlg() override;

    // Operations on child controls and other dialogs.
    static std::wstring GetItemText(HWND dialog, int id, bool trim);
    // The text of a combo box's list entry; empty for an index without entry.
    static std::wstring GetComboText(HWND combo, int index);
    static void SetItemCheck(HWND dialog, int id, bool checked);
    static void MoveCtrlTo(HWND control, int top, int left, HWND parent);
    static void OffsetItemX(int id, HWND dialog, int dx);
    static void SetItemTip(HWND dialog, int id, const wchar_t* text);
    static void SetAnchor(CDlg* dialog, int left, int top, int right, int bottom);
    static void HideAttachedPopups(CDlg* dialog);
    static void ShowAttachedPopup(CDlg* dialog, HWND button);
    static void PlaceAtAnchor(CDlg* dialog);

    // Slots added to the class library's dialog, in this order.
    virtual void PlaceAttachedWnd(HWND popup) {}
    virtual int PaintWindowPart(int left, int top, int right, int bottom, HDC* target) { return 0; }
    virtual int PaintClientPart(int left, int top, int right, int bottom, HDC* target);
    virtual void AfterLayeredUpdate() {}
    virtual void Relayout();
    virtual void EnableItem(int id, bool enable, bool paintNow);
    virtual bool IsOwnWindow(HWND wnd);

    HWND OwnerWnd() const { return ownerWnd_; }
    HWND NotifyTarget() const { return notify_; }
    void SetOwnerWnd(HWND owner);
    void SetNotifyTarget(HWND target) { notify_ = target; }
    AttachedPopupMap& AttachedPopups() { return popups_; }
    bool Initialised() const { return initialised_; }
    const RECT& Anchor() const { return anchor_; }

    double firstRatio_ = 1.0;
    double secondRatio_ = 0.0;
    int orientation_ = 0;
    bool forwardDeactivation_ = false;
    int arrow_ = 7;
    bool smoothScroll_ = false;
    bool fitHeightToChildren_ = true;
    int ScrollDirection() const { return scrollDirection_; }

    // Smooth scroll set-up over the current children; the settings page runs it itself.
    void SetUpSmoothScroll();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;
    virtual void OnActivate(UINT state, HWND other, BOOL minimised);
    virtual void OnShowWindow(BOOL shown, UINT status);
    virtual void OnVScroll(UINT code, int position, HWND bar);
    LRESULT OnPaintRequest(const TPaintRequest* request);
    LRESULT OnOwnWindowQuery(HWND wnd);

private:
    void ScrollChildren();

    HWND ownerWnd_;
    HWND notify_;
    AttachedPopupMap popups_;
    bool initialised_ = false;
    RECT anchor_ = {};
    std::vector<std::pair<HWND, RECT>> childPositions_;
    int scrollDirection_ = 0;
    bool creatingAttached_ = false;
};
