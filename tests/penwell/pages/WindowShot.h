// Pictures of windows through the compositor: a window drawn at its place on a surface, a formatted
// Chinese text for boxes to show, the check of the tool bar under such a box, and shots kept on request.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Pixels.h"
#include "SurfacePng.h"
#include "ThemeColors.h"
#include "VantleApi.h"
#include "VantleDc.h"

// The whole window rendered and blended onto `target`, placed relative to the screen point `origin`.
inline void RenderWindowAt(HWND wnd, HDC target, POINT origin) {
    RECT w;
    ::GetWindowRect(wnd, &w);
    VantleDc surface(TCreateColorHDC(nullptr, w.right - w.left, w.bottom - w.top, 0));
    TPaintHDC(wnd, surface.get(), RECT{}, 0);
    TAlphaBlend2(target, w.left - origin.x, w.top - origin.y, w.right - w.left, w.bottom - w.top, surface.get(), 0, 0,
                 255);
}

// The page's client area with a pop-up over it, composed into one surface; `origin` receives the screen
// point of the client area's corner.
inline VantleDc ShotOfPage(HWND page, HWND popup, POINT* origin) {
    RECT client;
    ::GetClientRect(page, &client);
    *origin = POINT{0, 0};
    ::ClientToScreen(page, origin);
    VantleDc shot(TCreateColorHDC(nullptr, client.right, client.bottom, 0));
    TPaintHDC(page, shot.get(), RECT{}, 0);
    RenderWindowAt(popup, shot.get(), *origin);
    return shot;
}

// A window's rectangle relative to `origin`.
inline RECT RectFrom(HWND wnd, POINT origin) {
    RECT r;
    ::GetWindowRect(wnd, &r);
    ::OffsetRect(&r, -origin.x, -origin.y);
    return r;
}

// Two paragraphs typed into an editor: 16 points with a bold red part, then 12 points italic, underlined
// and highlighted.
inline void WriteFormattedChinese(HWND editor) {
    auto type = [editor](const wchar_t* text) {
        for (const wchar_t* c = text; *c; ++c) ::SendMessageW(editor, WM_CHAR, *c, 1);
    };
    TRichEditSetFontSize(editor, 16);
    type(L"今天去公园散步，");
    TRichEditSetFontStyle(editor, 1);
    TRichEditSetTextColor(editor, 0xFFC00000);
    type(L"阳光很好");
    TRichEditSetFontStyle(editor, 1);
    TRichEditSetTextColor(editor, 0xFF000000);
    type(L"。\r");
    TRichEditSetFontSize(editor, 12);
    TRichEditSetFontStyle(editor, 2 | 4);
    TRichEditSetTextBkColor(editor, 0xFFFFF080);
    type(L"晚上写日记");
}

// The tool bar (`bar`) is opaque with its icons in the theme colour, 3 pixels under the box (`box`), which
// shows the formatted text: dark ink, red ink and the highlight. Both rectangles in the shot's coordinates.
inline void ExpectToolBarUnderFormattedText(HDC shot, const RECT& box, const RECT& bar) {
    EXPECT_EQ(box.bottom + 3, bar.top);
    int tinted = 0, opaque = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < bar.right; ++x) {
            const uint32_t p = PixelAt(shot, x, y);
            opaque += Alpha(p) == 255;
            tinted += (p & 0xFFFFFF) == (g_AppColor & 0xFFFFFF);
        }
    EXPECT_EQ((bar.right - bar.left) * (bar.bottom - bar.top), opaque);
    EXPECT_GT(tinted, 22 * 10);  // every button's icon
    int dark = 0, red = 0, highlight = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const uint32_t p = PixelAt(shot, x, y);
            dark += (p & 0xFFFFFF) == 0;
            red += (p & 0xFFFFFF) == 0xC00000;
            highlight += (p & 0xFFFFFF) == 0xFFF080;
        }
    EXPECT_GT(dark, 50);
    EXPECT_GT(red, 20);
    EXPECT_GT(highlight, 50);
}

// Writes the surface as `name` into the folder PENWELL_SHOTS names, when it is set.
inline void KeepShot(HDC shot, const std::wstring& name) {
    if (const char* folder = std::getenv("PENWELL_SHOTS")) {
        const std::string f(folder);
        EXPECT_TRUE(surfacepng::SavePng(shot, std::wstring(f.begin(), f.end()) + L"\\" + name));
    }
}
