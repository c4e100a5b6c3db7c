// The button and static skins on real controls in a skinned dialog: the drawing objects of each kind,
// the states that every following drawing object takes through hover, press and release, and cursors.
#include <gtest/gtest.h>
#include <windows.h>

#include "AppTheme.h"
#include "ControlTestDialog.h"
#include "TButton.h"
#include "TEdit.h"
#include "TStatic.h"

using namespace controltest;

namespace {

// Puts skinned buttons, labels and edits into a real dialog, drives them with window messages and
// compares what the skin keeps and what it draws. Object turns a drawing id into its object and
// treats id 0 as no object, so a control without text yields null. A test creates a control, finds
// its skin by window handle and sends messages, which return only once they are handled. It then
// reads the state of the drawing objects or samples pixels of a fresh Render. Client positions
// need the offset from ClientInRender before they fit that picture.
TDraw* Object(int id) { return id ? DrawManager().Find(id) : nullptr; }

class ButtonSkin : public ControlTest {};

TEST_F(ButtonSkin, EachKindGetsItsGlyphAndTextObject) {
    enum Glyph { kNone, kCheck, kRadio };
    struct Case {
        const wchar_t* cls;
        DWORD style, exStyle;
        Glyph glyph;
        int textAnchor;  // 0: no text object
        int textX;
    };
    const Case cases[] = {
        {L"Button", BS_AUTOCHECKBOX, 0, kCheck, kAnchorClientCentre, 4},
        {L"Button", BS_CHECKBOX, 0, kCheck, kAnchorClientCentre, 4},
        {L"Button", BS_AUTOCHECKBOX | BS_LEFT, 0, kCheck, kAnchorClientLeftMiddle, 4},
        {L"Button", BS_AUTORADIOBUTTON, 0, kRadio, kAnchorClientCentre, 4},
        {L"Button", BS_RADIOBUTTON | BS_LEFT, 0, kRadio, kAnchorClientLeftMiddle, 4},
        {L"Button", BS_PUSHBUTTON, 0, kNone, kAnchorClientCentre, 4},
        {L"Button", BS_DEFPUSHBUTTON | BS_CENTER, 0, kNone, kAnchorClientCentre, 4},
        {L"Static", SS_LEFT, 0, kNone, kAnchorClientLeftMiddle, 3},
        {L"Edit", ES_READONLY, WS_EX_CLIENTEDGE, kNone, 0, 0},
    };
    int y = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style);
        HWND w = Control(c.cls, L"Text", c.style, {10, y, 150, y + 24}, c.exStyle);
        // Each control is 24 high, so a step of 28 leaves 4 pixels between neighbours; the ninth
        // one spans 229 to 253.
        y += 28;
        ASSERT_TRUE(w);
        TSub* skin = FindSub(w, SUB_SKIN);
        ASSERT_TRUE(skin);
        EXPECT_EQ(LastAttachedSub(w), skin);
        EXPECT_TRUE(FindSub(w, SUB_HDC));
        TDraw* text = Object(skin->textDrawId);
        if (c.textAnchor) {
            ASSERT_TRUE(text);
            EXPECT_EQ(text->kind, kDrawWndText);
            EXPECT_EQ(text->anchor, c.textAnchor);
            EXPECT_EQ(text->x, c.textX);
            EXPECT_EQ(text->color, GetAppTextColor());
        } else {
            EXPECT_EQ(text, nullptr);
        }
        // The first letter of the class name picks the checks: B for buttons, S for statics,
        // anything else is taken as an edit.
        if (c.cls[0] == L'B') {
            TButton* button = FindTButton(w);
            ASSERT_EQ(button, skin);
            // A push button has no glyph, so the list can be empty and must be tested before index
            // 0 is read.
            TDraw* glyph = button->drawIds.empty() ? nullptr : Object(button->drawIds[0]);
            // A cast of null gives null, so a kNone row passes all three checks only when there is
            // no object at all.
            EXPECT_EQ(glyph != nullptr, c.glyph != kNone);
            EXPECT_EQ(dynamic_cast<TDrawCheck*>(glyph) != nullptr, c.glyph == kCheck);
            EXPECT_EQ(dynamic_cast<TDrawRadio*>(glyph) != nullptr, c.glyph == kRadio);
            if (glyph) {
                const int size = c.glyph == kCheck ? 13 : 15;
                const RECT r = glyph->rect;
                EXPECT_EQ(r.left, 0);
                EXPECT_EQ(r.right - r.left, size);
                // The division drops the remainder: a check box of 13 starts at 5 + 2 = 7, a radio
                // button of 15 at 4 + 2 = 6.
                EXPECT_EQ(r.top, (24 - size) / 2 + 2);
                EXPECT_EQ(glyph->color, GetAppColor());
            }
        } else if (c.cls[0] == L'S') {
            // The row asks for SS_LEFT alone, so the bit has to be added on the way. Without it a
            // static control is transparent to hit tests and its parent gets the mouse messages.
            EXPECT_TRUE(::GetWindowLongW(w, GWL_STYLE) & SS_NOTIFY);
            EXPECT_TRUE(dynamic_cast<TStatic*>(skin));
        } else {
            TEdit* edit = FindTEdit(w);
            ASSERT_EQ(edit, skin);
            ASSERT_TRUE(Object(edit->borderId));
            EXPECT_EQ(Object(edit->borderId)->kind, kDrawBorder);
            EXPECT_EQ(Object(edit->borderId)->state, 17u);
        }
    }
}

// The states are bits: 4 checked, 2 pressed, 1 hovered. From checked, a move gives 4 + 1 = 5 and a
// press 4 + 2 = 6, so pressing replaces the hover bit instead of adding to it.
TEST_F(ButtonSkin, EveryFollowingObjectTakesTheHoverPressAndCheckStates) {
    struct Case {
        DWORD style;
        UINT afterRelease;  // the release toggles an automatic check box
    };
    const Case cases[] = {{BS_AUTOCHECKBOX, 0}, {BS_CHECKBOX, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND w = Control(L"Button", L"Check", c.style, {10, 10, 160, 40});
        ASSERT_TRUE(w);
        TButton* button = FindTButton(w);
        ASSERT_TRUE(button);
        // A drawing object that the program adds follows the button as well.
        TCtrlLinearGradienBk(w, 0xFF3366CC, 1, 101);
        ASSERT_EQ(button->drawIds.size(), 2u);
        // Reads the id list anew at each call, so the button's own object and the added gradient
        // must both hold the wanted state.
        auto states = [&](UINT want) {
            for (int id : button->drawIds) EXPECT_EQ(Object(id)->state, want) << "object " << id;
        };
        ::SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);
        states(4);
        const RECT glyph = Object(button->drawIds[1])->rect;
        // Renders again on each call, so the count shows the current state. The stored rectangle
        // is in client coordinates and is shifted to where the client area lies in the picture.
        auto glyphPixels = [&] {
            raii::SurfaceDc s = Render(w);
            RECT g = glyph;
            const RECT c0 = ClientInRender(w);
            ::OffsetRect(&g, c0.left, c0.top);
            return Count(s.get(), g, Is(painttest::Premultiply(GetAppColor())));
        };
        const int checkedPixels = glyphPixels();
        ::SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
        states(5);
        EXPECT_TRUE(button->entered);
        EXPECT_TRUE(button->hovering);
        EXPECT_EQ(button->lastPoint.x, 20);
        EXPECT_GT(glyphPixels(), checkedPixels);  // the hovered box is drawn with a wider pen
        ::SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(22, 11));
        EXPECT_EQ(button->lastPoint.x, 22);
        ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(22, 11));
        states(6);
        {
            // The pressed gradient background is a solid fill at a fifth of the colour's alpha.
            raii::SurfaceDc s = Render(w);
            const RECT c0 = ClientInRender(w);
            // Multiplying first matters in whole numbers: 255 * 2 / 10 is 51, while 2 / 10 would
            // be 0. The point near the right edge at half height keeps clear of the glyph.
            EXPECT_EQ(Alpha(PixelAt(s.get(), c0.right - 5, (c0.top + c0.bottom) / 2)), 0xFFu * 2 / 10);
        }
        ::SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(22, 11));
        states(c.afterRelease);
        // Hover comes back only when the mouse leaves and enters again.
        ::SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(23, 11));
        states(c.afterRelease);
        ::SendMessageW(w, WM_MOUSELEAVE, 0, 0);
        states(c.afterRelease);
        EXPECT_FALSE(button->entered);
        EXPECT_FALSE(button->hovering);
        ::SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(23, 11));
        // Leaving has cleared both flags, so this move counts as a new entry: the automatic box
        // goes from 0 to 1, the other from 4 to 5.
        states(c.afterRelease | 1);
        ::SendMessageW(w, WM_MOUSELEAVE, 0, 0);
        // Checking from the program sets the states without a mouse.
        ::SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
        states(0);
        ::SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);
        states(4);
        ::DestroyWindow(w);
        // The lookup must forget a destroyed window, since Windows can give the same handle value
        // to a control created later.
        EXPECT_EQ(FindTButton(w), nullptr);
    }
}

TEST_F(ButtonSkin, OnlyButtonsHaveFollowingObjects) {
    HWND st = Control(L"Static", L"Label", SS_LEFT, {10, 10, 160, 30});
    ASSERT_TRUE(st);
    TCtrlMenuBk(st, 0xFF3366CC, 0, 101);
    EXPECT_TRUE(FindSub(st, SUB_SKIN)->drawIds.empty());
    HWND push = Control(L"Button", L"OK", BS_PUSHBUTTON, {10, 40, 160, 70});
    TCtrlMenuBk(push, 0xFF3366CC, 0, 101);
    TCtrlImageClipCC_F(push, L"", 0xFF3366CC, 101);
    // A push button brings no glyph of its own, so the two are exactly the objects added above.
    EXPECT_EQ(FindTButton(push)->drawIds.size(), 2u);
}

TEST_F(ButtonSkin, CursorsAndBackgrounds) {
    HWND push = Control(L"Button", L"OK", BS_PUSHBUTTON, {10, 10, 160, 40});
    HWND edit = Control(L"Edit", L"", 0, {10, 50, 160, 80}, WS_EX_CLIENTEDGE);
    HWND label = Control(L"Static", L"Label", SS_LEFT, {10, 90, 160, 110});
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), beam = ::LoadCursorW(nullptr, IDC_IBEAM);
    // WM_SETCURSOR carries the hit-test code in the low word and the mouse message that caused it
    // in the high word.
    const LPARAM over = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    ::SetCursor(nullptr);
    EXPECT_TRUE(::SendMessageW(push, WM_SETCURSOR, reinterpret_cast<WPARAM>(push), over));
    EXPECT_EQ(::GetCursor(), hand);
    EXPECT_TRUE(::SendMessageW(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), over));
    EXPECT_EQ(::GetCursor(), beam);
    ::SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), over);
    EXPECT_NE(::GetCursor(), hand);
    // A button's background is never erased by the control.
    raii::WindowDc dc(push);
    // A result of 1 tells Windows that the background needs no further erasing.
    EXPECT_EQ(::SendMessageW(push, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 1);
}

TEST_F(ButtonSkin, ACheckBoxRendersItsGlyphAndText) {
    HWND w = Control(L"Button", L"记住密码", BS_AUTOCHECKBOX | BS_LEFT, {10, 10, 160, 34});
    ASSERT_TRUE(w);
    ::SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0);
    raii::SurfaceDc s = Render(w);
    const RECT c = ClientInRender(w);
    const DWORD app = painttest::Premultiply(GetAppColor());
    // The box outline at the left, the tick inside it, the text right of it.
    const int top = c.top + (24 - 13) / 2 + 2;
    EXPECT_EQ(PixelAt(s.get(), c.left, top + 6), app);
    // Columns and rows 1 to 11 of the 13 pixel box leave its outermost pixels out, so the count
    // comes from the tick and not from the outline.
    EXPECT_GT(Count(s.get(), RECT{c.left + 1, top + 1, c.left + 12, top + 12}, Is(app)), 5);
    EXPECT_GT(Count(s.get(), RECT{c.left + 14, c.top, c.right, c.bottom}, InkLike), 20);
}

}  // namespace
