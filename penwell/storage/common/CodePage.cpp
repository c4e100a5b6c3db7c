/*
 * Converts text between UTF-16 and a code page; the UTF-8 and ANSI functions only choose the code
 * page for the two general ones. Each conversion runs twice, first to measure and then to fill.
 * Empty input or a failed measurement gives an empty text.
 */
#include "CodePage.h"

#include <windows.h>

std::string WideToCodePage(const std::wstring& text, unsigned codePage) {
    if (text.empty()) return std::string();
    // The explicit length keeps embedded null characters and leaves the terminating one out of the
    // count, so n is exactly the size of the result.
    int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring CodePageToWide(const std::string& text, unsigned codePage) {
    if (text.empty()) return std::wstring();
    int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string WideToUtf8(const std::wstring& text) { return WideToCodePage(text, CP_UTF8); }
std::wstring Utf8ToWide(const std::string& text) { return CodePageToWide(text, CP_UTF8); }
std::string WideToAnsi(const std::wstring& text) { return WideToCodePage(text, CP_ACP); }
std::wstring AnsiToWide(const std::string& text) { return CodePageToWide(text, CP_ACP); }
