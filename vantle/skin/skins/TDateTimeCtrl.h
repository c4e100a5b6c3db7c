// The skin of "SysDateTimePick32" windows: the value painted field by field with the focused field
// highlighted, found by a probe typed into the control, and an own drop-down chevron.
#pragma once
#include <string>

#include "TSub.h"

class TDateTimeCtrl : public TSub {
public:
    TDateTimeCtrl() = default;
    ~TDateTimeCtrl() override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnMouseHover(UINT keys, int x, int y) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnAttach() override;
    void DrawClient(RECT area, TPaintContext* ctx) override;

    // Finds the field that has the keyboard focus: types a digit into it, sees which part of the value
    // changed and puts the value back. A picker without a date is not probed.
    void DetectField();
    bool TimePicker() const;
    // The drop-down button, client coordinates; empty when there is none to draw.
    RECT DropButton() const;

    // 'Y', 'm', 'D' (date), 'H', 'M', 'S' (time), 'T' no numeric field reacted, 0 before the first probe.
    wchar_t focusField = 0;

private:
    void Repaint();
    bool probing_ = false;
};

// The window's date-time skin, or null.
TDateTimeCtrl* FindTDateTimeCtrl(HWND wnd);
TSub* NewTDateTimeCtrl();

// The probe's view of a value: "%04d:%02d:%02d" year, month, day, or "%02d:%02d:%02d" hour, minute,
// second for a time picker; -1 for every component of a value that is not valid.
std::wstring DateTimeProbeText(const SYSTEMTIME* value, bool timePicker);
// The first digit from '1' to '9' that the text does not hold; ':' when it holds them all.
wchar_t DateTimeProbeDigit(const std::wstring& text);
// The first component that differs ('Y', 'm', 'D' or 'H', 'M', 'S'); 'T' when none does.
wchar_t DateTimeChangedField(const SYSTEMTIME& before, const SYSTEMTIME& after, bool timePicker);
// The field that one step up changed; 'T' also for an hour moved by 12 alone (the AM/PM marker).
wchar_t DateTimeSteppedField(const SYSTEMTIME& before, const SYSTEMTIME& after, bool timePicker);
