// The picture resize frame on real editor windows: hit bands, focus, double click, repaint on size
// changes, the minimum size, and drags through the system's sizing loop with real mouse input.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CursorLock.h"
#include "EditorWindows.h"
#include "GlyphImage.h"
#include "PictureFiles.h"
#include "TempDir.h"
#include "UserInput.h"

using namespace editortest;

namespace {

TEST(PicReSizeHitTest, BandsAnswerTheEdgeCodes) {
    const RECT r = {100, 100, 164, 132};
    const LRESULT inside = HTCLIENT;
    struct Case {
        int x, y;
        int code;
    } cases[] = {
        {102, 102, HTTOPLEFT},  {132, 102, HTTOP},        {132, 116, HTCLIENT},   {102, 130, HTBOTTOMLEFT},
        {162, 102, HTTOPRIGHT}, {162, 130, HTBOTTOMRIGHT}, {102, 116, HTLEFT},     {162, 116, HTRIGHT},
        {132, 130, HTBOTTOM},   {104, 116, HTLEFT},       {105, 116, HTCLIENT},   {159, 116, HTRIGHT},
        {158, 116, HTCLIENT},   {132, 127, HTBOTTOM},     {132, 126, HTCLIENT},   {164, 116, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, CWndPicReSize::HitCode(r, POINT{c.x, c.y}, inside)) << c.x << "," << c.y;
    // A frame of 8 x 8 pixels is all edges, since the bands overlap.
    const RECT small = {0, 0, 8, 8};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_NE(HTCLIENT, CWndPicReSize::HitCode(small, POINT{x, y}, inside)) << x << "," << y;
    EXPECT_EQ(HTLEFT, CWndPicReSize::HitCode(RECT{10, 10, 10, 40}, POINT{50, 50}, inside));
    EXPECT_EQ(HTTOP, CWndPicReSize::HitCode(RECT{10, 10, 40, 10}, POINT{50, 50}, inside));
}

class PicReSizeTest : public EditorTest {
protected:
    // An editor holding one picture of 64 x 32 pixels, selected with its frame shown.
    TRichEdit* EditorWithSelectedPicture(const TempDir& dir) {
        TRichEdit* e = Editor();
        if (!e) return nullptr;
        path_ = dir.File(L"wide.png");
        EXPECT_TRUE(WriteSolidPng(path_, 200, 100, 0xFF2060A0));
        EXPECT_TRUE(e->InsertImage(path_));
        RECT r = {};
        e->document.paragraphs[0].GlyphRectAt(0, 0, &r);
        Click(e, r.left + 10, r.top + 10);
        EXPECT_TRUE(e->FrameShown());
        return e;
    }
    static TGlyph* Picture(TRichEdit* e) { return e->document.paragraphs[0].GlyphAt(0); }
    std::wstring path_;
};

TEST_F(PicReSizeTest, TheWindowAnswersHitTestsAndTheMinimumTrackSize) {
    TempDir dir;
    TRichEdit* e = EditorWithSelectedPicture(dir);
    ASSERT_TRUE(e);
    HWND f = e->frame.Handle();
    RECT w;
    ::GetWindowRect(f, &w);
    EXPECT_EQ(64, w.right - w.left);
    EXPECT_EQ(32, w.bottom - w.top);
    struct Case {
        int dx, dy;
        LRESULT code;
    } cases[] = {{2, 2, HTTOPLEFT}, {32, 2, HTTOP}, {32, 16, HTCLIENT}, {61, 16, HTRIGHT}, {61, 29, HTBOTTOMRIGHT}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, ::SendMessageW(f, WM_NCHITTEST, 0, MAKELPARAM(w.left + c.dx, w.top + c.dy)));
        EXPECT_EQ(c.code, e->frame.lastHit);
    }
    MINMAXINFO info = {};
    ::SendMessageW(f, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(CWndPicReSize::kMinSize, info.ptMinTrackSize.x);
    EXPECT_EQ(CWndPicReSize::kMinSize, info.ptMinTrackSize.y);
}

TEST_F(PicReSizeTest, FocusGoesBackToTheEditorAndADoubleClickOpensThePicture) {
    TempDir dir;
    TRichEdit* e = EditorWithSelectedPicture(dir);
    ASSERT_TRUE(e);
    ::SetFocus(e->frame.Handle());
    EXPECT_EQ(e->hwnd, ::GetFocus());

    ShellCalls shell;
    ::SendMessageW(e->frame.Handle(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 12));
    EXPECT_TRUE(ShellCalls::Calls().empty()) << "posted to the editor";
    PumpUntil([] { return !ShellCalls::Calls().empty(); }, 1000);
    ASSERT_EQ(1u, ShellCalls::Calls().size());
    EXPECT_EQ(L"open " + path_, ShellCalls::Calls()[0]);
    // The same as a double click on the picture itself.
    ShellCalls::Calls().clear();
    ::SendMessageW(e->hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 12));
    ASSERT_EQ(1u, ShellCalls::Calls().size());
    EXPECT_EQ(L"open " + path_, ShellCalls::Calls()[0]);
}

TEST_F(PicReSizeTest, ASizeChangeRepaintsOldAndNewOutlineOnceAndTheSameSizeNothing) {
    TempDir dir;
    TRichEdit* e = EditorWithSelectedPicture(dir);
    ASSERT_TRUE(e);
    HWND f = e->frame.Handle();
    // The compositor's own repaint of a resized window marks it whole (an empty rectangle); the frame's
    // repaint names the union of the old and the new outline.
    SentMessages sent(f, {TM_INVALIDATE});
    auto own = [&] {
        std::vector<RECT> rects;
        for (const auto& m : sent.seen)
            if (!::IsRectEmpty(&m.rect)) rects.push_back(m.rect);
        return rects;
    };
    ::SendMessageW(f, WM_SIZE, SIZE_RESTORED, MAKELPARAM(64, 32));
    EXPECT_TRUE(own().empty());
    RECT w;
    ::GetWindowRect(f, &w);
    TScreenToClient(e->hwnd, &w);
    ::MoveWindow(f, w.left, w.top, 40, 50, FALSE);
    ASSERT_EQ(1u, own().size());
    const RECT both = own()[0];  // the union of old and new, in the frame's client coordinates
    EXPECT_EQ(0, both.left);
    EXPECT_EQ(0, both.top);
    EXPECT_EQ(64, both.right);
    EXPECT_EQ(50, both.bottom);
    ::MoveWindow(f, w.left, w.top, 40, 50, FALSE);
    EXPECT_EQ(1u, own().size());
}

TEST_F(PicReSizeTest, AReportedSizeIsOneUndoStep) {
    TempDir dir;
    TRichEdit* e = EditorWithSelectedPicture(dir);
    ASSERT_TRUE(e);
    const size_t commands = e->document.history.commands.size();
    e->OnImageResized(80, 40);
    EXPECT_EQ(80, Picture(e)->width);
    EXPECT_EQ(40, Picture(e)->height);
    EXPECT_EQ(commands + 1, e->document.history.commands.size());
    RECT w;
    ::GetWindowRect(e->frame.Handle(), &w);
    EXPECT_EQ(80, w.right - w.left) << "the frame follows the picture";
    e->OnImageResized(80, 40);
    EXPECT_EQ(commands + 1, e->document.history.commands.size()) << "the same size records nothing";
    Key(e, 'Z', true);
    EXPECT_EQ(64, Picture(e)->width);
    EXPECT_EQ(32, Picture(e)->height);
}

// "Drag full windows" for a scope; the setting is the session's, so it is put back.
class DragFullWindows {
public:
    explicit DragFullWindows(BOOL on) {
        ::SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &old_, 0);
        ::SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, on, nullptr, 0);
    }
    ~DragFullWindows() { ::SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, old_, nullptr, 0); }
    DragFullWindows(const DragFullWindows&) = delete;
    DragFullWindows& operator=(const DragFullWindows&) = delete;

private:
    BOOL old_ = FALSE;
};

using userinput::MouseTo;
inline void MouseButton(bool down) { userinput::LeftButton(down); }

// Real mouse input on a shown window: these tests hold the cursor lock of the test processes, and the
// CTest lock of the tests that change the session's "drag full windows" setting (tests/CMakeLists.txt).
class PicReSizeDragTest : public PicReSizeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.held());
        PicReSizeTest::SetUp();
    }
    // Presses at `from` (screen), moves by (dx, dy) in steps and releases, from another thread while this
    // one runs the system's sizing loop; true when the editor took a new size for the picture.
    bool Drag(TRichEdit* e, POINT from, int dx, int dy) {
        const size_t commands = e->document.history.commands.size();
        std::atomic<bool> released{false}, loopOver{false};
        MouseTo(from.x, from.y);
        Pump(50);
        std::thread mouse([&] {
            MouseButton(true);
            ::Sleep(150);
            for (int step = 1; step <= 4; ++step) {
                MouseTo(from.x + dx * step / 4, from.y + dy * step / 4);
                ::Sleep(40);
            }
            ::Sleep(100);
            MouseButton(false);
            released = true;
            // A sizing loop that missed the release would hold this thread's test for ever: Esc ends it.
            for (int i = 0; i < 60 && !loopOver; ++i) ::Sleep(50);
            if (!loopOver) {
                INPUT esc[2] = {};
                esc[0].type = esc[1].type = INPUT_KEYBOARD;
                esc[0].ki.wVk = esc[1].ki.wVk = VK_ESCAPE;
                esc[1].ki.dwFlags = KEYEVENTF_KEYUP;
                ::SendInput(2, esc, sizeof(INPUT));
                MouseButton(false);
            }
        });
        const bool resized = PumpUntil([&] {
            if (released) loopOver = true;  // messages run here again after the release: the loop is over
            return released && e->document.history.commands.size() != commands;
        }, 5000);
        loopOver = true;
        mouse.join();
        Pump(100);
        return resized;
    }
    CursorLock lock_;
    TRichEdit* OnScreen(const TempDir& dir) {
        Host(true, RECT{700, 380, 1100, 680});
        TRichEdit* e = EditorWithSelectedPicture(dir);
        Pump(100);
        return e;
    }
};

TEST_F(PicReSizeDragTest, DraggingTheRightEdgeResizesOnceWithEitherDragSetting) {
    TempDir dir;
    for (BOOL full : {FALSE, TRUE}) {
        SCOPED_TRACE(full ? "drag full windows" : "outline drag");
        DragFullWindows setting(full);
        TRichEdit* e = OnScreen(dir);  // a fresh editor with a fresh history
        ASSERT_TRUE(e);
        RECT f;
        ::GetWindowRect(e->frame.Handle(), &f);
        const int w = f.right - f.left, h = f.bottom - f.top;
        const size_t commands = e->document.history.commands.size();
        ASSERT_TRUE(Drag(e, POINT{f.right - 2, (f.top + f.bottom) / 2}, 20, 0));
        EXPECT_EQ(commands + 1, e->document.history.commands.size()) << "exactly one resize";
        EXPECT_EQ(w + 20, Picture(e)->width);
        EXPECT_EQ(h, Picture(e)->height);
        ::GetWindowRect(e->frame.Handle(), &f);
        EXPECT_EQ(w + 20, f.right - f.left) << "the frame lies over the resized picture";
        // One undo gives the old size back.
        Key(e, 'Z', true);
        EXPECT_EQ(w, Picture(e)->width);
        EXPECT_EQ(h, Picture(e)->height);
        ::DestroyWindow(e->hwnd);
    }
}

TEST_F(PicReSizeDragTest, APictureIsNeverDraggedBelowTheMinimumSize) {
    TempDir dir;
    TRichEdit* e = OnScreen(dir);
    ASSERT_TRUE(e);
    DragFullWindows setting(FALSE);
    RECT f;
    ::GetWindowRect(e->frame.Handle(), &f);
    ASSERT_TRUE(Drag(e, POINT{f.left + 2, (f.top + f.bottom) / 2}, 200, 0));
    // Wine's loop may stop a pixel before the minimum; never below it.
    EXPECT_GE(Picture(e)->width, CWndPicReSize::kMinSize);
    EXPECT_LE(Picture(e)->width, CWndPicReSize::kMinSize + 1);
    EXPECT_EQ(32, Picture(e)->height);
}

}  // namespace
