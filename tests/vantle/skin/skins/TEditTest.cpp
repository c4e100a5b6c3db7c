// The edit skin on real edit controls in a skinned dialog: the hint, the caret and its timer, password
// masking, the selection, insets for image objects, the vertical centring, the whole text, and the
// want-Return mode against the dialog's default button.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AppTheme.h"
#include "ControlTestDialog.h"
#include "TEdit.h"
#include "WindowText.h"

using namespace controltest;

namespace {

// Hint ink: premultiplied black at no more than the hint's alpha (glyph edges may be lighter).
bool HintLike(uint32_t p) {
    return Alpha(p) > 0 && Alpha(p) <= (kEditHintColor >> 24) && (p & 0x00FFFFFF) == 0;
}

class EditSkin : public ControlTest {
protected:
    HWND Edit(const wchar_t* text, DWORD style = 0, RECT r = {10, 10, 190, 40}) {
        return Control(L"Edit", text, ES_AUTOHSCROLL | style, r, WS_EX_CLIENTEDGE, 100);
    }
    // Pixels of the client area that the test accepts.
    static int InClient(HWND w, const std::function<bool(uint32_t)>& test) {
        raii::SurfaceDc s = Render(w);
        return Count(s.get(), ClientInRender(w), test);
    }
};

TEST_F(EditSkin, HintInkShowsInAnEmptyEditAndVanishesWithText) {
    HWND w = Edit(L"");
    ASSERT_TRUE(w);
    EXPECT_EQ(InClient(w, HintLike), 0);
    TEditSetDefShowText(w, L"请输入密码");
    EXPECT_EQ(FindTEdit(w)->hintText, L"请输入密码");
    EXPECT_GT(InClient(w, HintLike), 20);
    // Only the hint: no caret without the focus, no ink.
    EXPECT_EQ(InClient(w, InkLike), 0);
    ::SendMessageW(w, WM_CHAR, L'a', 1);
    EXPECT_EQ(WholeWindowText(w), L"a");
    {
        raii::SurfaceDc s = Render(w);
        RECT beyond = ClientInRender(w);
        beyond.left += 20;  // right of the typed letter, where the hint's later characters lay
        EXPECT_EQ(Count(s.get(), beyond, HintLike), 0);
    }
    EXPECT_GT(InClient(w, InkLike), 3);
    // A null hint is an empty one.
    ::SetWindowTextW(w, L"");
    TEditSetDefShowText(w, nullptr);
    EXPECT_TRUE(FindTEdit(w)->hintText.empty());
    EXPECT_EQ(InClient(w, HintLike), 0);
}

TEST_F(EditSkin, TheFocusedCaretBlinksOnItsTimer) {
    HWND w = Edit(L"");
    TEdit* edit = FindTEdit(w);
    const uint32_t ink = painttest::Premultiply(GetAppTextColor());
    const RECT c = ClientInRender(w);
    auto caretPixels = [&] {
        raii::SurfaceDc s = Render(w);
        return Count(s.get(), RECT{c.left + 2, c.top, c.left + 5, c.bottom}, Is(ink));
    };
    EXPECT_EQ(DrawManager().Find(edit->borderId)->state, 16u);  // faint until focused
    ::SetFocus(w);
    ASSERT_EQ(::GetFocus(), w);
    EXPECT_EQ(edit->caretPhase, 1);
    EXPECT_GE(caretPixels(), (c.bottom - c.top) * 2 - 2);  // two pixels wide, the whole client height
    EXPECT_EQ(DrawManager().Find(edit->borderId)->state, 0u);
    // Each tick flips it; the timer runs only while the edit has the focus.
    ::SendMessageW(w, WM_TIMER, kEditCaretTimer, 0);
    EXPECT_EQ(edit->caretPhase, 2);
    EXPECT_EQ(caretPixels(), 0);
    ::SendMessageW(w, WM_TIMER, kEditCaretTimer, 0);
    EXPECT_GT(caretPixels(), 0);
    // Typing shows the caret after the text at once.
    ::SendMessageW(w, WM_CHAR, L'x', 1);
    EXPECT_EQ(edit->caretPhase, 1);
    ::SetFocus(nullptr);
    EXPECT_EQ(edit->caretPhase, 0);
    EXPECT_EQ(DrawManager().Find(edit->borderId)->state, 16u);
    EXPECT_FALSE(::KillTimer(w, kEditCaretTimer));
    ::SetFocus(w);
    EXPECT_TRUE(::KillTimer(w, kEditCaretTimer));
    // A tick that finds the focus gone stops the blinking.
    ::SetTimer(w, kEditCaretTimer, kEditCaretPeriod, nullptr);
    ::SetFocus(nullptr);
    edit->caretPhase = 3;
    ::SendMessageW(w, WM_TIMER, kEditCaretTimer, 0);
    EXPECT_EQ(edit->caretPhase, 0);
    EXPECT_FALSE(::KillTimer(w, kEditCaretTimer));
}

TEST_F(EditSkin, APasswordEditRendersLikeStars) {
    HWND secret = Edit(L"abc", ES_PASSWORD, {10, 10, 190, 40});
    HWND stars = Edit(L"***", 0, {10, 50, 190, 80});
    ASSERT_TRUE(secret && stars);
    ::SendMessageW(secret, EM_SETPASSWORDCHAR, L'*', 0);
    raii::SurfaceDc a = Render(secret), b = Render(stars);
    const RECT c = ClientInRender(secret);
    int differ = 0, ink = 0;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x) {
            differ += PixelAt(a.get(), x, y) != PixelAt(b.get(), x, y);
            ink += InkLike(PixelAt(a.get(), x, y));
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(ink, 5);
}

TEST_F(EditSkin, TheSelectionIsFilledWithWhiteGlyphsAndNoCaret) {
    HWND w = Edit(L"abcdef");
    ::SetFocus(w);
    ::SendMessageW(w, EM_SETSEL, 0, -1);
    FindTEdit(w)->caretPhase = 1;
    const uint32_t app = painttest::Premultiply(GetAppColor());
    raii::SurfaceDc s = Render(w);
    const RECT c = ClientInRender(w);
    EXPECT_GT(Count(s.get(), c, Is(app)), 100);
    EXPECT_GT(Count(s.get(), c, WhiteLike), 10);
    EXPECT_EQ(Count(s.get(), c, InkLike), 0);
    // The fill starts at the first character and ends after the last one.
    const LRESULT first = ::SendMessageW(w, EM_POSFROMCHAR, 0, 0);
    const int x0 = c.left + static_cast<short>(LOWORD(first));
    EXPECT_EQ(PixelAt(s.get(), x0, c.top), app);
    EXPECT_NE(PixelAt(s.get(), c.right - 2, c.top), app);
    // Part of the text: glyphs outside the selection keep the text colour.
    ::SendMessageW(w, EM_SETSEL, 2, 4);
    raii::SurfaceDc part = Render(w);
    EXPECT_GT(Count(part.get(), c, InkLike), 5);
    EXPECT_GT(Count(part.get(), c, WhiteLike), 5);
}

TEST_F(EditSkin, ImageObjectsMakeRoomOnBothSides) {
    HWND plain = Edit(L"", 0, {10, 10, 250, 42});
    HWND w = Edit(L"", 0, {10, 50, 250, 82});
    TCtrlImage(w, nullptr, 0, 16, 0, 0, 5, 0);
    TCtrlImage(w, nullptr, 0, 16, 0, 0, 5, 0);
    TCtrlImage(w, nullptr, 0, 20, 0, 0, 6, 0);
    TEdit* edit = FindTEdit(w);
    EXPECT_EQ(edit->imageIds.size(), 3u);
    EXPECT_EQ(edit->leftInset, 32);
    EXPECT_EQ(edit->rightInset, 20);
    const RECT a = ClientInRender(plain), b = ClientInRender(w);
    EXPECT_EQ(b.left - a.left, 32);
    EXPECT_EQ(a.right - b.right, 20);
    EXPECT_EQ(b.top, a.top);
    // The right image sits in the room made for it, centred on the client height.
    const RECT right = DrawManager().GetRect(edit->imageIds[2]);
    RECT client;
    ::GetClientRect(w, &client);
    EXPECT_GE(right.left, client.right);
    EXPECT_EQ(right.right, WindowRectInClient(w).right);
    // Images larger than the edit leave an empty client area, never an inverted one.
    HWND narrow = Edit(L"", 0, {10, 90, 50, 122});
    TCtrlImage(narrow, nullptr, 0, 30, 0, 0, 5, 0);
    TCtrlImage(narrow, nullptr, 0, 30, 0, 0, 6, 0);
    ::GetClientRect(narrow, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_GE(client.bottom, 0);
}

TEST_F(EditSkin, ASingleLineIsCentredByAPadThatIsNeverNegative) {
    struct Case {
        int height, leading, text, pad;
    };
    const Case cases[] = {{30, 0, 16, 7}, {31, 0, 16, 7}, {26, 2, 16, 4}, {16, 0, 16, 0}, {10, 0, 16, 0}, {0, 0, 16, 0}};
    for (const Case& c : cases) EXPECT_EQ(EditVerticalPad(c.height, c.leading, c.text), c.pad) << c.height;
    TEXTMETRICW tm = {};
    HWND tall = Edit(L"", 0, {10, 10, 190, 50});
    {
        raii::WindowDc dc(tall);
        ::GetTextMetricsW(dc.get(), &tm);
    }
    RECT client;
    ::GetClientRect(tall, &client);
    EXPECT_LE(std::abs(client.bottom - (tm.tmHeight + tm.tmExternalLeading)), 1);
    HWND flat = Edit(L"", 0, {10, 60, 190, 68});
    ::GetClientRect(flat, &client);
    EXPECT_GE(client.bottom, 0);
    EXPECT_LE(client.bottom, 8);
}

TEST_F(EditSkin, TheWholeTextIsDrawnNotOnlyItsStart) {
    std::wstring text(400, L'-');
    text += L"WXYZ";
    HWND w = Edit(text.c_str());
    ASSERT_EQ(WholeWindowText(w).size(), text.size());
    ::SendMessageW(w, EM_SETSEL, text.size(), text.size());
    ::SendMessageW(w, EM_SCROLLCARET, 0, 0);
    ASSERT_LT(static_cast<short>(LOWORD(::SendMessageW(w, EM_POSFROMCHAR, 10, 0))), 0);  // scrolled away
    raii::SurfaceDc s = Render(w);
    const RECT c = ClientInRender(w);
    // The letters at the end are visible, at the right of the client area.
    EXPECT_GT(Count(s.get(), RECT{(c.left + c.right) / 2, c.top, c.right, c.bottom}, InkLike), 20);
}

// A dialog with a want-Return edit and a default OK button, driven through the dialog manager.
struct ReturnDialog {
    static INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ReturnDialog*>(::GetWindowLongPtrW(dlg, DWLP_USER));
        if (msg == WM_INITDIALOG) {
            ::SetWindowLongPtrW(dlg, DWLP_USER, lParam);
            return TRUE;
        }
        if (!self) return FALSE;
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) ++self->okPressed;
        if (msg == TM_EDITRETURN) {
            ++self->returns;
            self->wParam = wParam;
            self->from = reinterpret_cast<HWND>(lParam);
        }
        return FALSE;
    }
    int okPressed = 0, returns = 0;
    WPARAM wParam = 0;
    HWND from = nullptr;
};

HWND MakeReturnDialog(HWND parent, ReturnDialog* state) {
    // DLGTEMPLATE items: an edit (id 100) and a default push button IDOK.
    alignas(4) static BYTE tpl[512];
    ZeroMemory(tpl, sizeof(tpl));
    BYTE* p = tpl;
    auto words = [&](std::initializer_list<WORD> ws) {
        for (WORD w : ws) {
            *reinterpret_cast<WORD*>(p) = w;
            p += 2;
        }
    };
    auto align = [&] { p = tpl + ((p - tpl + 3) & ~3); };
    auto* t = reinterpret_cast<DLGTEMPLATE*>(p);
    t->style = WS_CHILD | WS_VISIBLE;
    t->cdit = 2;
    t->cx = 200;
    t->cy = 80;
    p += sizeof(DLGTEMPLATE);
    words({0, 0, 0});  // menu, class, title
    align();
    auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls) {
        auto* it = reinterpret_cast<DLGITEMTEMPLATE*>(p);
        it->style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
        it->x = x;
        it->y = y;
        it->cx = cx;
        it->cy = cy;
        it->id = id;
        p += sizeof(DLGITEMTEMPLATE);
        words({0xFFFF, cls, 0, 0});  // class atom, empty title, no creation data
        align();
    };
    item(WS_BORDER | ES_AUTOHSCROLL, 5, 5, 100, 14, 100, 0x0081);
    item(BS_DEFPUSHBUTTON, 5, 30, 50, 14, IDOK, 0x0080);
    return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(tpl), parent,
                                        ReturnDialog::Proc, reinterpret_cast<LPARAM>(state));
}

// Types Return into the focused edit through the dialog manager.
void TypeReturn(HWND dlg, HWND edit) {
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    for (int round = 0; round < 5; ++round) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (::IsDialogMessageW(dlg, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

TEST_F(EditSkin, WantReturnReportsReturnToTheParentInsteadOfPressingOk) {
    for (bool wantReturn : {false, true}) {
        SCOPED_TRACE(wantReturn);
        ReturnDialog state;
        raii::Window dlg(MakeReturnDialog(dialog_.get(), &state));
        ASSERT_TRUE(dlg);
        HWND edit = ::GetDlgItem(dlg.get(), 100);
        ASSERT_TRUE(FindTEdit(edit));
        TEditEnableWantRet(edit, wantReturn);
        EXPECT_EQ(FindTEdit(edit)->wantReturn, wantReturn ? TRUE : FALSE);
        ::SetFocus(edit);
        ASSERT_EQ(::GetFocus(), edit);
        TypeReturn(dlg.get(), edit);
        EXPECT_EQ(state.okPressed, wantReturn ? 0 : 1);
        EXPECT_EQ(state.returns, wantReturn ? 1 : 0);
        if (wantReturn) {
            EXPECT_EQ(state.wParam, 13u);
            EXPECT_EQ(state.from, edit);
        }
    }
}

TEST_F(EditSkin, DialogCodesOfAWantReturnEdit) {
    HWND w = Edit(L"");
    const LRESULT native = ::SendMessageW(w, WM_GETDLGCODE, 0, 0);
    TEditEnableWantRet(w, TRUE);
    // A query without a message is answered without reading one.
    EXPECT_EQ(::SendMessageW(w, WM_GETDLGCODE, 0, 0), native);
    for (UINT m : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_CHAR)}) {
        MSG msg = {w, m, VK_TAB, 0};
        EXPECT_EQ(::SendMessageW(w, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&msg)), 0x84);
    }
    MSG up = {w, WM_KEYUP, VK_RETURN, 0};
    EXPECT_NE(::SendMessageW(w, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&up)), 0x84);
}

TEST_F(EditSkin, TheExportsActOnEditControlsOnly) {
    // An edit that was not skinned at creation is skinned by the export.
    HWND late = Unskinned(L"Edit", L"", 0, {10, 10, 190, 40}, WS_EX_CLIENTEDGE);
    ASSERT_TRUE(late);
    ASSERT_FALSE(FindSub(late, SUB_SKIN));
    TEditSetDefShowText(late, L"提示");
    ASSERT_TRUE(FindTEdit(late));
    EXPECT_EQ(FindTEdit(late)->hintText, L"提示");
    // A button is left alone: no skin, no hint.
    HWND button = Unskinned(L"Button", L"OK", BS_PUSHBUTTON, {10, 50, 190, 80});
    ASSERT_TRUE(button);
    TEditSetDefShowText(button, L"提示");
    TEditEnableWantRet(button, TRUE);
    EXPECT_FALSE(FindSub(button, SUB_SKIN));
    EXPECT_FALSE(FindTEdit(button));
    TEditSetDefShowText(nullptr, L"x");
    TEditEnableWantRet(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)), TRUE);
}

TEST_F(EditSkin, MouseAndKeysShowTheCaret) {
    HWND w = Edit(L"hello");
    TEdit* edit = FindTEdit(w);
    ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(::GetFocus(), w);
    EXPECT_EQ(edit->caretPhase, 1);
    EXPECT_FALSE(::KillTimer(w, kEditCaretTimer));  // held on while the button is down
    ::SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(::KillTimer(w, kEditCaretTimer));
    ::SendMessageW(w, EM_SETSEL, 0, 3);
    ::SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 5));
    EXPECT_EQ(edit->caretPhase, 0);
    for (UINT key : {VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_DELETE}) {
        edit->caretPhase = 2;
        ::SendMessageW(w, WM_KEYDOWN, key, 1);
        EXPECT_EQ(edit->caretPhase, 1) << key;
    }
    edit->caretPhase = 2;
    ::SendMessageW(w, WM_KEYDOWN, VK_SHIFT, 1);
    EXPECT_EQ(edit->caretPhase, 2);
    // A non-client press takes the focus.
    ::SetFocus(nullptr);
    ::SendMessageW(w, WM_NCLBUTTONDOWN, HTBORDER, 0);
    EXPECT_EQ(::GetFocus(), w);
}

}  // namespace
