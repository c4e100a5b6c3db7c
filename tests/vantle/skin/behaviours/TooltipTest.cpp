// Tooltips on real windows through messages and timers: one object per control, the delays, the
// pop-up's place, owner and activation, pressing and leaving, and the rendered pop-up with its text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AppTheme.h"
#include "CursorLock.h"
#include "BehaviourTestWindows.h"
#include "Raii.h"
#include "RichEdit.h"
#include "SurfaceFixture.h"
#include "TSub.h"
#include "TSubShadow.h"
#include "TSubTipS.h"
#include "VantleApi.h"
#include "WindowUtils.h"

namespace {

const DWORD kWhite = 0xFFFFFFFF;

using behaviourtest::Pump;
using behaviourtest::PumpUntil;

POINT Centre(HWND wnd) {
    const RECT r = WindowScreenRect(wnd);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A layered, composed top-level window holding tipped controls; the creation hook skins the library's
// windows (pop-ups and their editors), which this program's module creates.
class Tooltip : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cursor_.held());
        g_TipDelay = TSubTipS::kFirstDelay;  // as at load, also when several tests share a process
        g_TipControl = nullptr;
        BindRichEditSkin();
        ASSERT_TRUE(TSubApp(nullptr));
        root_.reset(behaviourtest::Make(nullptr, {100, 100, 500, 300}, 0xFFEEEEEE));
        ASSERT_TRUE(root_);
        TSubWndAddType(root_.get(), SUB_HDC);
        a_ = behaviourtest::Make(root_.get(), {20, 20, 120, 50}, 0xFF3366CC);
        b_ = behaviourtest::Make(root_.get(), {200, 20, 300, 50}, 0xFF33CC66);
        ::SetCursorPos(20, 20);  // away from every control
        Pump(50);
    }
    void TearDown() override {
        root_.reset();
        ExitSubclassing();
    }

    static HWND TipOf(HWND control) {
        TSubTipS* tips = FindTSubTipS(control);
        return tips ? tips->tipWindow.GetSafeHwnd() : nullptr;
    }
    static bool Shown(HWND control) {
        HWND tip = TipOf(control);
        return tip && ::IsWindowVisible(tip);
    }
    // The cursor comes to rest on the control.
    static void RestOn(HWND control) {
        const POINT c = Centre(control);
        ::SetCursorPos(c.x, c.y);
        ::SendMessageW(control, WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    }
    // The cursor goes to a free spot of the root and the control hears it leave.
    void Leave(HWND control) {
        const RECT r = WindowScreenRect(root_.get());
        ::SetCursorPos(r.left + 5, r.bottom - 5);
        ::SendMessageW(control, WM_MOUSELEAVE, 0, 0);
    }
    // Milliseconds from the rest until the tip shows; -1 when it did not within the time.
    static long ShowDelay(HWND control, DWORD within = 3000) {
        const ULONGLONG start = ::GetTickCount64();
        RestOn(control);
        if (!PumpUntil([control] { return Shown(control); }, within)) return -1;
        return static_cast<long>(::GetTickCount64() - start);
    }

    CursorLock cursor_;
    raii::Window root_;
    HWND a_ = nullptr, b_ = nullptr;
};

TEST_F(Tooltip, OneObjectPerControlWithTheLastText) {
    const size_t before = ChainSize(a_);
    TCtrlTipMsg(a_, L"第一");
    ASSERT_TRUE(FindTSubTipS(a_));
    EXPECT_EQ(before + 1, ChainSize(a_));
    TCtrlTipMsg(a_, L"第二个提示");
    EXPECT_EQ(before + 1, ChainSize(a_));
    EXPECT_EQ(L"第二个提示", FindTSubTipS(a_)->tipText);
    EXPECT_FALSE(TipOf(a_));  // nothing shows before the next hover
    TCtrlTipMsg(a_, nullptr);
    EXPECT_EQ(L"", FindTSubTipS(a_)->tipText);
    TCtrlTipMsg(nullptr, L"x");  // no window: nothing
    EXPECT_EQ(nullptr, FindTSubTipS(nullptr));
}

TEST_F(Tooltip, ShownAfterTheDelayNextToTheCursorWithoutActivation) {
    TCtrlTipMsg(a_, L"保存日记");
    ::SetForegroundWindow(root_.get());
    const POINT c = Centre(a_);
    const ULONGLONG start = ::GetTickCount64();
    RestOn(a_);
    Pump(300);
    EXPECT_FALSE(TipOf(a_)) << "the first tip waits " << TSubTipS::kFirstDelay << " ms";
    ASSERT_TRUE(PumpUntil([this] { return Shown(a_); }, 3000));
    EXPECT_GE(::GetTickCount64() - start, TSubTipS::kFirstDelay - 20);
    HWND tip = TipOf(a_);
    wchar_t name[32] = {};
    ::GetClassNameW(tip, name, 32);
    EXPECT_STREQ(L"TipWnd", name);
    const RECT r = WindowScreenRect(tip);
    EXPECT_EQ(c.x + 11, r.left);
    EXPECT_EQ(c.y + 11, r.top);
    EXPECT_EQ(root_.get(), ::GetWindow(tip, GW_OWNER));
    EXPECT_TRUE(::GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_TRUE(::GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_LAYERED);
    // Other test processes of a run may take the foreground meanwhile: the tip itself never does.
    EXPECT_NE(tip, ::GetForegroundWindow());
    EXPECT_NE(tip, ::GetActiveWindow());
    EXPECT_EQ(TSubTipS::kNextDelay, g_TipDelay);
    EXPECT_EQ(a_, g_TipControl);
    // Its shadow was built at radius 10 before it showed, and lies 10 pixels around it.
    TSubShadow* shadow = FindTSubShadow(tip);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(TSubTipS::kShadowRadius, shadow->builtRadius());
    ASSERT_TRUE(shadow->shadowWnd);
    EXPECT_TRUE(::IsWindowVisible(shadow->shadowWnd));
    RECT around = r;
    ::InflateRect(&around, 10, 10);
    const RECT s = WindowScreenRect(shadow->shadowWnd);
    EXPECT_TRUE(::EqualRect(&around, &s));
}

TEST_F(Tooltip, ShortDelayWithinTwoSecondsOfATipTheLongOneAfter) {
    TCtrlTipMsg(a_, L"上一页");
    TCtrlTipMsg(b_, L"下一页");
    ASSERT_GE(ShowDelay(a_), 0);
    Leave(a_);
    EXPECT_FALSE(TipOf(a_));
    EXPECT_EQ(TSubTipS::kNextDelay, g_TipDelay);  // the short delay is chosen for the next control
    const long quick = ShowDelay(b_);               // moved on to the next tipped control at once
    ASSERT_GE(quick, 0);
    EXPECT_LT(quick, static_cast<long>(TSubTipS::kFirstDelay) - 100);
    Leave(b_);
    // Off tipped controls for 2 seconds: the first delay again.
    ASSERT_TRUE(PumpUntil([] { return g_TipDelay == TSubTipS::kFirstDelay; }, 4000));
    const ULONGLONG start = ::GetTickCount64();
    RestOn(a_);
    Pump(300);
    EXPECT_FALSE(TipOf(a_));
    ASSERT_TRUE(PumpUntil([this] { return Shown(a_); }, 3000));
    EXPECT_GE(::GetTickCount64() - start, TSubTipS::kFirstDelay - 20);
}

TEST_F(Tooltip, ResetWaitsWhileTheCursorStaysOnTheControl) {
    TCtrlTipMsg(a_, L"提示");
    ASSERT_GE(ShowDelay(a_), 0);
    ::SendMessageW(a_, WM_MOUSELEAVE, 0, 0);  // the cursor still lies on the control
    Pump(2600);
    EXPECT_EQ(TSubTipS::kNextDelay, g_TipDelay);
    Leave(a_);
    EXPECT_TRUE(PumpUntil([] { return g_TipDelay == TSubTipS::kFirstDelay; }, 4000));
}

TEST_F(Tooltip, PressHidesTheTipUntilTheMouseLeaves) {
    TCtrlTipMsg(a_, L"删除");
    ASSERT_GE(ShowDelay(a_), 0);
    ::SendMessageW(a_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(a_, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(TipOf(a_));
    ::SendMessageW(a_, WM_MOUSEHOVER, 0, MAKELPARAM(6, 6));  // resting again after the press
    Pump(600);
    EXPECT_FALSE(TipOf(a_));
    Leave(a_);
    EXPECT_GE(ShowDelay(a_), 0);
}

TEST_F(Tooltip, EmptyTextShowsNothing) {
    TCtrlTipMsg(a_, L"");
    RestOn(a_);
    Pump(1000);
    EXPECT_FALSE(TipOf(a_));
    EXPECT_FALSE(FindTSubTipS(a_)->armed);
    EXPECT_EQ(TSubTipS::kFirstDelay, g_TipDelay);
}

TEST_F(Tooltip, NoTipWhenTheControlIsNoLongerUnderTheCursor) {
    TCtrlTipMsg(a_, L"提示");
    RestOn(a_);
    ::ShowWindow(a_, SW_HIDE);  // hidden while the delay runs
    Pump(1200);
    EXPECT_FALSE(TipOf(a_));
    ::ShowWindow(a_, SW_SHOW);
    RestOn(a_);
    const POINT away = Centre(b_);
    ::SetCursorPos(away.x, away.y);  // gone without a leave message reaching the control
    Pump(1200);
    EXPECT_FALSE(TipOf(a_));
    EXPECT_GE(ShowDelay(a_), 0);  // a later rest shows it
}

TEST_F(Tooltip, KeptInsideTheWorkArea) {
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ::MoveWindow(root_.get(), work.right - 150, work.bottom - 60, 150, 60, TRUE);
    ::MoveWindow(a_, 0, 0, 150, 60, TRUE);
    TCtrlTipMsg(a_, L"一个相当长的提示文字，在屏幕的右下角也要完整显示");
    ::SetCursorPos(work.right - 3, work.bottom - 3);
    ::SendMessageW(a_, WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(PumpUntil([this] { return Shown(a_); }, 3000));
    const RECT r = WindowScreenRect(TipOf(a_));
    EXPECT_GE(r.left, work.left);
    EXPECT_LE(r.right, work.right);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.bottom, work.bottom);
    POINT cursor = {work.right - 3, work.bottom - 3};
    EXPECT_FALSE(::PtInRect(&r, cursor)) << "never under the cursor";
}

// Pixels inside the rendered pop-up's frame that are not its white ground.
int CountInk(HDC dc, int w, int h) {
    int n = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) n += painttest::Pixel(dc, x, y) != kWhite ? 1 : 0;
    return n;
}

// Renders the shown tip of the control and checks its white ground, its frame and that every inked
// pixel of its text, drawn alone and unclipped, is inked in it too.
void ExpectWholeTextInAWhiteFrame(HWND tip, TRichEdit* editor) {
    const RECT r = WindowScreenRect(tip);
    const int w = r.right - r.left, h = r.bottom - r.top;
    Surface rendered(w, h);
    ASSERT_TRUE(TPaintHDC(tip, rendered.get(), RECT{}, 0));
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(CWndTipMsg::kFrameColour, painttest::Pixel(rendered.get(), 0, y)) << y;
        EXPECT_EQ(CWndTipMsg::kFrameColour, painttest::Pixel(rendered.get(), w - 1, y)) << y;
    }
    for (int x = 1; x < w - 1; ++x) {
        EXPECT_EQ(CWndTipMsg::kFrameColour, painttest::Pixel(rendered.get(), x, 0)) << x;
        EXPECT_EQ(CWndTipMsg::kFrameColour, painttest::Pixel(rendered.get(), x, h - 1)) << x;
    }
    EXPECT_EQ(kWhite, painttest::Pixel(rendered.get(), 3, h / 2));
    EXPECT_EQ(kWhite, painttest::Pixel(rendered.get(), w - 4, h / 2));
    const int wide = 2000, tall = 200;
    Surface alone(wide, tall);
    editor->document.Draw(&editor->view, alone.get(), RECT{0, 0, wide, tall}, 0, 0);
    int ink = 0;
    for (int y = 0; y < tall; ++y)
        for (int x = 0; x < wide; ++x) ink += painttest::Pixel(alone.get(), x, y) >> 24 ? 1 : 0;
    ASSERT_GT(ink, 20);
    EXPECT_EQ(ink, CountInk(rendered.get(), w, h));
}

int RowCount(const TRichEdit* editor) {
    int rows = 0;
    for (const TGlyphParagraph& p : editor->document.paragraphs) rows += static_cast<int>(p.rows.size());
    return rows;
}

TEST_F(Tooltip, RenderedTipIsWhiteFramedAndShowsTheWholeText) {
    const struct {
        const wchar_t* text;
        int lines;
    } cases[] = {{L"日记", 1}, {L"今天的日记\r\n写了两行字，第二行更长一些", 2}, {L"一行很长很长的中文提示文字也不会被截断", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines");
        TCtrlTipMsg(a_, c.text);
        ASSERT_GE(ShowDelay(a_), 0);
        HWND tip = TipOf(a_);
        TRichEdit* editor = TRichEdit::FromHandle(FindTSubTipS(a_)->tipWindow.editor());
        ASSERT_TRUE(editor);
        std::wstring shown = c.text;  // paragraphs come back separated by a single CR
        for (size_t at; (at = shown.find(L"\r\n")) != std::wstring::npos;) shown.erase(at + 1, 1);
        EXPECT_EQ(shown, editor->GetText(FALSE));
        EXPECT_EQ(c.lines, RowCount(editor)) << "nothing wraps";
        // As large as the text its editor shows, 17 pixels wider; here the pop-up's own font gives the same.
        const RECT r = WindowScreenRect(tip);
        EXPECT_EQ(editor->document.GetNaturalWidth() + CWndTipMsg::kSideMargin, r.right - r.left);
        EXPECT_EQ(editor->document.GetContentSize().cy, r.bottom - r.top);
        SIZE measured = {};
        TGetTextSizeDefault(&measured, tip, c.text);
        EXPECT_EQ(measured.cx + CWndTipMsg::kSideMargin, r.right - r.left);
        EXPECT_EQ(measured.cy, r.bottom - r.top);
        ExpectWholeTextInAWhiteFrame(tip, editor);
        Leave(a_);
    }
}

// A UI face other than the editor's: the pop-up's own font would measure the text narrower than the
// editor shows it.
TEST_F(Tooltip, SizedByTheEditorsFormatNotThePopUpsFont) {
    TSetAppUI_Font(L"文泉驿等宽正黑", FALSE);
    const wchar_t* text = L"Save the page, 保存";
    TCtrlTipMsg(a_, text);
    ASSERT_GE(ShowDelay(a_), 0);
    HWND tip = TipOf(a_);
    TRichEdit* editor = TRichEdit::FromHandle(FindTSubTipS(a_)->tipWindow.editor());
    ASSERT_TRUE(editor);
    SIZE popUpFont = {};
    TGetTextSizeDefault(&popUpFont, tip, text);
    const int natural = editor->document.GetNaturalWidth();
    ASSERT_NE(popUpFont.cx, natural) << "the faces must measure differently for this test";
    const RECT r = WindowScreenRect(tip);
    EXPECT_EQ(natural + CWndTipMsg::kSideMargin, r.right - r.left);
    EXPECT_EQ(1, RowCount(editor));
    ExpectWholeTextInAWhiteFrame(tip, editor);
    TSetAppUI_Font(L"宋体", FALSE);
}

}  // namespace
