// A dialog that hides itself, without being destroyed, when it loses activation.
#pragma once
#include "CDlg.h"

class CDlgInActHide : public CDlg {
public:
    using CDlg::CDlg;
    bool keepVisible_ = false;

protected:
    void OnActivate(UINT state, HWND other, BOOL minimised) override;
};
