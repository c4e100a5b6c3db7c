// The skin of "Static" windows: the window text as a drawing object, and mouse messages for the control.
#pragma once
#include "TSub.h"

class TStatic : public TSub {
public:
    TStatic() = default;
    ~TStatic() override = default;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) override;
    BOOL OnAttach() override;
};

TSub* NewTStatic();
