// The editor window on real windows, rendered through the compositor into memory surfaces: typing and
// read-back, read-only, the key table, the caret timer, pictures, growth, scrolling, animation, links,
// cursors, files and the class table's row.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "AppTheme.h"
#include "EditorWindows.h"
#include "FileIo.h"
#include "FormatChar.h"
#include "GlyphImage.h"
#include "PictureFiles.h"
#include "ProgramDir.h"
#include "TDrawManager.h"
#include "TempDir.h"

using namespace editortest;

namespace {

// Opaque black as an ARGB value. The caret counts compare with it exactly, so softened text edges
// in shades of grey do not count, while fully black letter ink inside the bar does.
constexpr DWORD kBlack = 0xFF000000;

// Dispatches the WM_SETCURSOR the editor posted to itself, and no other message.
bool RunPostedSetCursor(HWND wnd) {
    // The filter names WM_SETCURSOR as both lowest and highest message, so timers and posted input
    // stay in the queue for later steps. A false result means the editor posted nothing, which is
    // why callers check it with EXPECT_TRUE.
    MSG m;
    if (!::PeekMessageW(&m, wnd, WM_SETCURSOR, WM_SETCURSOR, PM_REMOVE)) return false;
    ::DispatchMessageW(&m);
    return true;
}

// Three coordinate systems meet in these helpers. The document gives rectangles in its own space,
// subtracting the scroll positions turns them into client coordinates, and adding ClientOrigin
// turns those into positions in the rendered picture, which includes the border. Mouse messages
// need the second kind, pixel checks the third.
class RichEditTest : public EditorTest {
protected:
    // The caret's bar as the document draws it, clipped to the client area, in rendered-window coordinates.
    static RECT CaretBar(TRichEdit* e) {
        // The rectangle starts in document space. Its top is raised by the descent, then it is
        // scrolled and clipped. A caret scrolled fully out of view leaves an empty intersection,
        // so its area and its pixel count both become 0.
        RECT r = e->document.GetCaretRect(0), client, met = {};
        r.top -= e->document.format->descent;
        ::OffsetRect(&r, -e->horizontal.nPos, -e->vertical.nPos);
        ::GetClientRect(e->hwnd, &client);
        ::IntersectRect(&met, &r, &client);
        const POINT o = ClientOrigin(e);
        ::OffsetRect(&met, o.x, o.y);
        return met;
    }
    // Comparing this count with BarArea tells whether the caret is drawn: equal means the bar is
    // fully painted, far below means it is hidden. Each call renders the window afresh, so the
    // count reflects the editor's state at that moment.
    static int CaretPixels(TRichEdit* e) { return Render(e).Count(CaretBar(e), kBlack); }
    static int BarArea(TRichEdit* e) {
        RECT r = CaretBar(e);
        return (r.right - r.left) * (r.bottom - r.top);
    }
    // A picture glyph's rectangle in the editor's client coordinates.
    static RECT GlyphClientRect(TRichEdit* e, int para, int index) {
        RECT r = {};
        // GlyphRectAt fills the rectangle in document space. Without the scroll correction that
        // follows, a click aimed at the glyph would land elsewhere as soon as the editor is
        // scrolled.
        e->document.paragraphs[para].GlyphRectAt(index, 0, &r);
        ::OffsetRect(&r, -e->horizontal.nPos, -e->vertical.nPos);
        return r;
    }
    static TGlyphImage* PictureAt(TRichEdit* e, int para, int index) {
        // A text glyph gives null here through the dynamic_cast, so callers assert the result
        // before they read a size or a frame number from it.
        return dynamic_cast<TGlyphImage*>(e->document.paragraphs[para].GlyphAt(index));
    }
    static std::wstring Png(const TempDir& dir, int w, int h, DWORD argb = 0xFFFF0000) {
        // The name is built from the size alone, for example pic200x100.png. Two pictures of one
        // size but different colours in the same folder would therefore share a file, and the
        // later one would overwrite the earlier.
        std::wstring path = dir.File(L"pic" + std::to_wstring(w) + L"x" + std::to_wstring(h) + L".png");
        EXPECT_TRUE(WriteSolidPng(path, w, h, argb));
        return path;
    }
};

TEST_F(RichEditTest, TypedChineseAndLatinShowAsGlyphsAndReadBack) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    // The bar character in Type's text makes a new paragraph, which GetText returns as \r. The
    // five glyphs checked below are thus indexes 0 and 1 of paragraph 0 and 0 to 2 of paragraph 1.
    Type(e, L"中文|abc");
    EXPECT_EQ(std::wstring(L"中文\rabc"), e->GetText(FALSE));
    ASSERT_EQ(2u, e->document.paragraphs.size());
    ASSERT_TRUE(DocIsSound(e->document));

    Picture p = Render(e);
    const POINT o = ClientOrigin(e);
    // The paragraph mark is left out of this list, since it has no ink of its own to look for.
    struct Glyph {
        int para, index;
    } glyphs[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}};
    for (const Glyph& g : glyphs) {
        SCOPED_TRACE(testing::Message() << g.para << "," << g.index);
        RECT r = GlyphClientRect(e, g.para, g.index);
        ::OffsetRect(&r, o.x, o.y);
        EXPECT_GT(p.Inked(r), 5);
        EXPECT_GT(p.CountDark(r), 5) << "black text ink";
    }
    // Below the text and right of it the editor is transparent.
    const RECT below = {o.x, o.y + 60, o.x + 200, o.y + 150};
    EXPECT_EQ(0, p.Inked(below));
    // The border in the application colour, once.
    EXPECT_EQ(GetAppColor(), p.At(0, 0));
    EXPECT_EQ(GetAppColor(), p.At(p.width() - 1, p.height() / 2));
}

TEST_F(RichEditTest, ReadOnlyIgnoresTypingButMovesTheCaret) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    e->InsertText(L"abc");
    e->readOnly = 1;
    // The size of the undo history is kept as well as the text, because an edit that was recorded
    // and then cancelled out would leave the text equal but the history longer.
    const int commands = static_cast<int>(e->document.history.commands.size());
    Type(e, L"xy|");
    ::SendMessageW(e->hwnd, WM_CHAR, 8, 1);
    Key(e, VK_DELETE);
    Key(e, VK_F5);
    // Select all, bold, paste, cut, undo and redo are all sent with Ctrl held. The checks below
    // cover them together: the text and history for the edits, a style of 0 for Ctrl+B, and no
    // selection for Ctrl+A.
    for (UINT vk : {'A', 'B', 'V', 'X', 'Z', 'Y'}) Key(e, vk, true);
    EXPECT_EQ(std::wstring(L"abc"), e->GetText(FALSE));
    EXPECT_EQ(commands, static_cast<int>(e->document.history.commands.size()));
    EXPECT_EQ(0, e->document.format->style);
    EXPECT_FALSE(e->document.HasSelection());

    // The caret still stands behind "abc" after all the refused keys, which gives the moves below
    // a known start: 3 to 2 with Left, 0 with Home, 3 with End.
    EXPECT_EQ(3, e->document.caret.index);
    Key(e, VK_LEFT);
    EXPECT_EQ(2, e->document.caret.index);
    Key(e, VK_HOME);
    EXPECT_EQ(0, e->document.caret.index);
    Key(e, VK_END);
    EXPECT_EQ(3, e->document.caret.index);
    // The mouse still places the caret.
    RECT first = GlyphClientRect(e, 0, 0);
    // One pixel inside the left edge of the first glyph is nearest to the position before it, so
    // the caret goes to index 0.
    Click(e, first.left + 1, first.top + 3);
    EXPECT_EQ(0, e->document.caret.index);
    EXPECT_EQ(std::wstring(L"abc"), e->GetText(FALSE));
}

// One key: what the document looks like before and after.
struct Snapshot {
    std::wstring text;
    int caretPara, caretIndex, anchorPara, anchorIndex, style;
    // Both ends of the selection take part in the comparison. A key that only moved the anchor or
    // switched a style counts as a change, even with the same text.
    bool operator==(const Snapshot& o) const {
        return text == o.text && caretPara == o.caretPara && caretIndex == o.caretIndex &&
               anchorPara == o.anchorPara && anchorIndex == o.anchorIndex && style == o.style;
    }
};

Snapshot Take(TRichEdit* e) {
    const TDoc& d = e->document;
    // The values are copied out of the live document, so a snapshot taken before a key stays as it
    // was while the key changes the document.
    return Snapshot{e->GetText(FALSE), d.caret.para, d.caret.index, d.anchor.para, d.anchor.index, d.format->style};
}

// The cases run in order on one editor, and each starts from the state the one before it left.
// Adding, removing or moving a row changes what the later rows see; Ctrl+Y, for example, needs the
// Ctrl+Z before it, which needs the Delete before that.
TEST_F(RichEditTest, KeyTable) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    SentMessages sent(e->hwnd, {WM_COPY, WM_CUT, WM_PASTE});
    struct Case {
        const char* name;
        UINT vk;
        bool ctrl;
        std::function<void(const Snapshot& before, const Snapshot& after)> check;
    };
    auto same = [](const Snapshot& b, const Snapshot& a) { EXPECT_TRUE(b == a) << "changed"; };
    // The exclusive or expects a toggle: the first Ctrl+B sets the bold bit, the second clears it
    // again. The bit is captured by value because the inner function is called long after this one
    // has returned.
    auto style = [](int bit) {
        return [bit](const Snapshot& b, const Snapshot& a) {
            EXPECT_EQ(b.style ^ bit, a.style);
            EXPECT_EQ(b.text, a.text);
        };
    };
    auto caretAt = [](int index) {
        return [index](const Snapshot&, const Snapshot& a) {
            EXPECT_EQ(index, a.caretIndex);
            EXPECT_EQ(a.caretIndex, a.anchorIndex) << "the selection collapses";
        };
    };
    const Case cases[] = {
        {"Ctrl+A selects all", 'A', true,
         [](const Snapshot&, const Snapshot& a) {
             // With "ab" and "cde" as the two paragraphs, selecting everything puts the anchor at
             // (0, 0) and the caret at the end, (1, 3). The Left key in the next row then steps
             // from 3 to 2 and brings the anchor along.
             EXPECT_EQ(1, a.caretPara);
             EXPECT_EQ(3, a.caretIndex);
             EXPECT_EQ(0, a.anchorPara);
             EXPECT_EQ(0, a.anchorIndex);
         }},
        {"Left collapses onto the caret", VK_LEFT, false, caretAt(2)},
        {"Ctrl+B", 'B', true, style(kStyleBold)},
        {"Ctrl+B again", 'B', true, style(kStyleBold)},
        {"Ctrl+I", 'I', true, style(kStyleItalic)},
        {"Ctrl+U", 'U', true, style(kStyleUnderline)},
        {"Ctrl+K", 'K', true, style(kStyleStrikeout)},
        {"Ctrl+T is no shortcut", 'T', true, same},
        {"Ctrl+Numpad2 is no shortcut", VK_NUMPAD2, true, same},
        {"Ctrl+F6 is no shortcut", VK_F6, true, same},
        {"F1 does nothing", VK_F1, false, same},
        {"Home", VK_HOME, false, caretAt(0)},
        {"Right", VK_RIGHT, false, caretAt(1)},
        {"End", VK_END, false, caretAt(3)},
        {"Up", VK_UP, false,
         [](const Snapshot&, const Snapshot& a) {
             EXPECT_EQ(0, a.caretPara);
             EXPECT_EQ(a.caretIndex, a.anchorIndex);
         }},
        {"Down", VK_DOWN, false, [](const Snapshot&, const Snapshot& a) { EXPECT_EQ(1, a.caretPara); }},
        {"Home then Delete", VK_HOME, false, caretAt(0)},
        {"Delete", VK_DELETE, false,
         [](const Snapshot& b, const Snapshot& a) {
             // Home has placed the caret before "cde", so Delete removes the c: the start "ab\rcd"
             // becomes "ab\rd", with the e following in both. Undo and redo below go back and
             // forth between these two texts.
             EXPECT_EQ(std::wstring(L"ab\rcd"), b.text.substr(0, 5));
             EXPECT_EQ(std::wstring(L"ab\rd"), a.text.substr(0, 4));
         }},
        {"Ctrl+Z", 'Z', true, [](const Snapshot&, const Snapshot& a) { EXPECT_EQ(std::wstring(L"ab\rcd"), a.text.substr(0, 5)); }},
        {"Ctrl+Y", 'Y', true, [](const Snapshot&, const Snapshot& a) { EXPECT_EQ(std::wstring(L"ab\rd"), a.text.substr(0, 4)); }},
        {"Ctrl+C", 'C', true, same},
        {"Ctrl+X", 'X', true, same},
        {"Ctrl+V", 'V', true, same},
    };
    // Ctrl+V pastes what the session's clipboard holds (this test holds its lock): nothing.
    ASSERT_TRUE(::OpenClipboard(Host()));
    // An empty clipboard makes the Ctrl+V row predictable. With text left there by anything else,
    // the paste would change the document and the row's check for no change would fail.
    ASSERT_TRUE(::EmptyClipboard());
    ::CloseClipboard();
    Type(e, L"ab|cde");
    // Left and Right together bring the caret back to the end of "cde", the position (1, 3) from
    // which the table starts.
    Key(e, VK_LEFT);
    Key(e, VK_RIGHT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Take(e);
        Key(e, c.vk, c.ctrl);
        const Snapshot after = Take(e);
        c.check(before, after);
        ASSERT_TRUE(DocIsSound(e->document));
    }
    // The three clipboard shortcuts reach the editor as window messages, one for each key press,
    // and do so even though nothing is selected at that point. The table rows only showed that the
    // document stayed the same.
    EXPECT_EQ(1, sent.Count(WM_COPY));
    EXPECT_EQ(1, sent.Count(WM_CUT));
    EXPECT_EQ(1, sent.Count(WM_PASTE));

    // Characters typed with Ctrl held, and Esc, insert nothing.
    const Snapshot before = Take(e);
    // Ctrl is let go before the Esc character is sent, so that each of the two is refused for its
    // own reason and not because Ctrl happens to be down. One comparison at the end covers both.
    HoldCtrl(true);
    ::SendMessageW(e->hwnd, WM_CHAR, 'q', 1);
    HoldCtrl(false);
    ::SendMessageW(e->hwnd, WM_CHAR, 27, 1);
    EXPECT_TRUE(before == Take(e));
}

// Shift with a caret key moves the caret and keeps the anchor, so the selection grows or shrinks from it;
// Ctrl+Shift+Home and Ctrl+Shift+End reach the document's ends; a caret key without Shift collapses it.
TEST_F(RichEditTest, ShiftWithCaretKeysExtendsTheSelectionFromTheAnchor) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    auto hold = [](int vk, bool held) {
        // SetKeyboardState replaces the whole table of 256 keys for this thread, so the current
        // table is read first and only two entries change. The high bit 0x80 means held. Both the
        // general key and its left-hand key are set, so a query for either agrees. Only VK_SHIFT
        // and VK_CONTROL fit here, as anything else is paired with the left Ctrl key.
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[vk] = held ? 0x80 : 0;
        keys[vk == VK_SHIFT ? VK_LSHIFT : VK_LCONTROL] = held ? 0x80 : 0;
        ::SetKeyboardState(keys);
    };
    struct Case {
        const char* name;
        UINT vk;
        bool shift, ctrl;
        // A caretIndex of -1 leaves the column unchecked. Up and Down pick the column by
        // horizontal position, so it depends on the glyph widths of the font.
        int caretPara, caretIndex, anchorPara, anchorIndex;
    };
    // The rows build on each other from caret and anchor at (1, 1). Shift+Right moves the caret to
    // 2 and 3, Shift+Home to 0, and Shift+Left crosses the paragraph mark to (0, 2), the end of
    // "ab". The anchor stays at (1, 1) throughout, until the plain Left moves the caret from 3 to
    // 2 and takes the anchor with it.
    const Case cases[] = {
        {"Shift+Right", VK_RIGHT, true, false, 1, 2, 1, 1},
        {"Shift+Right again", VK_RIGHT, true, false, 1, 3, 1, 1},
        {"Shift+Home", VK_HOME, true, false, 1, 0, 1, 1},
        {"Shift+Left over the paragraph mark", VK_LEFT, true, false, 0, 2, 1, 1},
        {"Shift+Down", VK_DOWN, true, false, 1, -1, 1, 1},
        {"Shift+End", VK_END, true, false, 1, 3, 1, 1},
        {"Shift+Left", VK_LEFT, true, false, 1, 2, 1, 1},
        {"Shift+Up", VK_UP, true, false, 0, -1, 1, 1},
        {"Ctrl+Shift+Home", VK_HOME, true, true, 0, 0, 1, 1},
        {"Ctrl+Shift+End", VK_END, true, true, 1, 3, 1, 1},
        {"Left collapses", VK_LEFT, false, false, 1, 2, 1, 2},
        {"Ctrl+Home", VK_HOME, false, true, 0, 0, 0, 0},
        {"Ctrl+End", VK_END, false, true, 1, 3, 1, 3},
    };
    Type(e, L"ab|cde");
    // A start between c and d leaves room on both sides, so the selection can grow to the right,
    // shrink, and then grow to the left past its anchor.
    e->document.caret = e->document.anchor = TDocPos{1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hold(VK_SHIFT, c.shift);
        hold(VK_CONTROL, c.ctrl);
        ::SendMessageW(e->hwnd, WM_KEYDOWN, c.vk, 1);
        // SendMessageW returns only after the editor has handled the key, so the keys can be
        // released here. Doing it before the checks matters, because a failing assertion leaves
        // the test at once and would otherwise leave them held for the next one.
        hold(VK_SHIFT, false);
        hold(VK_CONTROL, false);
        const TDoc& d = e->document;
        EXPECT_EQ(c.caretPara, d.caret.para);
        if (c.caretIndex >= 0) {
            EXPECT_EQ(c.caretIndex, d.caret.index);
        }
        EXPECT_EQ(c.anchorPara, d.anchor.para);
        EXPECT_EQ(c.anchorIndex, d.anchor.index);
        ASSERT_TRUE(DocIsSound(e->document));
    }
}

TEST_F(RichEditTest, F5InsertsTheTimeStampAlsoWithCtrlHeld) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    auto stamp = [] {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        wchar_t text[40];
        // The hour has no leading zero while the minute has two digits, so five past nine starts
        // as 9:05. The expected text is built independently of the editor with the same local
        // clock.
        swprintf(text, 40, L"%d:%02d %04d-%02d-%02d", st.wHour, st.wMinute, st.wYear, st.wMonth, st.wDay);
        return std::wstring(text);
    };
    for (bool ctrl : {false, true}) {
        // Clearing the text first leaves the stamp as the whole content, so it can be compared for
        // equality on both passes.
        e->document.SelectAll();
        e->document.DeleteForward();
        // The clock is read before and after the key, because the minute may change in between. If
        // it is 9:59 before and 10:00 after, the editor may rightly have written either.
        const std::wstring early = stamp();
        Key(e, VK_F5, ctrl);
        const std::wstring late = stamp();
        const std::wstring text = e->GetText(FALSE);
        EXPECT_TRUE(text == early || text == late) << "ctrl " << ctrl;
        EXPECT_NE(std::wstring::npos, text.find(L':'));
    }
}

TEST_F(RichEditTest, CaretAlternatesOnTimerTicksRepaintsOnlyItselfAndVanishesWithASelection) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    Type(e, L"ab");
    // The phase field says what the next tick will draw, not what is on show now: it is 0 while
    // the caret is visible, and the tick that finds 0 hides it.
    ASSERT_EQ(0, e->caretPhase);
    const int full = BarArea(e);
    // A bar clipped to nothing would have an area of 0, and the comparisons below would then say
    // nothing about the caret.
    ASSERT_GT(full, 10);
    EXPECT_EQ(full, CaretPixels(e)) << "shown right after typing";

    // Recording starts after the typing, so its repaints are not counted. The single TM_INVALIDATE
    // and TM_PAINT expected below belong to the one tick sent next.
    SentMessages sent(e->hwnd, {TM_INVALIDATE, TM_PAINT});
    ::SendMessageW(e->hwnd, WM_TIMER, TRichEdit::kCaretTimer, 0);
    // A bar of 30 pixels, for example, counts as hidden with fewer than 10 black ones left.
    const int hidden = full / 3;  // the last letter's ink may reach into the caret's column
    EXPECT_LT(CaretPixels(e), hidden) << "phase 0 hides it";
    // Only the caret's own strip was marked dirty, in client coordinates; then the window was presented.
    ASSERT_EQ(1, sent.Count(TM_INVALIDATE));
    const RECT dirty = sent.seen[0].rect;
    RECT bar = e->document.GetCaretRect(0);
    EXPECT_EQ(bar.left, dirty.left);
    EXPECT_EQ(bar.right, dirty.right);
    // On the first row the top less the descent can fall above the client area. With a top of 0
    // and a descent of 3 it would be -3, so the expected value is held at 0.
    EXPECT_LE(dirty.top, std::max<LONG>(0, bar.top - e->document.format->descent));
    EXPECT_GE(dirty.bottom, bar.bottom);
    // The strip must stay under two lines in height. Together with the exact left and right edges
    // this rules out a tick that repaints the whole window.
    EXPECT_LT(dirty.bottom - dirty.top, 2 * e->document.format->lineHeight);
    EXPECT_EQ(1, sent.Count(TM_PAINT));

    ::SendMessageW(e->hwnd, WM_TIMER, TRichEdit::kCaretTimer, 0);
    // The ticks are sent by hand, so the test does not depend on the blink time. They alternate
    // strictly: hidden, shown, hidden, shown.
    EXPECT_EQ(full, CaretPixels(e));
    ::SendMessageW(e->hwnd, WM_TIMER, TRichEdit::kCaretTimer, 0);
    EXPECT_LT(CaretPixels(e), hidden);
    ::SendMessageW(e->hwnd, WM_TIMER, TRichEdit::kCaretTimer, 0);
    EXPECT_EQ(full, CaretPixels(e));

    // A selection: no caret, and the next tick stops the timer.
    Key(e, 'A', true);
    // The caret goes as soon as the selection exists, without waiting for a tick. It was showing
    // just before Ctrl+A, so this is a real change.
    EXPECT_LT(CaretPixels(e), hidden);
    ::SendMessageW(e->hwnd, WM_TIMER, TRichEdit::kCaretTimer, 0);
    EXPECT_LT(CaretPixels(e), hidden);
    // KillTimer returns FALSE when the window has no timer with this id, which makes it a way to
    // ask whether one is running. It also removes a timer it finds, so it belongs at the end of
    // the steps that need the timer.
    EXPECT_FALSE(::KillTimer(e->hwnd, TRichEdit::kCaretTimer)) << "the tick stopped the timer";
}

TEST_F(RichEditTest, CaretRepaintFollowsTheScrollPosition) {
    TRichEdit* e = Editor(RECT{10, 10, 210, 80});
    ASSERT_TRUE(e);
    // Twelve short paragraphs are far more than a window 70 pixels high can show, so typing them
    // scrolls the document and gives a vertical position above 0 to test with.
    for (int i = 0; i < 12; ++i) Type(e, L"line|");
    ASSERT_TRUE(TWnd::Shown(e->vertical));
    ASSERT_GT(e->vertical.nPos, 0) << "the caret was scrolled into view";
    SentMessages sent(e->hwnd, {TM_INVALIDATE});
    ::SendMessageW(e->hwnd, WM_TIMER, TRichEdit::kCaretTimer, 0);
    ASSERT_EQ(1, sent.Count(TM_INVALIDATE));
    // The bar shifted by the scroll position lies inside the dirty strip, which lies inside the client area.
    RECT bar = e->document.GetCaretRect(0), client, inside;
    ::OffsetRect(&bar, 0, -e->vertical.nPos);
    ::GetClientRect(e->hwnd, &client);
    const RECT dirty = sent.seen[0].rect;
    ASSERT_TRUE(::IntersectRect(&inside, &bar, &client));
    // The part of the bar inside the client area is cut again with the dirty strip. If the result
    // still equals the bar, nothing was cut off, so the bar lies wholly inside both. A strip
    // computed without the scroll position would miss it.
    EXPECT_TRUE(::IntersectRect(&inside, &inside, &dirty) && ::EqualRect(&inside, &bar)) << dirty.top << " " << bar.top;
    EXPECT_EQ(2, dirty.right - dirty.left);
    EXPECT_LE(dirty.bottom, client.bottom);
    EXPECT_GE(dirty.top, 0);
}

TEST_F(RichEditTest, DisabledEditorStopsItsCaretTimer) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    ::SetFocus(e->hwnd);
    // The caret timer goes with the focus, so the test first makes sure that the editor has it.
    // Without that, finding no timer after disabling would prove nothing.
    ASSERT_EQ(e->hwnd, ::GetFocus());
    Type(e, L"a");
    ::EnableWindow(e->hwnd, FALSE);
    EXPECT_EQ(0, e->document.caretSwitch);
    EXPECT_FALSE(::KillTimer(e->hwnd, TRichEdit::kCaretTimer)) << "no timer left";
    // Nothing started it again while disabled.
    e->InsertText(L"b");
    // Both an insertion and an undo are tried, as edits are what would show the caret anew.
    // Neither may start the timer while the window is disabled.
    e->Undo();
    EXPECT_FALSE(::KillTimer(e->hwnd, TRichEdit::kCaretTimer));
    ::EnableWindow(e->hwnd, TRUE);
    ::SetFocus(e->hwnd);
    EXPECT_TRUE(::KillTimer(e->hwnd, TRichEdit::kCaretTimer)) << "the focus brings it back";
}

TEST_F(RichEditTest, ThePictureIsFittedAndAClickShowsTheFrame) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    TempDir dir;
    Type(e, L"图");
    ASSERT_TRUE(e->InsertImage(Png(dir, 200, 100)));
    // The character typed first is glyph 0, so the picture is glyph 1. Its 200 by 100 pixels are
    // scaled by 0.32 to fit a box of 64, which gives 64 by 32.
    TGlyphImage* pic = PictureAt(e, 0, 1);
    ASSERT_TRUE(pic);
    EXPECT_EQ(64, pic->width);
    EXPECT_EQ(32, pic->height);
    EXPECT_FALSE(e->FrameShown());

    // This rectangle serves three purposes: its middle is the click target, the frame window must
    // cover it exactly, and the pixel checks below are counted from its corner.
    const RECT r = GlyphClientRect(e, 0, 1);
    Click(e, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(e->FrameShown());
    EXPECT_EQ(e->hwnd, ::GetFocus());
    EXPECT_EQ(1, e->document.caret.index) << "the caret before the picture";
    EXPECT_EQ(2, e->document.anchor.index) << "exactly the picture selected";
    RECT f;
    ::GetWindowRect(e->frame.Handle(), &f);
    TScreenToClient(e->hwnd, &f);
    EXPECT_TRUE(::EqualRect(&f, &r)) << f.left << "," << f.top << "," << f.right << "," << f.bottom;

    // The outline and the handles in the application colour; the picture itself without a highlight.
    Picture p = Render(e);
    const POINT o = ClientOrigin(e);
    // Takes a point counted from the picture's top left corner and reads it from the rendered
    // window, adding the client origin and the picture's place.
    auto at = [&](int x, int y) { return p.At(o.x + r.left + x, o.y + r.top + y); };
    const DWORD app = GetAppColor();
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The handles are hollow squares seven pixels wide. At the top left corner (6, 3) and (3, 6)
    // lie on the square's edge while (3, 3) is its inside, where the picture's red must still
    // show. With a width of 64 the upper middle handle has its sides at 29 and 35. The point (0, h
    // / 2 + 5) is the plain outline between two handles.
    struct Spot {
        int x, y;
        bool outline;
    } spots[] = {
        {0, 0, true},          {w - 1, 0, true},          {0, h - 1, true},      {w - 1, h - 1, true},
        {6, 3, true},          {3, 6, true},              {w - 7, 3, true},      {w / 2 - 3, 3, true},
        {w / 2 + 3, 3, true},  {w / 2, 6, true},          {3, h / 2 - 3, true},  {w - 7, h / 2, true},
        {w / 2, h - 7, true},  {0, h / 2 + 5, true},  {3, 3, false},             {w / 2, h / 2, false}, {w / 2, 3, false},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        if (s.outline)
            EXPECT_EQ(app, at(s.x, s.y));
        else
            EXPECT_EQ(0xFFFF0000u, at(s.x, s.y)) << "the picture shows through";
    }

    // Without the focus the outline is not drawn, the frame stays.
    ::SetFocus(nullptr);
    EXPECT_TRUE(e->FrameShown());
    // This is the outline point at (0, 21), just below the left middle handle, that had the
    // application colour while the editor had the focus. The frame window itself is still there,
    // so only its drawing depends on the focus.
    EXPECT_NE(app, Render(e).At(o.x + r.left, o.y + r.top + h / 2 + 5));
    ::SetFocus(e->hwnd);

    // A second click on the picture while the frame shows places the caret instead.
    ::SendMessageW(e->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 2, (r.top + r.bottom) / 2));
    ::SendMessageW(e->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 2, (r.top + r.bottom) / 2));
    EXPECT_FALSE(e->FrameShown());
    EXPECT_FALSE(e->document.HasSelection());
    EXPECT_EQ(2, e->document.caret.index) << "nearest position: after the picture";
}

TEST_F(RichEditTest, FirstSizeFillsTheBoxAndAFileThatIsNoPictureInsertsNothing) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    TempDir dir;
    struct Case {
        // The longer side becomes 64 and the other follows in proportion, also upwards: 16 by 16
        // grows to 64 by 64, and 10 by 40 to 16 by 64. For 3 by 900 the width would be about 0.2,
        // so it is held at 1.
        int w, h, ew, eh;
    } cases[] = {{200, 100, 64, 32}, {100, 200, 32, 64}, {16, 16, 64, 64}, {10, 40, 16, 64}, {3, 900, 1, 64}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_TRUE(e->InsertImage(Png(dir, c.w, c.h)));
        // The counter gives each new picture's glyph index. After the loop it equals the number of
        // pictures, and the failure cases below use it as the length the paragraph must keep.
        TGlyphImage* pic = PictureAt(e, 0, index++);
        ASSERT_TRUE(pic);
        EXPECT_EQ(c.ew, pic->width);
        EXPECT_EQ(c.eh, pic->height);
    }
    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension.
    const std::wstring text = dir.File(L"words.png");
    ASSERT_TRUE(WriteWholeFile(text, "not a picture", 13));
    const size_t commands = e->document.history.commands.size();
    for (const std::wstring& path : {text, dir.File(L"missing.png"), std::wstring()}) {
        EXPECT_FALSE(e->InsertImage(path));
        EXPECT_EQ(index, e->document.paragraphs[0].Length());
        // An unchanged command count shows that a refused picture leaves no empty undo step
        // behind.
        EXPECT_EQ(commands, e->document.history.commands.size());
    }
}

TEST_F(RichEditTest, UndoWithNothingToUndoStillRemovesTheHiddenFrame) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    TempDir dir;
    ASSERT_TRUE(e->InsertImage(Png(dir, 200, 100)));
    // The floor puts the insertion out of reach of undo. Ctrl+Z and Ctrl+Y then have nothing to
    // do, which is the situation where a skipped repaint would leave the hidden frame's outline on
    // the screen.
    e->KeepUndoFloor();
    const RECT r = GlyphClientRect(e, 0, 0);
    Click(e, r.left + 10, r.top + 10);
    ASSERT_TRUE(e->FrameShown());
    const POINT o = ClientOrigin(e);
    ASSERT_EQ(GetAppColor(), Render(e).At(o.x + r.left, o.y + r.top + 12));
    for (UINT vk : {'Z', 'Y'}) {
        // Ctrl+Z in the first pass has hidden the frame, so a new click must bring it back before
        // Ctrl+Y can be tested in the same way.
        if (vk == 'Y') Click(e, r.left + 10, r.top + 10);
        ASSERT_TRUE(e->FrameShown());
        SentMessages sent(e->hwnd, {TM_INVALIDATE});
        Key(e, vk, true);
        EXPECT_FALSE(e->FrameShown());
        EXPECT_EQ(1u, e->document.paragraphs[0].rows[0].glyphs.size()) << "nothing undone";
        bool whole = false;
        // An empty rectangle in TM_INVALIDATE stands for the whole window. At least one such
        // message must arrive, whatever partial ones come with it.
        for (const auto& s : sent.seen) whole |= ::IsRectEmpty(&s.rect) != 0;
        EXPECT_TRUE(whole) << "the window was repainted";
    }
}

TEST_F(RichEditTest, DraggingTheMouseSelectsAndACaretKeyCollapses) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    Type(e, L"abcdef");
    // Glyph 1 is b and glyph 4 is e. Pressing just inside the left edge of b and letting go just
    // inside that of e gives the positions 1 and 4, which enclose "bcd".
    const RECT a = GlyphClientRect(e, 0, 1), d = GlyphClientRect(e, 0, 4);
    ::SendMessageW(e->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.left + 1, a.top + 5));
    ::SendMessageW(e->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(d.left + 1, d.top + 5));
    ::SendMessageW(e->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(d.left + 1, d.top + 5));
    // With the mouse the caret end stays where the button went down and the anchor end follows the
    // pointer. The Shift keys do the opposite, so code that reads caret and anchor must accept
    // them in either order.
    EXPECT_EQ(1, e->document.caret.index);
    EXPECT_EQ(4, e->document.anchor.index);
    EXPECT_EQ(std::wstring(L"bcd"), e->GetText(TRUE));
    // The selection fill is drawn over the text.
    Picture p = Render(e);
    const POINT o = ClientOrigin(e);
    RECT selected = {o.x + a.left, o.y + a.top, o.x + d.left, o.y + d.bottom};
    // The fill is the application colour with an alpha of 0x58. The rendered surface holds colours
    // multiplied by their alpha, so the expected value is converted in the same way before it is
    // compared.
    const DWORD fill = Premultiplied(0x58000000 | (GetAppColor() & 0xFFFFFF));
    EXPECT_GT(p.CountNear(selected, fill), 10);
    // The strip starts two pixels into the e, behind the end of the selection, so a fill that
    // reaches too far would be found here.
    RECT after = {o.x + d.left + 2, o.y + a.top, o.x + d.right + 20, o.y + d.bottom};
    EXPECT_EQ(0, p.CountNear(after, fill));
    Key(e, VK_RIGHT);
    EXPECT_FALSE(e->document.HasSelection());
}

TEST_F(RichEditTest, AutoExtendGrowsToTheParentsEdgesThenTheScrollBarAppears) {
    // The start size of 100 by 40 is smaller than the text to come. Growth is checked in stages:
    // first wider, then up to the parent's right edge, then down to its bottom, and only then
    // scrolling.
    TRichEdit* e = Editor(RECT{10, 10, 110, 50});
    ASSERT_TRUE(e);
    e->EnableAutoExtend(TRUE);
    RECT host, w;
    ::GetWindowRect(Host(), &host);
    Type(e, L"abcdefgh");
    ::GetWindowRect(e->hwnd, &w);
    const int narrow = w.right - w.left;
    EXPECT_LT(w.right, host.right);
    Type(e, L"ijklmnop");
    ::GetWindowRect(e->hwnd, &w);
    EXPECT_GT(w.right - w.left, narrow) << "wider with a longer line";
    for (int i = 0; i < 8; ++i) Type(e, L"abcdefghijklmnopqrstuvwxyz");
    ::GetWindowRect(e->hwnd, &w);
    EXPECT_EQ(host.right, w.right) << "stops at the parent's right edge";
    // The width has reached its limit but the window can still grow downwards, so the wrapped rows
    // need no scroll bar yet.
    EXPECT_FALSE(TWnd::Shown(e->vertical));
    // The loop ends as soon as the bar shows. The limit of 20 rounds makes a failure end in the
    // checks below and not in an endless loop.
    for (int i = 0; i < 20 && !TWnd::Shown(e->vertical); ++i) Type(e, L"0123456789|");
    ::GetWindowRect(e->hwnd, &w);
    EXPECT_EQ(host.bottom, w.bottom) << "stops at the parent's bottom edge";
    EXPECT_EQ(host.right, w.right);
    EXPECT_TRUE(TWnd::Shown(e->vertical)) << "then the own scroll bar appears";
    EXPECT_GT(e->vertical.nPos, 0) << "and the caret stays in view";
    ASSERT_TRUE(DocIsSound(e->document));
}

TEST_F(RichEditTest, AnimatedGifScrolledIntoViewKeepsChangingFrames) {
    TRichEdit* e = Editor(RECT{10, 10, 250, 110});
    ASSERT_TRUE(e);
    TempDir dir;
    const std::wstring gif = dir.File(L"anim.gif");
    const std::string bytes = BuildGif(8, 8, {0, 1, 2}, {4, 4, 4});  // 40 ms a frame
    ASSERT_TRUE(WriteWholeFile(gif, bytes.data(), bytes.size()));
    // Ten lines above the picture push it below the visible part of a window 100 pixels high, so
    // it has to be scrolled into view first.
    for (int i = 0; i < 10; ++i) Type(e, L"line|");
    ASSERT_TRUE(e->InsertImage(gif));
    const int para = static_cast<int>(e->document.paragraphs.size()) - 1;
    TGlyphImage* pic = PictureAt(e, para, 0);
    ASSERT_TRUE(pic && pic->frameCount == 3);
    // Scroll to the end, where the picture is.
    e->SetScrollBarPos(1, e->vertical.nMax - static_cast<int>(e->vertical.nPage));
    ::SendMessageW(e->hwnd, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(e->hwnd));
    ASSERT_GT(e->vertical.nPos, 0);
    const RECT inView = GlyphClientRect(e, para, 0);
    RECT client;
    ::GetClientRect(e->hwnd, &client);
    RECT met;
    // Only the visible part of the picture is kept, because the editor's timer repaints are
    // expected to name exactly this area in client coordinates.
    ASSERT_TRUE(::IntersectRect(&met, &inView, &client));

    // Only messages run now: every frame change comes from the editor's own timer repaints.
    ::KillTimer(e->hwnd, TRichEdit::kCaretTimer);
    SentMessages sent(e->hwnd, {TM_INVALIDATE});
    std::set<int> frames;
    // Waits until all three frame numbers were seen and three repaints were asked for, or 3000 ms
    // have passed. At 40 ms a frame a full round takes about 120 ms, so the limit matters only on
    // failure.
    PumpUntil([&] {
        frames.insert(pic->currentFrame);
        return frames.size() == 3 && sent.Count(TM_INVALIDATE) >= 3;
    }, 3000);
    EXPECT_EQ(3u, frames.size());
    ASSERT_GE(sent.Count(TM_INVALIDATE), 1);
    const RECT dirty = sent.seen.back().rect;
    EXPECT_TRUE(::EqualRect(&dirty, &met)) << "the picture's place in the client area: " << dirty.top << " vs "
                                           << met.top;

    // Scrolled out of sight it waits.
    e->SetScrollBarPos(1, 0);
    ::SendMessageW(e->hwnd, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(e->hwnd));
    // The first pause lets a timer that was already running fire once more and settle. Only then
    // is the record cleared and the frame noted. The second pause of 300 ms would cover about
    // seven frames if the animation went on.
    Pump(200);
    sent.seen.clear();
    const int frame = pic->currentFrame;
    Pump(300);
    EXPECT_EQ(frame, pic->currentFrame);
    EXPECT_EQ(0, sent.Count(TM_INVALIDATE));
}

// A Ctrl+click on each of the given link characters: what reached the shell (one entry per click, empty
// when nothing did).
struct LinkClick {
    int para;
    int index;  // a character of the link
    UINT keys;
    // Ctrl can be seen in two places: the flag in the mouse message, given by keys, and the
    // thread's key state, set by this field. The cases combine them to show that the flag alone is
    // enough.
    bool ctrlState;
    const wchar_t* expected;  // null: the shell is not called
};

void CheckLinkClicks(TRichEdit* e, const std::vector<LinkClick>& cases) {
    for (const LinkClick& c : cases) {
        SCOPED_TRACE(testing::Message() << c.para << "," << c.index);
        // The record of calls is shared by all cases, so it is emptied before each click.
        // Otherwise the address opened by an earlier case would be counted again.
        ShellCalls::Calls().clear();
        RECT r = {};
        // The rectangle is used as client coordinates without a scroll correction, so the editor
        // passed in must not be scrolled. Both callers use a window wide and high enough for their
        // two lines.
        e->document.paragraphs[c.para].GlyphRectAt(c.index, 0, &r);
        HoldCtrl(c.ctrlState);
        ::SendMessageW(e->hwnd, WM_LBUTTONDOWN, MK_LBUTTON | c.keys, MAKELPARAM(r.left + 1, r.top + 4));
        ::SendMessageW(e->hwnd, WM_LBUTTONUP, c.keys, MAKELPARAM(r.left + 1, r.top + 4));
        HoldCtrl(false);
        if (!c.expected) {
            EXPECT_TRUE(ShellCalls::Calls().empty());
            continue;
        }
        ASSERT_EQ(1u, ShellCalls::Calls().size()) << "called once";
        EXPECT_EQ(std::wstring(c.expected), ShellCalls::Calls()[0]);
    }
}

TEST_F(RichEditTest, CtrlClickOpensTheLinkThroughTheShellSeam) {
    TRichEdit* e = Editor(RECT{10, 10, 460, 210});
    ASSERT_TRUE(e);
    ShellCalls shell;
    e->InsertText(L"see www.example.com/diary now\r\nand https://example.org/q?a=1 too");
    ASSERT_FALSE(e->document.paragraphs[0].links.empty());
    ASSERT_FALSE(e->document.paragraphs[1].links.empty());
    CheckLinkClicks(e, {
        {0, 6, MK_CONTROL, true, L"open http://www.example.com/diary"},  // "www." goes as http
        {1, 8, MK_CONTROL, true, L"open https://example.org/q?a=1"},
        {0, 6, MK_CONTROL, false, L"open http://www.example.com/diary"},  // Ctrl in the message's keys
        {0, 6, 0, false, nullptr},                                         // no Ctrl: the caret only
        {0, 1, MK_CONTROL, true, nullptr},                                 // not on a link
    });
}

// The address goes to the shell with the letters as typed.
TEST_F(RichEditTest, CtrlClickOpensTheLinkWithItsLetterCase) {
    TRichEdit* e = Editor(RECT{10, 10, 460, 210});
    ASSERT_TRUE(e);
    ShellCalls shell;
    e->InsertText(L"see www.Example.com/Diary now\r\nand https://Example.org/Q?a=B too");
    CheckLinkClicks(e, {
        {0, 6, MK_CONTROL, true, L"open http://www.Example.com/Diary"},
        {1, 8, MK_CONTROL, true, L"open https://Example.org/Q?a=B"},
    });
}

TEST(ShellAddressOfLinkTest, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const wchar_t* link;
        const wchar_t* address;
    } cases[] = {
        {L"http://a.cn/X", L"http://a.cn/X"},   {L"HTTPS://a.cn", L"HTTPS://a.cn"},
        {L"www.Ab.cn", L"http://www.Ab.cn"},    {L"mailto:me@a.cn", L"mailto:me@a.cn"},
        {L"http://", L""},                      {L"www.", L""},
        {L"file:///C:/x.exe", L""},             {L"javascript:alert(1)", L""},
        {L"C:\\Windows\\notepad.exe", L""},     {L"", L""},
        {L"ftp://a.cn", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.address), ShellAddressOfLink(c.link)) << c.link;
}

TEST_F(RichEditTest, CursorFollowsCtrlOverLinksAndTheHitCode) {
    TRichEdit* e = Editor(RECT{10, 10, 460, 210});
    ASSERT_TRUE(e);
    e->InsertText(L"go www.example.com now");
    const RECT link = GlyphClientRect(e, 0, 5), plain = GlyphClientRect(e, 0, 0);
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), beam = ::LoadCursorW(nullptr, IDC_IBEAM);
    // The field holds the number of a system cursor: 32513 is the I-beam and 32649, expected
    // further down, is the hand.
    EXPECT_EQ(32513, e->cursor);

    HoldCtrl(true);
    ::SendMessageW(e->hwnd, WM_MOUSEHOVER, MK_CONTROL, MAKELPARAM(plain.left + 1, plain.top + 3));
    EXPECT_EQ(32513, e->cursor) << "Ctrl over plain text changes nothing";
    ::SendMessageW(e->hwnd, WM_MOUSEHOVER, MK_CONTROL, MAKELPARAM(link.left + 1, link.top + 3));
    EXPECT_EQ(32649, e->cursor);
    // The field changes at once, but the pointer on the screen changes only when the posted
    // WM_SETCURSOR is handled. Both steps are checked, since a changed number without the message
    // would leave the old pointer showing.
    EXPECT_TRUE(RunPostedSetCursor(e->hwnd));
    EXPECT_EQ(hand, ::GetCursor());
    HoldCtrl(false);
    ::SendMessageW(e->hwnd, WM_KEYUP, VK_CONTROL, 0xC0000001);
    EXPECT_EQ(32513, e->cursor) << "releasing Ctrl brings the I-beam back";
    EXPECT_TRUE(RunPostedSetCursor(e->hwnd));
    EXPECT_EQ(beam, ::GetCursor());

    struct Case {
        UINT hit;
        LRESULT result;
        HCURSOR shown;
    } cases[] = {{HTCLIENT, 1, beam}, {HTCAPTION, 1, ::LoadCursorW(nullptr, IDC_SIZEALL)}};
    // The cursor is cleared before each case. Otherwise the I-beam from the step before would
    // satisfy the first case even if the message did nothing.
    for (const Case& c : cases) {
        ::SetCursor(nullptr);
        EXPECT_EQ(c.result, ::SendMessageW(e->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(e->hwnd),
                                           MAKELPARAM(c.hit, WM_MOUSEMOVE)));
        EXPECT_EQ(c.shown, ::GetCursor()) << c.hit;
    }
}

TEST_F(RichEditTest, DialogCodeMinimumTrackSizeAndTheFrameSkinsRegistry) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    // A dialog passes the message it is about to handle in lParam when it asks for the dialog
    // code, and this stands for such a key press. The answer claims characters and Tab for the
    // editor.
    MSG asked = {e->hwnd, WM_CHAR, 'a', 0};
    EXPECT_EQ(DLGC_WANTCHARS | DLGC_WANTTAB, ::SendMessageW(e->hwnd, WM_GETDLGCODE, 'a', reinterpret_cast<LPARAM>(&asked)));
    MINMAXINFO info = {};
    ::SendMessageW(e->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(96, info.ptMinTrackSize.x);
    EXPECT_EQ(36, info.ptMinTrackSize.y);

    EXPECT_EQ(static_cast<TWnd*>(e), FindTWnd(e->hwnd));
    EXPECT_EQ(static_cast<TSub*>(e), LastAttachedSub(e->hwnd));
    EXPECT_TRUE(DrawManager().List(e->hwnd).empty()) << "no border object: the editor draws its own frame";
    EXPECT_EQ(e->hwnd, e->view.owner);
    EXPECT_EQ(e->hwnd, ::GetParent(e->frame.Handle()));
    EXPECT_FALSE(e->FrameShown());
    EXPECT_EQ(nullptr, TRichEdit::FromHandle(Host()));
    EXPECT_EQ(nullptr, TRichEdit::FromHandle(nullptr));

    // The own scroll bars answer the system's scroll functions through the frame skin.
    for (int i = 0; i < 20; ++i) Type(e, L"row|");
    EXPECT_TRUE(TWnd::Shown(e->vertical));
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    EXPECT_TRUE(e->GetScrollBar(1, &si));
    // The scroll range has to follow the height of the document, so the value asked for through
    // the bar is compared with the content size.
    EXPECT_EQ(e->document.GetContentSize().cy, si.nMax);

    // The handle is copied first, because after DestroyWindow the test no longer reads it from the
    // editor object. Both lookups must then find nothing under the old handle.
    HWND gone = e->hwnd;
    ::DestroyWindow(gone);
    EXPECT_EQ(nullptr, TRichEdit::FromHandle(gone));
    EXPECT_EQ(nullptr, FindTWnd(gone));
}

TEST_F(RichEditTest, BorderIsHiddenWhileDisabledOnlyWhenAsked) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    struct Case {
        BOOL hide, enabled;
        // The four rows cover each combination of the two switches. Only a set hide flag together
        // with a disabled window takes the border away.
        bool border;
    } cases[] = {{0, TRUE, true}, {0, FALSE, true}, {1, TRUE, true}, {1, FALSE, false}};
    for (const Case& c : cases) {
        e->hideBorderWhenInactive = c.hide;
        ::EnableWindow(e->hwnd, c.enabled);
        Picture p = Render(e);
        // The point (0, 5) lies on the left edge. A value of 0 there means fully transparent, so
        // the border is missing and not just drawn in another colour.
        EXPECT_EQ(c.border ? GetAppColor() : 0u, p.At(0, 5)) << c.hide << " " << c.enabled;
    }
    // Without WS_BORDER there is no frame at all.
    TRichEdit* plain = Editor(RECT{320, 10, 420, 60}, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(0u, Render(plain).At(0, 5));
}

TEST_F(RichEditTest, SavedTextLoadsBackAndAFailedReplaceKeepsTheText) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    TempDir dir;
    e->InsertText(L"甲乙\r\nabc");
    const std::wstring file = dir.File(L"box.rtf");
    EXPECT_TRUE(e->SaveRtf(file));
    // The folder in this path was never made, so the file cannot be created and saving has to
    // report false.
    EXPECT_FALSE(e->SaveRtf(dir.File(L"no folder\\box.rtf")));

    TRichEdit* other = Editor(RECT{10, 220, 310, 340});
    ASSERT_TRUE(other);
    other->InsertText(L"old");
    // LoadRtf returns 0 for success, unlike SaveRtf, which returns true. TRUE replaces the present
    // text, FALSE inserts at the caret.
    EXPECT_EQ(0, other->LoadRtf(file, TRUE));
    EXPECT_EQ(std::wstring(L"甲乙\rabc"), other->GetText(FALSE));
    // One undo step takes the whole load back.
    other->Undo();
    EXPECT_EQ(std::wstring(), other->GetText(FALSE));
    // Replacing took two steps in the history: the old text was removed, then the file's text was
    // put in. The first undo leaves the editor empty, and the second brings "old" back.
    other->Undo();
    EXPECT_EQ(std::wstring(L"old"), other->GetText(FALSE));

    const std::wstring broken = dir.File(L"broken.rtf");
    // The ten bytes open three more groups and close none, so the reader fails after a valid
    // start. This tests that the old text survives a failure found only while reading.
    ASSERT_TRUE(WriteWholeFile(broken, "{\\rtf1 {{{", 10));
    for (const std::wstring& bad : {broken, dir.File(L"missing.rtf")}) {
        EXPECT_NE(0, other->LoadRtf(bad, TRUE));
        EXPECT_EQ(std::wstring(L"old"), other->GetText(FALSE)) << "nothing lost";
        ASSERT_TRUE(DocIsSound(other->document));
    }
    // Appending at the caret.
    EXPECT_EQ(0, other->LoadRtf(file, FALSE));
    EXPECT_EQ(std::wstring(L"old甲乙\rabc"), other->GetText(FALSE));
}

TEST_F(RichEditTest, KeepUndoFloorAfterLoadingLeavesOnlyNewEditsUndoable) {
    TRichEdit* e = Editor();
    ASSERT_TRUE(e);
    // The second pass sets the floor with no text loaded, to show that it also holds for an empty
    // document. In both passes the x typed afterwards can be undone, and a further Ctrl+Z stops at
    // the floor.
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty history" : "after loading");
        e->document.SelectAll();
        e->document.DeleteForward();
        if (!empty) e->InsertText(L"loaded");
        e->KeepUndoFloor();
        const std::wstring before = e->GetText(FALSE);
        Key(e, 'Z', true);
        EXPECT_EQ(before, e->GetText(FALSE));
        Type(e, L"x");
        Key(e, 'Z', true);
        EXPECT_EQ(before, e->GetText(FALSE));
        Key(e, 'Z', true);
        EXPECT_EQ(before, e->GetText(FALSE));
    }
}

TEST_F(RichEditTest, WrapSwitchAndScrollingPlaceTheFrameOverThePicture) {
    TRichEdit* e = Editor(RECT{10, 10, 250, 100});
    ASSERT_TRUE(e);
    TempDir dir;
    for (int i = 0; i < 6; ++i) Type(e, L"line|");
    ASSERT_TRUE(e->InsertImage(Png(dir, 100, 100)));
    const int para = static_cast<int>(e->document.paragraphs.size()) - 1;
    e->SetScrollBarPos(1, e->vertical.nMax - static_cast<int>(e->vertical.nPage));
    ::SendMessageW(e->hwnd, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(e->hwnd));
    RECT r = GlyphClientRect(e, para, 0);
    // The click goes near the picture's bottom edge, which is in view after scrolling to the end.
    // Its top may still lie above the window.
    Click(e, r.left + 5, r.bottom - 5);
    ASSERT_TRUE(e->FrameShown());
    // A wheel turn toward the top moves the picture and its frame together.
    ::SendMessageW(e->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    Pump();
    // The rectangle is read again after the wheel turn because the scroll position is part of it.
    // The frame is a window of its own and has to be moved along, so the two could drift apart.
    r = GlyphClientRect(e, para, 0);
    RECT f;
    ::GetWindowRect(e->frame.Handle(), &f);
    TScreenToClient(e->hwnd, &f);
    EXPECT_TRUE(::EqualRect(&f, &r)) << f.top << " vs " << r.top;
    // A caret key leaves no picture selected: the frame goes.
    Key(e, VK_LEFT);
    EXPECT_FALSE(e->FrameShown());

    // Switching wrap off and on lays out again and scrolls home.
    e->SetAutoChangeLine(FALSE);
    EXPECT_EQ(0, e->document.wordWrap);
    // The earlier scroll position belongs to the old row breaks and would point to other text
    // after the new layout, so the view returns to the top.
    EXPECT_EQ(0, e->vertical.nPos);
    e->SetAutoChangeLine(TRUE);
    EXPECT_EQ(1, e->document.wordWrap);
    ASSERT_TRUE(DocIsSound(e->document));
}

TEST(RichEditDllTest, TheClassRowOfTheLibraryAttachesAnEditor) {
    HMODULE dll = ::LoadLibraryW(ProgramDirFile(L"Vantle.dll").c_str());
    ASSERT_TRUE(dll);
    // The function is fetched by its number 2 and not by name, so that number is part of the
    // library's interface. The cast goes by way of a plain pointer because GetProcAddress returns
    // a function type with another signature.
    auto subWnd = reinterpret_cast<BOOL (*)(HWND)>(reinterpret_cast<void*>(::GetProcAddress(dll, MAKEINTRESOURCEA(2))));
    ASSERT_TRUE(subWnd);
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TRichEdit";
    ::RegisterClassExW(&wc);
    HWND wnd = ::CreateWindowExW(0, L"TRichEdit", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(wnd);
    MSG asked = {wnd, WM_CHAR, 'a', 0};
    // Before attaching, the window has only the default procedure and answers 0. The same question
    // after subWnd gives the editor's answer, which proves that the library took over the window.
    // It is destroyed before the library is freed, as its procedure lies in the library's code.
    EXPECT_EQ(0, ::SendMessageW(wnd, WM_GETDLGCODE, 'a', reinterpret_cast<LPARAM>(&asked)));
    EXPECT_TRUE(subWnd(wnd));
    EXPECT_EQ(DLGC_WANTCHARS | DLGC_WANTTAB, ::SendMessageW(wnd, WM_GETDLGCODE, 'a', reinterpret_cast<LPARAM>(&asked)));
    ::DestroyWindow(wnd);
    ::FreeLibrary(dll);
}

// A text-only RTF file of `paragraphs` paragraphs of Chinese and Latin, and `padding` bytes of an ignored
// group (a long file that shows little).
std::string LongRtf(int paragraphs, size_t padding = 0) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";
    // The \* mark tells a reader to skip a group it does not know. This makes the file large
    // without adding any text to the document.
    if (padding) rtf += "{\\*\\padding " + std::string(padding, 'x') + "}";
    rtf += "\\f0\\fs20 ";
    for (int i = 0; i < paragraphs; ++i) {
        // The mark goes between paragraphs and not after the last one, so the document gets
        // exactly the number asked for and no empty one at the end.
        if (i) rtf += "\\par ";
        // One to seven spaces, and a longer tail on every third paragraph, vary the widths so that
        // rows break at different places. A layout made at the wrong width then shows up in the
        // row lengths.
        rtf += "\\u26085?\\u35760? entry " + std::to_string(i) + std::string(i % 7 + 1, ' ') +
               "walked along the river in the morning, \\u20170?\\u22825? coffee";
        if (i % 3 == 0) rtf += " and a longer tail that wraps onto a second row of the window";
    }
    return rtf + "}";
}

// The glyph count of every row, paragraph by paragraph.
std::vector<std::vector<int>> RowLengths(const TDoc& doc) {
    std::vector<std::vector<int>> out;
    for (const TGlyphParagraph& p : doc.paragraphs) {
        out.emplace_back();
        // Two layouts of the same text are equal here only if every row breaks at the same glyph,
        // which is a finer check than comparing heights or row counts.
        for (const TGlyphRow& r : p.rows) out.back().push_back(r.Length());
    }
    return out;
}

// A file long enough to fill any window shows the vertical bar before it loads, so that the document is laid
// out once; where the content fits after all, the bar goes again and the text takes the whole width.
TEST_F(RichEditTest, ALongFileIsLaidOutOnceAtTheWidthItKeeps) {
    struct Case {
        const char* name;
        int paragraphs;
        // The padding of 100 * 1024 bytes takes even a file of two paragraphs past the 64 KB
        // asserted below. Size alone then suggests a scroll bar, though the text does not need
        // one.
        size_t padding;
        bool bar;
    } cases[] = {
        {"a long text", 1500, 0, true},
        {"a long file of a short text", 2, 100 * 1024, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRichEdit* e = Editor(RECT{0, 0, 320, 200});
        ASSERT_TRUE(e);
        const std::wstring file = dir.File(L"long.rtf");
        const std::string rtf = LongRtf(c.paragraphs, c.padding);
        ASSERT_GT(rtf.size(), 64u * 1024);
        ASSERT_TRUE(WriteWholeFile(file, rtf.data(), rtf.size()));
        RECT before, client;
        ::GetClientRect(e->hwnd, &before);
        ASSERT_EQ(0, e->LoadRtf(file, FALSE));
        EXPECT_EQ(c.bar, TWnd::Shown(e->vertical));
        ::GetClientRect(e->hwnd, &client);
        if (c.bar)
            EXPECT_LT(client.right, before.right) << "the bar takes its room";
        else
            EXPECT_EQ(before.right, client.right);
        ASSERT_EQ(static_cast<size_t>(c.paragraphs), e->document.paragraphs.size());
        ASSERT_TRUE(DocIsSound(e->document));
        // The text area must end exactly at the client's right edge. A layout left over from the
        // width before the bar came or went would end short of it or beyond it.
        EXPECT_EQ(client.right, e->document.paragraphs[0].x + e->document.paragraphs[0].width);
        // The rows are the ones a fresh layout at that width makes.
        const auto loaded = RowLengths(e->document);
        // Going to a width 40 pixels larger and back makes the second call a real change of width,
        // so the rows are built anew and the loaded ones are not compared with themselves.
        e->document.LayoutToWidth(client.right + 40);
        e->document.LayoutToWidth(client.right);
        EXPECT_TRUE(loaded == RowLengths(e->document));
        if (c.bar) {
            EXPECT_EQ(e->document.GetContentSize().cy, e->vertical.nMax);
            // Caret and scrolling reach the end of the text.
            e->document.caret = e->document.anchor = TDocPos{c.paragraphs - 1, 0};
            Key(e, VK_END);
            EXPECT_EQ(c.paragraphs - 1, e->document.caret.para);
            // This is the furthest the view can scroll. With the caret in the last paragraph the
            // position may fall short of it by at most that paragraph's height.
            const int bottom = e->vertical.nMax - static_cast<int>(e->vertical.nPage);
            EXPECT_GE(e->vertical.nPos, bottom - e->document.paragraphs.back().height);
            EXPECT_LE(e->vertical.nPos, bottom);
        }
        ::DestroyWindow(e->hwnd);
    }
}

}  // namespace
