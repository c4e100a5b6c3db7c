// The manager window's page frame: a movable, sizable child with a caption strip that holds one page at a time.
#pragma once
#include <windows.h>

#include "CDlg.h"

class CDlgHome : public CDlg {
public:
    static constexpr UINT IDD = 107;

    CDlgHome();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void FitPages();
};
