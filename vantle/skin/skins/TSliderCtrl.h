// The skin of "msctls_trackbar32" windows: a thin thumb, a thin channel and a label with the remaining
// percentage, all painted by the skin; the track bar's own painting never runs.
#pragma once
#include <string>

#include "TSub.h"

class TSliderCtrl : public TSub {
public:
    TSliderCtrl() = default;
    ~TSliderCtrl() override;
    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    BOOL OnAttach() override;
    void DrawClient(RECT area, TPaintContext* ctx) override;

    void SetLabel(const std::wstring& text) { label = text; }
    // The label as shown: label, a percent sign and 100 - lastPos; empty without a label.
    std::wstring LabelText() const;

    int lastPos = 0;
    std::wstring label;

private:
    // Reads the position the control holds; repaints when it moved.
    void FollowPosition();
};

// The window's track bar skin, or null.
TSliderCtrl* FindTSliderCtrl(HWND wnd);
TSub* NewTSliderCtrl();
