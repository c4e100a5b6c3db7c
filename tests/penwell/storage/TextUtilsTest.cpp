// Number, size and time texts, each checked against a table of cases.
#include <gtest/gtest.h>

#include <climits>
#include <cwctype>

#include "TextUtils.h"

TEST(TextUtilsTest, IntegersAsDecimalText) {
    // INT_MIN is the case to watch: its positive counterpart does not fit an int, so code that
    // negates first would overflow.
    const struct { int value; const wchar_t* want; } ints[] = {
        {0, L"0"}, {7, L"7"}, {-42, L"-42"}, {INT_MAX, L"2147483647"}, {INT_MIN, L"-2147483648"}};
    for (const auto& c : ints) EXPECT_EQ(c.want, IntToText(c.value));
    // Three of these values have the top bit set and would come out negative if they passed
    // through a signed int.
    const struct { unsigned value; const wchar_t* want; } uints[] = {
        {0u, L"0"}, {0xFF81D8CFu, L"4286699727"}, {0xFFFFFFFFu, L"4294967295"}, {0xF5000000u, L"4110417920"}};
    for (const auto& c : uints) EXPECT_EQ(c.want, UIntToText(c.value));
}

TEST(TextUtilsTest, DoublesWithTheirFormat) {
    // The double nearest to 2.005 lies slightly below it, hence 2.00 and not 2.01. The doubled
    // percent sign in the format gives a single one in the text.
    const struct { const wchar_t* format; double value; const wchar_t* want; } cases[] = {
        {L"%0.2f", 1.5, L"1.50"},    {L"%0.2f", 2.005, L"2.00"}, {L"%.0f", 99.7, L"100"},
        {L"%0.1f%%", 12.24, L"12.2%"}, {L"%g", 0.25, L"0.25"},   {L"%0.1f", -3.76, L"-3.8"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, FormatDouble(c.format, c.value)) << c.format << " " << c.value;
    // A text longer than any first guess of its size comes out whole.
    const std::wstring huge = FormatDouble(L"%0.0f", 1e300);
    EXPECT_EQ(301u, huge.size());
    EXPECT_EQ(L'1', huge[0]);
}

TEST(TextUtilsTest, FileSizesInTheirLargestUnit) {
    // The unit follows from the byte count before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in KB and rounds to 1024.0. Plain bytes ignore the format and have no
    // decimals.
    const struct { unsigned long bytes; const wchar_t* format; const wchar_t* want; } cases[] = {
        {0, L"%0.2f", L"0B"},
        {1023, L"%0.2f", L"1023B"},
        {1024, L"%0.2f", L"1.00KB"},
        {1536, L"%0.2f", L"1.50KB"},
        {1048575, L"%0.1f", L"1024.0KB"},
        {1048576, L"%0.2f", L"1.00MB"},
        {5u * 1048576 + 524288, L"%0.1f", L"5.5MB"},
        {1073741824u, L"%0.2f", L"1.00GB"},
        {0xFFFFFFFFu, L"%0.2f", L"4.00GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, FormatFileSize(c.bytes, c.format)) << c.bytes;
}

TEST(TextUtilsTest, LocalTimesAsStoredText) {
    // SYSTEMTIME lists year, month, day of week, day, so the third number is the weekday and must
    // not reach the text. Milliseconds are cut off, not rounded: 999 leaves the second at 03. The
    // year is padded to four digits.
    const struct { SYSTEMTIME time; const wchar_t* dateTime; const wchar_t* date; } cases[] = {
        {{2024, 1, 3, 31, 23, 59, 59, 123}, L"2024-01-31 23:59:59", L"2024-01-31"},
        {{2000, 2, 2, 29, 0, 0, 0, 0}, L"2000-02-29 00:00:00", L"2000-02-29"},
        {{1999, 12, 5, 1, 9, 5, 3, 999}, L"1999-12-01 09:05:03", L"1999-12-01"},
        {{987, 7, 0, 4, 12, 30, 0, 0}, L"0987-07-04 12:30:00", L"0987-07-04"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.dateTime, FormatDateTimeText(c.time));
        EXPECT_EQ(c.date, FormatDateText(c.time));
    }
}

TEST(TextUtilsTest, NowAndTodayHaveTheStoredShape) {
    // Today is read on both sides of now, so the test also holds when it runs across midnight.
    const std::wstring before = GetTodayText();
    const std::wstring now = GetNowText();
    const std::wstring today = GetTodayText();
    // A "d" stands for a digit; the other characters must match as they are.
    const std::wstring shape = L"dddd-dd-dd dd:dd:dd";
    ASSERT_EQ(shape.size(), now.size()) << now;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == L'd')
            EXPECT_TRUE(std::iswdigit(now[i])) << now;
        else
            EXPECT_EQ(shape[i], now[i]) << now;
    }
    EXPECT_EQ(10u, today.size());
    // The date part of now is today (or yesterday, when midnight fell between the calls).
    EXPECT_TRUE(now.substr(0, 10) == today || now.substr(0, 10) == before) << now << " " << today;
}
