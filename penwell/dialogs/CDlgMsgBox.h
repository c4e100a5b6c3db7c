// The program's modal message box: an icon, a read-only rich-text body and the buttons its flags choose.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CDlg.h"
#include "MsgBox.h"

class CDlgMsgBox : public CDlg {
public:
    static constexpr UINT kTemplate = 129;
    static constexpr int kIconHolder = 1034;
    static constexpr int kSkip = 13;
    static constexpr int kMinBodyWidth = 240;
    static constexpr int kMaxBodyWidth = 360;

    CDlgMsgBox(HWND owner, std::wstring text, std::wstring caption, unsigned flags);
    ~CDlgMsgBox() override;

    bool measureRtf_ = false;

    const std::wstring& Text() const { return text_; }
    unsigned Flags() const { return flags_; }
    HWND Body() const { return body_; }
    // The PNG resource of the icon its flags choose, 0 for none.
    static UINT IconId(unsigned flags);
    // The ids of the buttons its flags show, from right to left.
    static std::vector<int> Buttons(unsigned flags);
    // The boxes open for an owner (null: those registered without one).
    static std::vector<HWND> BoxesOf(HWND owner);

    void Relayout() override;

protected:
    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Unregister();

    unsigned flags_;
    std::wstring text_;
    std::wstring caption_;
    HWND body_ = nullptr;
    bool registered_ = false;
    HWND registeredUnder_ = nullptr;
};

// Runs a CDlgMsgBox modally; the result as ShowMsgBox gives it.
int ShowDialogMsgBox(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags,
                     bool measureRtf);
// Makes ShowMsgBox (of the storage library) show this box. The program calls it once at start.
void InstallMsgBox();
