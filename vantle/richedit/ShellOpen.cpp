// The shell opener and the rule for which link addresses may reach it.
#include "ShellOpen.h"

#include <shellapi.h>

namespace {

// Sends a file or address to the shell through g_opener, which ShellOpen calls and SetShellOpener
// swaps for another function. ShellAddressOfLink decides separately which links qualify, and
// ShellOpen does not call it, so callers must filter link text first.
void OpenWithShell(const wchar_t* verb, const wchar_t* target) {
    ::ShellExecuteW(nullptr, verb, target, nullptr, nullptr, SW_SHOW);
}

ShellOpener g_opener = OpenWithShell;

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    return text.size() >= n && ::CompareStringOrdinal(text.c_str(), static_cast<int>(n), prefix, static_cast<int>(n),
                                                      TRUE) == CSTR_EQUAL;
}

}  // namespace

void ShellOpen(const wchar_t* target) {
    if (target && *target) g_opener(L"open", target);
}

ShellOpener SetShellOpener(ShellOpener opener) {
    ShellOpener previous = g_opener;
    // g_opener is never null, so ShellOpen calls it unchecked.
    g_opener = opener ? opener : OpenWithShell;
    return previous;
}

std::wstring ShellAddressOfLink(const std::wstring& link) {
    // A scheme alone is no address.
    for (const wchar_t* scheme : {L"http://", L"https://", L"mailto:"})
        if (StartsWithNoCase(link, scheme)) return link.size() > wcslen(scheme) ? link : std::wstring();
    if (StartsWithNoCase(link, L"www.") && link.size() > 4) return L"http://" + link;
    return std::wstring();
}
