// The hover tooltip of a control: after a delay at rest the "TipWnd" pop-up shows the control's tip text.
#pragma once
#include <windows.h>

#include <string>

#include "CWndTipMsg.h"
#include "TSub.h"

class TSubTipS : public TSub {
public:
    static constexpr UINT_PTR kShowTimer = 100002;
    static constexpr UINT_PTR kResetTimer = 100005;
    static constexpr UINT kFirstDelay = 750;  // the first tip
    static constexpr UINT kNextDelay = 10;    // tips that follow one another
    static constexpr UINT kResetDelay = 2000;  // off tipped controls this long: the first delay again
    static constexpr int kShadowRadius = 10;

    TSubTipS();
    ~TSubTipS() override;

    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnMouseHover(UINT keys, int x, int y) override;
    void OnMouseLeave() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnAttach() override;

    void SetText(const std::wstring& text) { tipText = text; }

    std::wstring tipText;
    CWndTipMsg tipWindow;  // its window exists only while the tip is shown
    BOOL armed = 0;        // the current hover started the show timer

private:
    void ShowTip();
    void HideTip();
};

// The show delay in milliseconds (750 at load, 10 while tips follow one another) and the control whose
// hover last started a show timer.
extern UINT g_TipDelay;
extern HWND g_TipControl;

// The control's tooltip object, or null.
TSubTipS* FindTSubTipS(HWND wnd);
// The behaviour factory of TSubWndAddType bit 128.
TSub* NewSubTipS();
