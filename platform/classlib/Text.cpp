// Bounded formatter: grows its buffer up to kFormatLimit and never writes past it.
#include "Text.h"

#include <cstdio>
#include <vector>

namespace classlib {

// Formats into a zeroed buffer that grows and is retried until the text fits or the limit cuts it.
// Each pass reads a fresh copy of args, because formatting uses up the list it is given. A null
// format gives an empty string.
std::wstring FormatTextV(const wchar_t* format, va_list args) {
    if (!format) return std::wstring();
    size_t capacity = 256;
    for (;;) {
        std::vector<wchar_t> buffer(capacity + 1, L'\0');
        va_list copy;
        va_copy(copy, args);
        int n = _vsnwprintf(buffer.data(), capacity, format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < capacity) return std::wstring(buffer.data(), n);
        if (capacity >= kFormatLimit) {
            buffer[kFormatLimit] = L'\0';
            return std::wstring(buffer.data(), wcsnlen(buffer.data(), kFormatLimit));
        }
        // A positive count of 256 at capacity 256 fills the buffer without a terminator, so the
        // next pass uses 257. A negative count gives no length, so the capacity doubles.
        capacity = (n > 0 && static_cast<size_t>(n) < kFormatLimit) ? static_cast<size_t>(n) + 1 : capacity * 2;
        if (capacity > kFormatLimit) capacity = kFormatLimit;
    }
}

std::wstring FormatText(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring s = FormatTextV(format, args);
    va_end(args);
    return s;
}

}  // namespace classlib
