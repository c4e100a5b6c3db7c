// The resize frame the editor lays over a selected picture: an outline with eight handles in the
// application colour, whose edges answer hit tests so that the system's sizing loop resizes it.
#pragma once
#include <windows.h>

#include "CWd.h"

class CWndPicReSize : public CWd {
public:
    static constexpr int kHandleSize = 7;
    static constexpr int kBandWidth = 5;
    // Smallest size a drag can give a picture, so that it stays visible and can be clicked again.
    static constexpr int kMinSize = 16;

    CWndPicReSize() = default;

    // Creates the frame window hidden, as a child of the editor, with an empty rectangle.
    BOOL CreateFrame(HWND editor);
    // Outline and handles, only while the frame or the editor has the keyboard focus; always 2.
    int PaintClientToDC(RECT area, HDC* target) override;

    // The hit code of a screen point in a frame whose window rectangle is `window`; `inside` is the
    // answer for a point in none of the bands.
    static int HitCode(const RECT& window, POINT screen, LRESULT inside);

    RECT lastRect = {};  // window rectangle after the last size change, screen coordinates
    int lastHit = 0;     // last answer to WM_NCHITTEST

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSized();
    void ReportSize();

    RECT dragStart_ = {};  // window rectangle when the sizing loop began
};
