/*
 * Formats numbers, sizes and local times as text and compares two texts by ordinal value without
 * regard to case. The two functions that read the clock pass its time to the date formatters, and
 * FormatFileSize builds a format and hands it to FormatDouble. Nothing is kept between calls.
 */
#include "TextUtils.h"

#include <cwchar>
#include <vector>

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

std::wstring FormatDouble(const wchar_t* format, double value) {
    if (!format) return std::wstring();
    std::vector<wchar_t> buffer(64);
    // swprintf gives a negative result when the text does not fit, so the buffer grows fourfold
    // from 64 characters. A format that keeps failing ends with an empty text after the try with
    // 262144 characters.
    for (;;) {
        int n = std::swprintf(buffer.data(), buffer.size(), format, value);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) return std::wstring(buffer.data(), n);
        if (buffer.size() > 65536) return std::wstring();
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring FormatDateTimeText(const SYSTEMTIME& t) {
    wchar_t text[40];
    std::swprintf(text, 40, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

std::wstring FormatDateText(const SYSTEMTIME& t) {
    wchar_t text[24];
    std::swprintf(text, 24, L"%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
    return text;
}

std::wstring GetNowText() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return FormatDateTimeText(now);
}

std::wstring GetTodayText() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return FormatDateText(now);
}

std::wstring FormatFileSize(unsigned long bytes, const wchar_t* numberFormat) {
    static const struct { unsigned long unit; const wchar_t* name; } kUnits[] = {
        {1UL << 30, L"GB"}, {1UL << 20, L"MB"}, {1UL << 10, L"KB"}};
    for (const auto& u : kUnits) {
        // Units run from large to small, and the first that fits at least once is taken: 1536
        // bytes give 0 for GB and MB but 1 for KB, so "%0.2f" becomes "%0.2fKB" and yields 1.50KB.
        if (bytes / u.unit != 0)
            return FormatDouble((std::wstring(numberFormat ? numberFormat : L"") + u.name).c_str(),
                                static_cast<double>(bytes) / u.unit);
    }
    wchar_t text[16];
    std::swprintf(text, 16, L"%luB", bytes);
    return text;
}
