// The tooltip pop-up "TipWnd": a white layered window with a grey frame showing its text in a child editor.
#pragma once
#include <windows.h>

#include <string>

#include "CWd.h"
#include "Window.h"

class CWndTipMsg : public CWd {
public:
    static constexpr int kSideMargin = 17;   // the text area is narrower by 8 on the left and on the right
    static constexpr int kCursorOffset = 11;  // right of and below the cursor
    static constexpr DWORD kFrameColour = 0xFF767676;

    CWndTipMsg() = default;
    ~CWndTipMsg() override = default;

    int PaintClientToDC(RECT area, HDC* target) override;
    void SetText(const std::wstring& text) { text_ = text; }
    const std::wstring& text() const { return text_; }
    HWND editor() const { return editor_.Handle(); }

    // Sizes the pop-up to its editor's content and places it at the cursor, inside the work area.
    void FitAtCursor();
    // Repaints the whole pop-up and rebuilds its drop shadow at the shadow's current radius.
    void Refresh();

protected:
    int OnCreate(const CREATESTRUCTW* cs) override;

private:
    classlib::Window editor_;
    std::wstring text_;
};
