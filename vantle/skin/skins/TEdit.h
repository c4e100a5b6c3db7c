// The skin of "Edit" windows: its own text, selection and blinking caret, a hint while empty, a single
// line centred by shrinking the client area, room for image objects, and the want-Return mode.
#pragma once
#include <string>
#include <vector>

#include "TSub.h"

// The caret blink timer of the edit skin.
constexpr UINT_PTR kEditCaretTimer = 100001;
constexpr UINT kEditCaretPeriod = 900;  // ms
// Ink of the hint text.
constexpr DWORD kEditHintColor = 0x30000000;

class TEdit : public TSub {
public:
    TEdit() = default;
    ~TEdit() override;
    BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnTimer(UINT_PTR id) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) override;
    void OnNcLButtonDown(UINT hit, int x, int y) override;
    void OnNcCalcSize(WPARAM wParam, LPARAM lParam) override;
    void OnSetFocus(HWND other) override;
    void OnKillFocus(HWND other) override;
    BOOL OnAttach() override;
    void DrawClient(RECT area, TPaintContext* ctx) override;

    void SetHintText(const std::wstring& text) { hintText = text; }
    // Records an image object put on the edit and recalculates the frame, so that the client area makes room.
    void AddImage(int id);

    std::vector<int> imageIds;
    int leftInset = 0, rightInset = 0;
    int caretPhase = 0;
    std::wstring hintText;
    BOOL wantReturn = 0;
    int borderId = 0;

private:
    // The selection is empty or ends at 0: the caret may show.
    bool CaretMayShow() const;
    void StartTimer();
    void StopTimer();
    void ShowCaretNow();
};

// The window's edit skin, or null.
TEdit* FindTEdit(HWND wnd);
TSub* NewTEdit();

// Half of what is left of the height once a line of text fits, never below 0.
int EditVerticalPad(int height, int externalLeading, int textHeight);
