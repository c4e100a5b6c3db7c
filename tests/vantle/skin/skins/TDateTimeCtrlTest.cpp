// The date-time picker and up-down skins on real controls: the probe digit, a probe that leaves the value
// as it was, a picker without a date that stays without one, the painted fields, and the up-down control
// repainting its picker.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "AppTheme.h"
#include "ControlTestDialog.h"
#include "CursorLock.h"
#include "TDateTimeCtrl.h"
#include "TSpinButtonCtrl.h"

using namespace controltest;

namespace {

// Covers the date-time skin in two layers: plain functions that choose a probe digit and name the
// field that changed, then real pickers and up-down controls in a skinned dialog. The skin keeps
// the focused field as a letter in focusField, which DetectField finds by probing and the painting
// uses for the highlight. The probing tests read the value back after each step, because a probe
// must not change it. The repaint tests hang a counter into a window's chain, and the painting
// test sets focusField by hand so that it does not depend on probing.
SYSTEMTIME Date(WORD y, WORD m, WORD d, WORD hh = 0, WORD mm = 0, WORD ss = 0) { return {y, m, 0, d, hh, mm, ss, 0}; }

// Leaves out the weekday and the milliseconds: Date sets both to 0, while a picker may report real
// ones.
bool SameValue(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Candidates run from 1 to 9 and the first one missing from the text wins. 2016:01:05 holds 1 and
// 2, so the answer is 3. In 1234:56:78 both 0 and 9 are missing and 9 is expected, which shows
// that 0 is no candidate.
TEST(DateTimeProbe, DigitIsTheFirstOneTheValueDoesNotHold) {
    struct Case {
        SYSTEMTIME value;
        bool time, valid;
        const wchar_t* text;
        wchar_t digit;
    };
    const Case cases[] = {
        {Date(2016, 1, 5), false, true, L"2016:01:05", L'3'},
        {Date(2016, 1, 5, 12, 34, 56), true, true, L"12:34:56", L'7'},
        {Date(1234, 5, 6), false, true, L"1234:05:06", L'7'},
        {Date(2019, 8, 7, 23, 45, 16), true, true, L"23:45:16", L'7'},
        {Date(2019, 8, 7, 23, 45, 16), false, true, L"2019:08:07", L'3'},
        {Date(1234, 6, 7, 8, 9, 5), false, true, L"1234:06:07", L'5'},
        {Date(9876, 5, 4, 3, 2, 1), false, true, L"9876:05:04", L'1'},
        {Date(1234, 56, 78, 9, 0, 0), false, true, L"1234:56:78", L'9'},
        {Date(1234, 56, 78, 9, 0, 0), true, true, L"09:00:00", L'1'},
        {Date(2345, 67, 89, 1, 0, 0), false, true, L"2345:67:89", L'1'},
        {Date(0, 0, 0), false, false, L"-001:-1:-1", L'2'},
        {Date(0, 0, 0), true, false, L"-1:-1:-1", L'2'},
    };
    for (const Case& c : cases) {
        // A null value stands for no date and gives -1 in each field, padded to the field's width:
        // -001 for the four-place year and -1 for the others. The next digit after 1 is then 2.
        const std::wstring text = DateTimeProbeText(c.valid ? &c.value : nullptr, c.time);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(DateTimeProbeDigit(text), c.digit) << std::string(text.begin(), text.end());
    }
    // With 1 to 9 all in use the result is the colon, the character that follows 9, so a caller
    // can tell that no digit was left.
    EXPECT_EQ(DateTimeProbeDigit(L"123456789"), L':');
    EXPECT_EQ(DateTimeProbeDigit(L"1234:56:789"), L':');
}

// A date is compared by year, month and day, a time by hour, minute and second, and the first
// difference decides. Only a change outside the picker's own components gives T, such as another
// hour in a date. The letters are case-sensitive: m is the month, M the minute.
TEST(DateTimeProbe, ChangedFieldIsTheFirstComponentThatDiffers) {
    const SYSTEMTIME base = Date(2016, 1, 5, 12, 34, 56);
    struct Case {
        SYSTEMTIME after;
        bool time;
        wchar_t field;
    };
    const Case cases[] = {
        {Date(2013, 1, 5, 12, 34, 56), false, L'Y'}, {Date(2016, 3, 5, 12, 34, 56), false, L'm'},
        {Date(2016, 1, 3, 12, 34, 56), false, L'D'}, {Date(2016, 1, 5, 7, 34, 56), false, L'T'},
        {Date(2016, 1, 5, 7, 34, 56), true, L'H'},   {Date(2016, 1, 5, 12, 7, 56), true, L'M'},
        {Date(2016, 1, 5, 12, 34, 7), true, L'S'},   {Date(2013, 1, 5, 12, 34, 56), true, L'T'},
        {Date(2013, 3, 3, 12, 34, 56), false, L'Y'},
    };
    for (const Case& c : cases) EXPECT_EQ(DateTimeChangedField(base, c.after, c.time), c.field);
    // A step up of the AM/PM marker moves the hour by 12 alone.
    EXPECT_EQ(DateTimeSteppedField(base, Date(2016, 1, 5, 0, 34, 56), true), L'T');
    // From 1 to 13 is a shift of exactly 12 with minute and second unchanged, so it counts as the
    // marker. From 12 to 13 in the next line is an ordinary hour step and gives H.
    EXPECT_EQ(DateTimeSteppedField(Date(2016, 1, 5, 1, 0, 0), Date(2016, 1, 5, 13, 0, 0), true), L'T');
    EXPECT_EQ(DateTimeSteppedField(base, Date(2016, 1, 5, 13, 34, 56), true), L'H');
    EXPECT_EQ(DateTimeSteppedField(base, Date(2016, 2, 5, 12, 34, 56), false), L'm');
}

class DateTimeSkin : public ControlTest {
protected:
    HWND Picker(DWORD style, RECT r = {10, 10, 190, 40}) {
        return Control(DATETIMEPICK_CLASSW, L"", style, r, 0, 300);
    }
};

TEST_F(DateTimeSkin, AttachesWithABorderAndSkinsItsUpDownPart) {
    HWND date = Picker(DTS_SHORTDATEFORMAT);
    HWND time = Picker(DTS_TIMEFORMAT, {10, 50, 190, 80});
    ASSERT_TRUE(date && time);
    TDateTimeCtrl* d = FindTDateTimeCtrl(date);
    ASSERT_TRUE(d);
    EXPECT_EQ(LastAttachedSub(date), d);
    EXPECT_FALSE(d->TimePicker());
    ASSERT_TRUE(FindTDateTimeCtrl(time));
    EXPECT_TRUE(FindTDateTimeCtrl(time)->TimePicker());
    int borders = 0;
    // The comparison adds 1 for each border object, so a second border on the same picker would
    // fail the check below.
    for (TDraw* o : DrawManager().List(date)) borders += o->kind == kDrawBorder;
    EXPECT_EQ(borders, 1);
    // The time picker's up-down part is skinned with it.
    HWND spin = ::GetWindow(time, GW_CHILD);
    ASSERT_TRUE(spin);
    EXPECT_TRUE(dynamic_cast<TSpinButtonCtrl*>(FindSub(spin, SUB_SKIN)));
    // A drop-down picker's own button is the rightmost 20 pixels; an up-down picker reports none here.
    RECT client;
    ::GetClientRect(date, &client);
    const RECT button = d->DropButton();
    EXPECT_EQ(button.right, client.right);
    EXPECT_EQ(button.left, client.right - 20);
    const RECT spinButton = FindTDateTimeCtrl(time)->DropButton();
    EXPECT_TRUE(::IsRectEmpty(&spinButton));
    ::DestroyWindow(date);
    // Looks the skin up by the old handle: destroying the window must also end its registration.
    EXPECT_EQ(FindTDateTimeCtrl(date), nullptr);
}

TEST_F(DateTimeSkin, AProbeLeavesTheValueAsItWas) {
    struct Case {
        DWORD style;
        SYSTEMTIME value;
    };
    const Case cases[] = {
        {DTS_SHORTDATEFORMAT, Date(2016, 1, 5)},
        {DTS_LONGDATEFORMAT, Date(2021, 12, 31)},
        {DTS_TIMEFORMAT, Date(2016, 1, 5, 12, 34, 56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND picker = Picker(c.style);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&c.value)));
        TDateTimeCtrl* skin = FindTDateTimeCtrl(picker);
        ::SetFocus(picker);
        // Key 0 stands for a direct call of DetectField; the others go through WM_KEYDOWN, which
        // moves the focused field. The value is read after each of the four, so a probe that fails
        // to restore it is caught at the step that caused it.
        for (UINT key : {0u, static_cast<UINT>(VK_RIGHT), static_cast<UINT>(VK_RIGHT), static_cast<UINT>(VK_LEFT)}) {
            if (key)
                ::SendMessageW(picker, WM_KEYDOWN, key, 1);
            else
                skin->DetectField();
            SYSTEMTIME now = {};
            EXPECT_EQ(::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
            EXPECT_TRUE(SameValue(now, c.value)) << now.wYear << "-" << now.wMonth << "-" << now.wDay << " "
                                                 << now.wHour << ":" << now.wMinute << ":" << now.wSecond;
            EXPECT_NE(skin->focusField, 0);
            // T belongs to both sets, because either kind of picker can report a change outside
            // its own components.
            const std::wstring allowed = c.style == DTS_TIMEFORMAT ? L"HMST" : L"YmDT";
            EXPECT_NE(allowed.find(skin->focusField), std::wstring::npos);
        }
        ::DestroyWindow(picker);
    }
}

TEST_F(DateTimeSkin, APickerWithoutADateIsNotProbedAndStaysWithoutOne) {
    // DTS_SHOWNONE is what lets a picker hold no date; without it the GDT_NONE request below would
    // be refused.
    HWND picker = Picker(DTS_SHORTDATEFORMAT | DTS_SHOWNONE);
    ASSERT_TRUE(picker);
    SYSTEMTIME t = Date(2016, 1, 5);
    ASSERT_TRUE(::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&t)));
    ASSERT_EQ(::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_NONE);
    TDateTimeCtrl* skin = FindTDateTimeCtrl(picker);
    ::SetFocus(picker);
    // Starts from a field that is set, so the 0 expected afterwards proves that DetectField
    // cleared it and did not merely leave it alone.
    skin->focusField = L'Y';
    skin->DetectField();
    EXPECT_EQ(skin->focusField, 0);
    ::SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 1);
    ::SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 15));
    ::SendMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(40, 15));
    // The arrow key and the click in the field area are the usual occasions for a probe; after
    // both the picker must still report no date.
    EXPECT_EQ(::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), GDT_NONE);
    EXPECT_EQ(skin->focusField, 0);
}

// Counts the paint requests that reach its window's chain.
struct PaintCounter : TSub {
    PaintCounter() { typeId = 1u << 20; }
    // Passes the request on after counting it, so the window is still painted as it would be
    // without the counter.
    DWORD PaintToDC(WPARAM wParam, TPaintRequest* request) override {
        ++paints;
        return TSub::PaintToDC(wParam, request);
    }
    int paints = 0;
};

// Returns null when attaching fails and frees the counter itself. After success the counter stays
// in the window's chain and the tests never delete it, so its pointer is good only while the
// window lives.
PaintCounter* CountPaints(HWND wnd) {
    auto* counter = new PaintCounter;
    if (!counter->Attach(wnd, TSubWndProc)) {
        delete counter;
        return nullptr;
    }
    return counter;
}

TEST_F(DateTimeSkin, TheUpDownPartRepaintsItsPickerAfterEachStep) {
    HWND picker = Picker(DTS_TIMEFORMAT);
    ASSERT_TRUE(picker);
    HWND spin = ::GetWindow(picker, GW_CHILD);
    ASSERT_TRUE(spin);
    auto* skin = dynamic_cast<TSpinButtonCtrl*>(FindSub(spin, SUB_SKIN));
    ASSERT_TRUE(skin);
    PaintCounter* counter = CountPaints(picker);
    ASSERT_TRUE(counter);
    ::SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_GT(counter->paints, 0);
    // Remembers the count so far, since only an increase after the timer tick shows that the tick
    // caused a repaint of its own.
    const int afterClick = counter->paints;
    // Calls the timer handler directly instead of holding the button down and waiting for the
    // auto-repeat.
    skin->OnTimer(1);  // the control's auto-repeat tick
    EXPECT_GT(counter->paints, afterClick);
    // An up-down control elsewhere repaints itself.
    HWND alone = Control(UPDOWN_CLASSW, L"", UDS_ARROWKEYS, {300, 10, 320, 50});
    ASSERT_TRUE(alone);
    auto* aloneSkin = dynamic_cast<TSpinButtonCtrl*>(FindSub(alone, SUB_SKIN));
    ASSERT_TRUE(aloneSkin);
    PaintCounter* self = CountPaints(alone);
    // Taken just before the repaint of the separate control, whose owner is not a picker: its own
    // counter must rise while the picker's stays the same.
    const int pickerPaints = counter->paints;
    aloneSkin->RepaintOwner();
    EXPECT_GT(self->paints, 0);
    EXPECT_EQ(counter->paints, pickerPaints);
    // Its own picture: chevrons and outlines in the application colour.
    raii::SurfaceDc s = Render(alone);
    const DWORD app = painttest::Premultiply(GetAppColor());
    const RECT c = ClientInRender(alone);
    EXPECT_EQ(PixelAt(s.get(), c.left, c.top + 5), app);                      // outline of the upper half
    // The control is 40 high, so its upper half is centred on row 10 and the tip of the chevron
    // lies 3 above that, in row 7.
    EXPECT_EQ(PixelAt(s.get(), (c.left + c.right) / 2, c.top + 10 - 3), app);  // tip of the up chevron
    EXPECT_GT(Count(s.get(), c, Is(app)), 40);
}

TEST_F(DateTimeSkin, ThePickerPaintsItsValueWithTheFocusedFieldAndItsChevron) {
    CursorLock lock;
    ASSERT_TRUE(lock.held());
    ::SetCursorPos(1275, 795);
    HWND picker = Picker(DTS_SHORTDATEFORMAT, {10, 10, 200, 40});
    ASSERT_TRUE(picker);
    const SYSTEMTIME v = Date(2016, 1, 5);
    ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&v));
    TDateTimeCtrl* skin = FindTDateTimeCtrl(picker);
    const DWORD app = painttest::Premultiply(GetAppColor());
    const RECT c = ClientInRender(picker);
    const RECT button = skin->DropButton();
    // Cuts the drop-down button off, so the chevron's application colour cannot be mistaken for
    // the highlight of a field.
    RECT field = c;
    field.right = c.left + button.left;
    {
        raii::SurfaceDc s = Render(picker);
        EXPECT_GT(Count(s.get(), field, InkLike), 20);
        // No field is focused yet, so there must be no white text; white appears only on the
        // highlight tested further down.
        EXPECT_EQ(Count(s.get(), field, WhiteLike), 0);
        // The chevron's tip in the middle of the button.
        const int cx = c.left + (button.left + button.right) / 2, cy = c.top + (button.top + button.bottom) / 2;
        EXPECT_EQ(PixelAt(s.get(), cx, cy + 3), app);
        EXPECT_EQ(Alpha(PixelAt(s.get(), c.left + button.left + 1, cy - 6)), 0u);
    }
    // Set directly, so the next render shows the month highlighted without a probe. The three
    // counts then stand for the highlight's background, its white text and the dark text of the
    // other fields.
    skin->focusField = L'm';
    {
        raii::SurfaceDc s = Render(picker);
        EXPECT_GT(Count(s.get(), field, Is(app)), 20);
        EXPECT_GT(Count(s.get(), field, WhiteLike), 5);
        EXPECT_GT(Count(s.get(), field, InkLike), 20);
    }
    // The cursor over the button tints it and draws a line along its left edge.
    POINT over = {(button.left + button.right) / 2, 3};
    ::ClientToScreen(picker, &over);
    ::SetCursorPos(over.x, over.y);
    {
        raii::SurfaceDc s = Render(picker);
        const uint32_t tint = PixelAt(s.get(), c.left + button.left + 4, c.top + 2);
        // The tint has a tenth of full alpha: 255 / 10 is 25 in whole numbers. Four pixels in from
        // the button's edge the sample misses the line, which the next check expects to be fully
        // opaque.
        EXPECT_EQ(Alpha(tint), 0xFFu / 10);
        EXPECT_EQ(Alpha(PixelAt(s.get(), c.left + button.left, c.top + 2)), 0xFFu);
    }
    ::SetCursorPos(1275, 795);
}

}  // namespace
