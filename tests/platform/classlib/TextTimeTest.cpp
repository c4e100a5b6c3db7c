// Bounded formatting and the local date and time helpers.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DateTime.h"
#include "Text.h"

namespace {

// Formatting returns an owned string of whatever length is needed up to a limit, and the time
// helpers convert between SYSTEMTIME and text without a time zone. A null format gives an empty
// string, and %s takes wide text.
TEST(ClassLibText, FormatsWideTextAndNumbers) {
    EXPECT_EQ(L"ab-5-007", classlib::FormatText(L"%s-%d-%03d", L"ab", 5, 7));
    EXPECT_EQ(L"日记 x", classlib::FormatText(L"%s %c", L"日记", L'x'));
    EXPECT_EQ(L"", classlib::FormatText(nullptr));
    std::wstring big(1000, L'q');
    EXPECT_EQ(big + L"!", classlib::FormatText(L"%s!", big.c_str()));
}

TEST(ClassLibText, CutsAtTheLimit) {
    std::wstring huge(classlib::kFormatLimit + 500, L'z');
    std::wstring s = classlib::FormatText(L"%s", huge.c_str());
    // The limit counts characters of the result, without a terminator: the 500 extra ones are
    // dropped and nothing is put in their place.
    EXPECT_EQ(classlib::kFormatLimit, s.size());
    EXPECT_EQ(std::wstring::npos, s.find_first_not_of(L'z'));
}

TEST(ClassLibTime, FormatsTheStoredForms) {
    SYSTEMTIME t = {};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 7;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 1;
    // One-digit fields show the zero padding. In the last row an unknown %q and a lone % at the
    // end are copied as they stand.
    struct {
        const wchar_t* format;
        const wchar_t* expected;
    } cases[] = {
        {L"%Y-%m-%d %H:%M:%S", L"2024-03-07 09:05:01"},
        {L"%Y%m%d_%H%M%S", L"20240307_090501"},
        {L"%Y-%m-%d", L"2024-03-07"},
        {L"%y|%%|%q|%", L"24|%|%q|%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, classlib::FormatTime(t, c.format)) << c.format;
}

TEST(ClassLibTime, ParsesDaysAndTimesAndRefusesOthers) {
    SYSTEMTIME t;
    ASSERT_TRUE(classlib::ParseTime(L"2024-02-29 23:59:58", &t));
    EXPECT_EQ(2024, t.wYear);
    EXPECT_EQ(2, t.wMonth);
    EXPECT_EQ(29, t.wDay);
    EXPECT_EQ(23, t.wHour);
    EXPECT_EQ(59, t.wMinute);
    EXPECT_EQ(58, t.wSecond);
    ASSERT_TRUE(classlib::ParseTime(L"2024-01-31", &t));
    // The hour was 23 from the parse before, so a text with only a day must clear the time.
    EXPECT_EQ(0, t.wHour);
    for (const wchar_t* bad : {L"", L"2023-02-29", L"2024-13-01", L"2024-1-01", L"2024-01-01 24:00:00",
                               L"2024/01/01", L"2024-01-01T10:00:00", L"abcd-ef-gh"})
        EXPECT_FALSE(classlib::ParseTime(bad, &t)) << bad;
}

TEST(ClassLibTime, CountsWholeDays) {
    SYSTEMTIME a, b;
    ASSERT_TRUE(classlib::ParseTime(L"2024-02-28 23:00:00", &a));
    ASSERT_TRUE(classlib::ParseTime(L"2024-03-01 01:00:00", &b));
    // Calendar days are counted, not spans of 24 hours: only 26 hours lie between these times, yet
    // the date changes twice.
    EXPECT_EQ(2, classlib::DaysBetween(a, b));
    EXPECT_EQ(-2, classlib::DaysBetween(b, a));
    EXPECT_EQ(0, classlib::DaysBetween(a, a));
    SYSTEMTIME now = classlib::LocalNow();
    EXPECT_GE(now.wYear, 2024);
}

}  // namespace
