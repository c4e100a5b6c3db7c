// Editors on the screen: Chinese text, a picture with its resize frame and a text selection, presented
// by the compositor to a shown window and read back from the screen. With PENWELL_EDITOR_DEMO_MS set the
// windows stay up that long, for a screenshot of the display.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "AppTheme.h"
#include "CursorLock.h"
#include "EditorWindows.h"
#include "PictureFiles.h"
#include "TempDir.h"

using namespace editortest;

namespace {

COLORREF ScreenPixel(int x, int y) {
    HDC screen = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    return c;
}

// A picture with a few colour bands, so that its scaling shows.
bool WriteBandsPng(const std::wstring& path) {
    EnsureGdiplus();
    Gdiplus::Bitmap bmp(240, 120, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bmp);
        const Gdiplus::Color bands[] = {Gdiplus::Color(255, 230, 90, 60), Gdiplus::Color(255, 250, 190, 70),
                                        Gdiplus::Color(255, 90, 170, 90), Gdiplus::Color(255, 70, 120, 200)};
        for (int i = 0; i < 4; ++i) {
            Gdiplus::SolidBrush brush(bands[i]);
            g.FillRectangle(&brush, 0, i * 30, 240, 30);
        }
    }
    CLSID png;
    return EncoderClsid(L"image/png", &png) && bmp.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// The screen is shared: other tests' shown windows keep away while the cursor lock is held.
class EditorOnScreenTest : public EditorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.held());
        EditorTest::SetUp();
    }
    CursorLock lock_;
};

TEST_F(EditorOnScreenTest, ChineseTextAPictureWithItsFrameAndASelection) {
    const RECT place = {740, 400, 1260, 780};
    HWND host = Host(true, place, true);
    TempDir dir;
    const std::wstring picture = dir.File(L"bands.png");
    ASSERT_TRUE(WriteBandsPng(picture));

    // Left: a diary text with a picture, the picture selected and its frame shown (this editor has the focus).
    TRichEdit* left = Editor(RECT{16, 16, 256, 300});
    ASSERT_TRUE(left);
    left->InsertText(L"三月七日 晴\r\n今天去公园散步，樱花开了。\r\n");
    ASSERT_TRUE(left->InsertImage(picture));
    left->InsertText(L"\r\n回家写日记。");
    RECT pic = {};
    left->document.paragraphs[2].GlyphRectAt(0, 0, &pic);
    Click(left, pic.left + 8, pic.top + 8);
    ASSERT_TRUE(left->FrameShown());
    left->OnImageResized(128, 64);

    // Right: text with a selection over its second line.
    TRichEdit* right = Editor(RECT{272, 16, 504, 300});
    ASSERT_TRUE(right);
    right->InsertText(L"明天的计划：\r\n早起跑步，读书一小时。\r\nwww.example.com");
    right->document.anchor = TDocPos{1, 0, 0};
    right->document.caret = TDocPos{1, 6, 0};

    // The screen shows what the compositor made: the frame's outline in the application colour over the
    // picture, the picture's bands inside it, the selection tint over the right editor's second line.
    // The outline shows only while the editor has the focus, which a window of another test process
    // may take for a moment by coming to the foreground: the host takes it back and paints again.
    const DWORD app = GetAppColor();
    const COLORREF appRgb = RGB((app >> 16) & 0xFF, (app >> 8) & 0xFF, app & 0xFF);
    RECT f;
    ::GetWindowRect(left->frame.Handle(), &f);
    EXPECT_EQ(128, f.right - f.left);
    bool outlined = false;
    for (int attempt = 0; attempt < 20 && !outlined; ++attempt) {
        ::SetForegroundWindow(host);
        ::SetFocus(left->hwnd);
        TDoInvalidateAndPaint(host, 0, 0, 0, 0);
        Pump(50);
        outlined = ::GetFocus() == left->hwnd && ScreenPixel(f.left, (f.top + f.bottom) / 2 + 8) == appRgb;
    }
    EXPECT_TRUE(outlined);
    EXPECT_EQ(appRgb, ScreenPixel((f.left + f.right) / 2 + 10, f.top));
    EXPECT_EQ(RGB(230, 90, 60), ScreenPixel((f.left + f.right) / 2, f.top + 10)) << "the picture's first band";
    EXPECT_EQ(RGB(255, 255, 255), ScreenPixel(place.left + 8, place.top + 8)) << "the page around the editors";
    RECT sel = {};
    right->document.paragraphs[1].GlyphRectAt(0, 0, &sel);
    POINT s = {sel.left + 1, sel.top + 2};
    ::ClientToScreen(right->hwnd, &s);
    const COLORREF tinted = ScreenPixel(s.x, s.y);

    EXPECT_NE(RGB(255, 255, 255), tinted) << "the selection tint";
    EXPECT_GT(GetGValue(tinted), GetRValue(tinted)) << "tinted with the application colour";

    // Moving or resizing a shown editor repaints its parent whole, so that no stale pixels stay on the page.
    for (bool resize : {false, true}) {
        SentMessages sent(host, {TM_INVALIDATE});
        RECT w;
        ::GetWindowRect(right->hwnd, &w);
        TScreenToClient(host, &w);
        ::MoveWindow(right->hwnd, w.left + (resize ? 0 : 4), w.top, w.right - w.left - (resize ? 6 : 0), w.bottom - w.top, FALSE);
        bool whole = false;
        for (const auto& m : sent.seen) whole |= m.wParam == reinterpret_cast<WPARAM>(host) && ::IsRectEmpty(&m.rect);
        EXPECT_TRUE(whole) << (resize ? "resized" : "moved");
    }
    TDoInvalidateAndPaint(host, 0, 0, 0, 0);

    if (const char* ms = std::getenv("PENWELL_EDITOR_DEMO_MS")) Pump(static_cast<DWORD>(std::atoi(ms)));
}

}  // namespace
