// Local date and time helpers.
#include "DateTime.h"

#include <cwchar>

namespace classlib {

// Reads, formats, parses and compares SYSTEMTIME values. ParseTime checks the fixed layout and the
// ranges itself, then converts to FILETIME and back, while DaysBetween uses the same conversion to
// turn dates into day numbers.
SYSTEMTIME LocalNow() {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return st;
}

std::wstring FormatTime(const SYSTEMTIME& t, const wchar_t* format) {
    std::wstring out;
    if (!format) return out;
    wchar_t buf[16];
    for (const wchar_t* p = format; *p; ++p) {
        // A "%" at the very end has no letter after it and is copied as it is.
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
            case L'Y': swprintf(buf, 16, L"%04u", t.wYear); break;
            case L'y': swprintf(buf, 16, L"%02u", t.wYear % 100); break;
            case L'm': swprintf(buf, 16, L"%02u", t.wMonth); break;
            case L'd': swprintf(buf, 16, L"%02u", t.wDay); break;
            case L'H': swprintf(buf, 16, L"%02u", t.wHour); break;
            case L'M': swprintf(buf, 16, L"%02u", t.wMinute); break;
            case L'S': swprintf(buf, 16, L"%02u", t.wSecond); break;
            case L'%': buf[0] = L'%'; buf[1] = 0; break;
            // An unknown letter keeps its "%", so "%q" comes out unchanged.
            default: buf[0] = L'%'; buf[1] = *p; buf[2] = 0; break;
        }
        out += buf;
    }
    return out;
}

namespace {

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: February has 29 days in 2000 but 28
    // in 1900.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    // month must be 1 to 12; ParseTime tests that before calling.
    return days[month - 1];
}

bool Digits(const std::wstring& s, size_t at, size_t count, int* value) {
    // On failure *value is left untouched.
    if (at + count > s.size()) return false;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
        v = v * 10 + (s[i] - L'0');
    }
    *value = v;
    return true;
}

}  // namespace

bool ParseTime(const std::wstring& text, SYSTEMTIME* out) {
    if (!out) return false;
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The length alone tells the two forms apart, 10 for a date and 19 with a time, and makes the
    // fixed indexes below valid.
    if (text.size() != 10 && text.size() != 19) return false;
    if (!Digits(text, 0, 4, &y) || text[4] != L'-' || !Digits(text, 5, 2, &mo) || text[7] != L'-' ||
        !Digits(text, 8, 2, &d))
        return false;
    if (text.size() == 19 && (text[10] != L' ' || !Digits(text, 11, 2, &h) || text[13] != L':' ||
                              !Digits(text, 14, 2, &mi) || text[16] != L':' || !Digits(text, 17, 2, &s)))
        return false;
    // FILETIME counts from 1601, hence the lowest year.
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return false;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    FILETIME ft;
    if (h > 23 || mi > 59 || s > 59 || !::SystemTimeToFileTime(&st, &ft)) return false;
    ::FileTimeToSystemTime(&ft, &st);  // fills in the day of the week
    *out = st;
    return true;
}

int DaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    auto days = [](const SYSTEMTIME& t) -> long long {
        SYSTEMTIME d = {};
        d.wYear = t.wYear;
        d.wMonth = t.wMonth;
        d.wDay = t.wDay;
        FILETIME ft;
        if (!::SystemTimeToFileTime(&d, &ft)) return 0;
        ULARGE_INTEGER u;
        u.LowPart = ft.dwLowDateTime;
        u.HighPart = ft.dwHighDateTime;
        // FILETIME counts units of 100 nanoseconds, 10000000 to a second, and a day has 86400
        // seconds. With the time fields left at zero, 31 December to 1 January gives exactly 1.
        return static_cast<long long>(u.QuadPart / (10000000ULL * 86400ULL));
    };
    return static_cast<int>(days(to) - days(from));
}

}  // namespace classlib
