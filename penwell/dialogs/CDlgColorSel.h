// The colour picker: a pop-up menu of recent, theme and standard colours, the system colour dialog and "无颜色".
#pragma once
#include <windows.h>

#include <vector>

#include "CDlgMenu.h"
#include "Sqlite.h"

struct ColorCell {
    RECT rect;
    DWORD argb;
};

class CDlgColorSel : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 1035;
    static constexpr int kRecentLabel = 1005, kThemeLabel = 1006, kStandardLabel = 1007, kSeparator = 1008;
    static constexpr int kMoreColors = 1000, kNoColor = 1001;
    static constexpr int kCell = 15, kPitch = 22, kFirstColumn = 17, kMaxRecent = 10;

    explicit CDlgColorSel(HWND owner);

    // The user database that keeps T_ColorHistory; the program sets it once its connections are open.
    static void SetHistoryDb(CSqlite* db);
    // The system colour dialog, replaceable by tests; true with the chosen 0x00BBGGRR on OK.
    using ChooseColorFn = bool (*)(HWND owner, COLORREF* color);
    static void SetChooseColor(ChooseColorFn fn);

    void ShowNoColorEntry();
    // The cell under a client point; an empty rectangle when there is none.
    ColorCell HitTest(POINT p) const;
    // Moves colour C to the front of the recent colours and into the history.
    void RecordColor(DWORD argb);

    const std::vector<ColorCell>& RecentCells() const { return recent_; }
    const std::vector<ColorCell>& ThemeCells() const { return theme_; }
    const std::vector<ColorCell>& StandardCells() const { return standard_; }
    const RECT& HoverRect() const { return hover_; }
    int BaseY() const;

    bool noColor_ = false;
    // Off for a picker that serves a window being typed into: a click on it leaves the activation, and with it
    // the keyboard, where they are.
    bool takesActivation_ = true;

    int PaintClientPart(int left, int top, int right, int bottom, HDC* target) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;

private:
    void LoadRecent();
    void PlaceCells();
    void PlaceRecent();
    void Post(DWORD argb);

    std::vector<ColorCell> recent_, theme_, standard_;
    DWORD chosen_ = 0xFF000000;
    RECT hover_ = {};
    HCURSOR cursor_;
    HWND notifyWnd_;
};

// Opens a picker (on the heap; it deletes itself) under `anchor` for `owner`, which gets its choice; `previous`,
// an older picker still open, is closed first. Without `activate` it is shown topmost and never takes the
// activation (its owner closes it). The picker's window, or null when it could not be made.
HWND OpenColorPicker(HWND owner, HWND anchor, bool noColor, HWND previous, bool activate = true);
