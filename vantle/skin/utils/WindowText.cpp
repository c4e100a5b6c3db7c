/*
 * Sizes a string from the reported length plus a terminator, then trims it to the count actually
 * copied.
 */
#include "WindowText.h"

#include <algorithm>

std::wstring WholeWindowText(HWND wnd) {
    const int length = ::GetWindowTextLengthW(wnd);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(wnd, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}
