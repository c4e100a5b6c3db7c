// Number, size and local-time texts in the forms the program stores and shows.
#pragma once
#include <windows.h>

#include <string>

#include "NumberText.h"
// The number formatted with a printf-style format such as "%0.2f".
// Equal texts, letter case ignored as the file system compares names and paths.
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b);

std::wstring FormatDouble(const wchar_t* format, double value);

// "%Y-%m-%d %H:%M:%S" and "%Y-%m-%d" of a local time, and of the local time now.
std::wstring FormatDateTimeText(const SYSTEMTIME& time);
std::wstring FormatDateText(const SYSTEMTIME& time);
std::wstring GetNowText();
std::wstring GetTodayText();

// The size in GB, MB or KB with `numberFormat` (such as "%0.2f") and the unit, or "<n>B"
// below 1,024 bytes.
std::wstring FormatFileSize(unsigned long bytes, const wchar_t* numberFormat);
