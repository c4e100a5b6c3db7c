// The program's message box on real modal boxes, inspected from a timer of the UI thread: flags, icons,
// layout, width clamps, older boxes closed by newer ones, RTF bodies, Enter and lost owners.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "CDlgMsgBox.h"
#include "MsgBoxSpy.h"
#include "Pixels.h"
#include "Raii.h"
#include "RichEdit.h"
#include "TSub.h"
#include "TempDir.h"
#include "VantleApi.h"
#include "VantleDc.h"

namespace {

// Shows real modal boxes and looks at them while they are open. ShowDialogMsgBox returns only
// after its box has closed, so a test first sets up a MsgBoxSpy, whose callback measures the box
// and whose button id answers it. Results leave the callback through captured variables and are
// checked after the call; Seen() holds what the spy recorded. The fixture prepares the rich edit
// skin and the subclassing that the boxes rely on, and ends the subclassing after each test.
// ChildRect() gives positions in the dialog's client coordinates.
RECT ChildRect(HWND dialog, HWND child) {
    RECT r = {};
    TToParentRect(&r, child);
    return r;
}

// The buffer limits the text to 2048 characters with its end mark, enough for the short bodies
// compared here.
std::wstring BodyText(HWND body) {
    wchar_t buffer[2048] = {};
    TRichEditGetText(body, buffer, 2048);
    return buffer;
}

// Pixels of a window's client area that are not white, as the compositor paints it.
int NonWhitePixels(HWND box, const RECT& r) {
    // The box is painted into a surface as large as its client area, so r must lie inside that.
    // The mask drops alpha, so white counts as white whatever its opacity; right and bottom of r
    // are excluded.
    RECT c;
    ::GetClientRect(box, &c);
    VantleDc surface(TCreateColorHDC(nullptr, c.right, c.bottom, 0));
    HDC dc = surface.get();
    TPaintHDC(box, dc, c, 0);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if ((PixelAt(dc, x, y) & 0x00FFFFFF) != 0x00FFFFFF) ++n;
    return n;
}

class MsgBoxTest : public testing::Test {
protected:
    // Both steps come before any box is made. The ASSERT stops a test whose subclassing could not
    // be started.
    void SetUp() override {
        BindRichEditSkin();
        ASSERT_TRUE(TSubApp(nullptr));
    }
    void TearDown() override { ExitSubclassing(); }
};

TEST_F(MsgBoxTest, FlagsChooseButtonsIconAndResult) {
    // One row per flag combination: the command that answers the box, the result it must give, the
    // buttons expected and the icon's resource id, 0 for none. The last row has no buttons and can
    // still be cancelled.
    struct Case {
        unsigned flags;
        int press;
        int result;
        std::vector<int> buttons;
        UINT icon;
    } cases[] = {
        {kMsgBoxOk | kMsgBoxIconInfo, IDOK, kMsgBoxResultOk, {IDOK}, 175},
        {kMsgBoxYesNo | kMsgBoxIconQuestion, IDYES, kMsgBoxResultYes, {IDYES, IDNO}, 176},
        {kMsgBoxYesNo | kMsgBoxIconQuestion, IDNO, kMsgBoxResultNo, {IDYES, IDNO}, 176},
        {kMsgBoxYesNoSkip | kMsgBoxIconQuestion, CDlgMsgBox::kSkip, kMsgBoxResultSkip, {IDYES, IDNO, 13}, 176},
        {kMsgBoxYesNoSkip | kMsgBoxIconQuestion, IDCANCEL, kMsgBoxResultCancel, {IDYES, IDNO, 13}, 176},
        {kMsgBoxOk | kMsgBoxIconBig | kMsgBoxIconQuestion, IDOK, kMsgBoxResultOk, {IDOK}, 207},
        {0x02, IDCANCEL, kMsgBoxResultCancel, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(c.icon, CDlgMsgBox::IconId(c.flags));
        // Starts at -1 so that a callback that did not run fails both checks below, the one for
        // more than 100 pixels and the one for exactly 0.
        int iconPixels = -1;
        MsgBoxSpy spy(c.press, [&](CDlgMsgBox& box) {
            HWND holder = ::GetDlgItem(box.Handle(), CDlgMsgBox::kIconHolder);
            iconPixels = NonWhitePixels(box.Handle(), ChildRect(box.Handle(), holder));
        });
        EXPECT_EQ(c.result, ShowDialogMsgBox(L"有新版本，是否下载？", L"Penwell", nullptr, c.flags, false));
        spy.Stop();
        ASSERT_EQ(1u, spy.Seen().size());
        const MsgBoxSpy::Box& b = spy.Seen()[0];
        EXPECT_EQ(L"Penwell", b.caption);
        EXPECT_TRUE(MsgBoxSpy::HasText(b, L"有新版本，是否下载？"));
        // Sorted copies are compared because the order in which the buttons are found doesn't
        // matter here.
        std::vector<int> buttons = b.buttons, expected = c.buttons;
        std::sort(buttons.begin(), buttons.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, buttons);
        if (c.icon)
            EXPECT_GT(iconPixels, 100);
        else
            EXPECT_EQ(0, iconPixels);
    }
}

TEST_F(MsgBoxTest, LayoutPutsTheBodyBesideTheIconAndTheButtonsAtTheBottomRight) {
    // The expectations sit inside the callback; without this flag the test would pass if no box
    // had been inspected.
    bool inspected = false;
    MsgBoxSpy spy(IDNO, [&](CDlgMsgBox& box) {
        inspected = true;
        HWND wnd = box.Handle();
        RECT client;
        ::GetClientRect(wnd, &client);
        RECT holder = ChildRect(wnd, ::GetDlgItem(wnd, CDlgMsgBox::kIconHolder));
        RECT body = ChildRect(wnd, box.Body());
        // The body keeps 11 pixels from the icon holder and from the right and bottom edges.
        EXPECT_EQ(holder.right + 11, body.left);
        EXPECT_EQ(client.right, body.right + 11);
        EXPECT_EQ(client.bottom, body.bottom + 11);
        EXPECT_EQ(L"是否删除这篇日记？", BodyText(box.Body()));
        RECT no = ChildRect(wnd, ::GetDlgItem(wnd, IDNO));
        RECT skip = ChildRect(wnd, ::GetDlgItem(wnd, CDlgMsgBox::kSkip));
        RECT yes = ChildRect(wnd, ::GetDlgItem(wnd, IDYES));
        // Read from the right edge, the order is No, Skip, Yes, with 20 between neighbours.
        EXPECT_EQ(client.right, no.right);
        EXPECT_EQ(no.left - 20, skip.right);
        EXPECT_EQ(skip.left - 20, yes.right);
        for (const RECT& r : {no, skip, yes}) EXPECT_EQ(client.bottom, r.bottom);
        // Dragged from any point.
        EXPECT_EQ(HTCAPTION, ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(body.left + 3, body.top + 3)));
    });
    EXPECT_EQ(kMsgBoxResultNo, ShowDialogMsgBox(L"是否删除这篇日记？", L"", nullptr, 0x28, false));
    EXPECT_TRUE(inspected);
}

TEST_F(MsgBoxTest, BodyWidthIsClampedAndLongLinesWrap) {
    struct Case {
        std::wstring text;
        int width;
        bool taller;
    } cases[] = {
        {L"好", 240, false},
        {std::wstring(80, L'长'), 360, true},
    };
    // Set by the first case and used by the second, so the one-character text has to come first.
    // That one gets the least width, 240; the 80 characters stop at 360 and must wrap, which makes
    // the body higher.
    int oneLine = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        int width = 0, height = 0;
        MsgBoxSpy spy(IDOK, [&](CDlgMsgBox& box) {
            RECT body = ChildRect(box.Handle(), box.Body());
            width = body.right - body.left;
            height = body.bottom - body.top;
        });
        ShowDialogMsgBox(c.text, L"", nullptr, 0x40, false);
        EXPECT_EQ(c.width, width);
        if (c.taller)
            EXPECT_GT(height, oneLine);
        else
            oneLine = height;
    }
}

TEST_F(MsgBoxTest, AHugeTextStaysWithinTheWorkArea) {
    std::wstring text;
    // 400 lines would be higher than a usual screen, so the box has to limit its height.
    for (int i = 0; i < 400; ++i) text += L"更新说明的一行。\r\n";
    RECT rect = {};
    MsgBoxSpy spy(IDOK, [&](CDlgMsgBox& box) { ::GetWindowRect(box.Handle(), &rect); });
    ShowDialogMsgBox(text, L"", nullptr, 0x40, false);
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(rect.bottom - rect.top, work.bottom - work.top);
    // Fails if the callback did not run, because rect would still be all zeros.
    EXPECT_GT(rect.bottom, rect.top);
}

TEST_F(MsgBoxTest, ANewerBoxForTheSameOwnerCancelsTheOlder) {
    raii::Window owner(::CreateWindowExW(WS_EX_LAYERED, L"Static", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr));
    int newer = 0;
    std::vector<HWND> registered;
    MsgBoxSpy spy(IDOK, [&](CDlgMsgBox& box) {
        // The callback also runs for the second box; without this return each box would open
        // another one.
        if (box.Text() != L"first") return;
        // Taken before the newer box opens, so exactly the first is registered.
        registered = CDlgMsgBox::BoxesOf(owner.get());
        // Runs a second modal loop inside the first. It returns before the outer call does, so
        // newer is set when the outer result is checked.
        newer = ShowDialogMsgBox(L"second", L"", owner.get(), 0x40, false);
    });
    spy.hold = 1;  // the first box is left open; the newer one must close it
    EXPECT_EQ(kMsgBoxResultCancel, ShowDialogMsgBox(L"first", L"", owner.get(), 0x40, false));
    EXPECT_EQ(kMsgBoxResultOk, newer);
    ASSERT_EQ(2u, spy.Seen().size());
    EXPECT_EQ(1u, registered.size());
    EXPECT_TRUE(CDlgMsgBox::BoxesOf(owner.get()).empty());  // each unregistered itself
}

TEST_F(MsgBoxTest, AnRtfFileIsTheBodyOnlyWhenMeasuredAsRtf) {
    TempDir dir;
    std::wstring path = dir.File(L"notes.rtf");
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(f);
    std::fputs("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Release notes\\par}", f);
    std::fclose(f);
    struct Case {
        // With true the file is loaded and its text shown; with false the path itself is the body.
        bool measure;
        std::wstring shown;
    } cases[] = {{true, L"Release notes"}, {false, path}};
    for (const Case& c : cases) {
        std::wstring body;
        MsgBoxSpy spy(IDOK, [&](CDlgMsgBox& box) { body = BodyText(box.Body()); });
        ShowDialogMsgBox(path, L"", nullptr, 0x40, c.measure);
        EXPECT_NE(std::wstring::npos, body.find(c.shown)) << body;
        // The header word would show up if the file had been loaded as plain text instead of RTF.
        if (c.measure) EXPECT_EQ(std::wstring::npos, body.find(L"rtf1"));
    }
}

TEST_F(MsgBoxTest, EnterNeverAnswersYes) {
    // Enter reaches the box either on its focused button or, when the focus is in
    // another program, on the box itself.
    for (bool onTheBox : {false, true}) {
        // No button is pressed by the spy: hold leaves this box open, and the posted Enter has to
        // answer it.
        MsgBoxSpy spy(0, [&](CDlgMsgBox& box) {
            HWND focus = ::GetFocus();
            EXPECT_NE(::GetDlgItem(box.Handle(), IDYES), focus);
            // GetFocus gives null when no window of this thread has the focus; the box itself then
            // gets the keys. They are posted so that they pass through the modal loop as typed
            // keys do.
            HWND target = (onTheBox || !focus) ? box.Handle() : focus;
            ::PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
            ::PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC0000001);
        });
        spy.hold = 1;
        int result = ShowDialogMsgBox(L"是否下载？", L"", nullptr, 0x24, false);
        EXPECT_EQ(kMsgBoxResultNo, result) << (onTheBox ? "on the box" : "on the focused button");
    }
}

TEST_F(MsgBoxTest, AnOwnerThatIsGoneCountsAsNone) {
    // Destroyed at once, so the handle is no longer valid when the box is asked to use it as
    // owner. The box must still open, without an owner and without leaving an entry under that
    // handle.
    HWND gone = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    MsgBoxSpy spy(IDOK);
    EXPECT_EQ(kMsgBoxResultOk, ShowDialogMsgBox(L"x", L"", gone, 0x40, false));
    ASSERT_EQ(1u, spy.Seen().size());
    EXPECT_EQ(nullptr, spy.Seen()[0].owner);
    EXPECT_TRUE(CDlgMsgBox::BoxesOf(gone).empty());
}

TEST_F(MsgBoxTest, ShowMsgBoxRunsTheInstalledBox) {
    // Has to come first: ShowMsgBox runs whatever box was installed, and the spy proves that it
    // was this one.
    InstallMsgBox();
    MsgBoxSpy spy(IDNO);
    EXPECT_EQ(kMsgBoxResultNo, ShowMsgBox(L"有新版本，是否下载？", L"Penwell", nullptr, 0x24));
    EXPECT_EQ(1u, spy.Seen().size());
}

}  // namespace
