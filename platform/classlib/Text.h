// Text helpers of the class library: bounded printf-style formatting into std::wstring.
#pragma once
#include <cstdarg>
#include <string>

namespace classlib {

// Longest text the formatter produces; longer results are cut at this many characters.
constexpr size_t kFormatLimit = 65536;

// printf-style formatting with the platform's wide conventions (%s and %c take wide text).
std::wstring FormatText(const wchar_t* format, ...);
std::wstring FormatTextV(const wchar_t* format, va_list args);

}  // namespace classlib
