/*
 * Formats integers in decimal; the longest, -2147483648, takes 11 of the 16 characters.
 */
#include "NumberText.h"

#include <cwchar>

std::wstring IntToText(int value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return text;
}

std::wstring UIntToText(unsigned int value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%u", value);
    return text;
}
