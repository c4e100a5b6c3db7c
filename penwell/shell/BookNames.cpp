// Names and passwords of books.
#include "BookNames.h"

#include <windows.h>

#include "LoginBooks.h"

namespace {

const wchar_t kBlanks[] = L" \t\r\n\v\f\x3000";
// The longest side file SQLite puts beside a book.
const size_t kLongestSideSuffix = 8;  // "-journal"

bool IsDeviceName(const std::wstring& name) {
    // The system looks at the part before the first dot, without the blanks at its end.
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (SameTextIgnoringCase(base, device)) return true;
    const std::wstring head = base.substr(0, 3);
    if (base.size() == 4 && (SameTextIgnoringCase(head, L"COM") || SameTextIgnoringCase(head, L"LPT"))) {
        const wchar_t d = base[3];
        return (d >= L'0' && d <= L'9') || d == L'\x00B9' || d == L'\x00B2' || d == L'\x00B3';
    }
    return false;
}

}  // namespace

bool IsBlankChar(wchar_t c) { return c != L'\0' && std::wstring(kBlanks).find(c) != std::wstring::npos; }

std::wstring TrimBlanks(const std::wstring& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) return std::wstring();
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsUsablePassword(const std::wstring& password) {
    if (password.size() > kMaxPasswordLength) return false;
    for (wchar_t c : password)
        if (IsBlankChar(c)) return false;
    return true;
}

bool IsValidBookName(const std::wstring& dataFolder, const std::wstring& name) {
    if (name.empty() || name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F) return false;
    if (name.back() == L'.' || IsBlankChar(name.back())) return false;
    if (IsDeviceName(name)) return false;
    const std::wstring path = BookFilePath(dataFolder, name);
    if (path.empty()) return false;
    // The file name with its side file suffix within one path component, the whole path within MAX_PATH.
    if (name.size() + 4 + kLongestSideSuffix > 255) return false;
    return path.size() + kLongestSideSuffix < MAX_PATH;
}
