// Local date and time helpers: the current local time, formatting with %Y %m %d %H %M %S, parsing stored text.
#pragma once
#include <windows.h>

#include <string>

namespace classlib {

SYSTEMTIME LocalNow();

// Replaces %Y (4-digit year), %y, %m, %d, %H, %M, %S (2 digits each) and %% in `format`;
// any other character is copied as it stands.
std::wstring FormatTime(const SYSTEMTIME& time, const wchar_t* format);

// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; false for anything else or an impossible date.
bool ParseTime(const std::wstring& text, SYSTEMTIME* out);

// Whole days from `from` to `to` (negative when `to` is earlier); times of day are ignored.
int DaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to);

}  // namespace classlib
