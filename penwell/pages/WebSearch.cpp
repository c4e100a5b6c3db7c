/*
 * Turns a piece of text into a web search address and hands it to an opener. OpenWebSearch takes
 * the base from WebSearchSite, lets WebSearchAddress check it and append the escaped text, and
 * returns false when the text or the finished address is empty. The only shared state is the
 * opener pointer: while it is null the shell gets the address, otherwise the function set through
 * SetWebOpener does.
 */
#include "WebSearch.h"

#include <windows.h>
#include <shellapi.h>

#include <cwctype>

#include "PagesUserDb.h"
#include "SqlFunctions.h"

namespace {

const wchar_t kDefaultSite[] = L"https://www.baidu.com";

void ShellOpenAddress(const std::wstring& address) {
    ::ShellExecuteW(::GetDesktopWindow(), L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

WebOpener g_opener = nullptr;

bool Unreserved(wchar_t ch) {
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') || ch == L'-' ||
           ch == L'.' || ch == L'_' || ch == L'~';
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    const std::wstring p(prefix);
    return text.size() >= p.size() && ::_wcsnicmp(text.c_str(), p.c_str(), p.size()) == 0;
}

}  // namespace

std::wstring EscapeSearchText(const std::wstring& text) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    // Exact for escaped ASCII, where a blank becomes %20. A CJK character takes nine units, as
    // U+4E2D becomes %E4%B8%AD, and the string then grows.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (Unreserved(ch)) {
            out.push_back(ch);
            continue;
        }
        // One character: a surrogate pair counts as one, a lone surrogate becomes U+FFFD.
        size_t units = 1;
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            units = 2;
        // One code point takes at most four bytes in UTF-8, so the conversion cannot run out of
        // room.
        char bytes[8];
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, &text[i], static_cast<int>(units), bytes, sizeof(bytes),
                                            nullptr, nullptr);
        for (int b = 0; b < n; ++b) {
            const unsigned char byte = static_cast<unsigned char>(bytes[b]);
            out.push_back(L'%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
        // Steps over the low half of a surrogate pair; the loop's own increment covers the first
        // unit.
        i += units - 1;
    }
    return out;
}

std::wstring WebSearchSite() {
    // Without a user database, or with a value that is empty after trimming, the default site is
    // used.
    if (CSqlite* db = PagesUserDb()) {
        std::wstring site = SysConfGet(*db, L"WebSearchSite", nullptr);
        while (!site.empty() && std::iswspace(site.back())) site.pop_back();
        while (!site.empty() && std::iswspace(site.front())) site.erase(site.begin());
        if (!site.empty()) return site;
    }
    return kDefaultSite;
}

std::wstring WebSearchAddress(const std::wstring& base, const std::wstring& text) {
    size_t hostStart = 0;
    if (StartsWithNoCase(base, L"https://"))
        hostStart = 8;
    else if (StartsWithNoCase(base, L"http://"))
        hostStart = 7;
    else
        return std::wstring();
    // A host must follow, and nothing in the base may break out of one address.
    if (hostStart >= base.size() || base[hostStart] == L'/') return std::wstring();
    for (wchar_t ch : base)
        if (ch <= L' ' || ch == L'"' || ch == L'<' || ch == L'>' || ch == 0x7F) return std::wstring();
    // Trailing slashes go because the appended path brings its own.
    std::wstring site = base;
    while (site.size() > hostStart && site.back() == L'/') site.pop_back();
    return site + L"/s?wd=" + EscapeSearchText(text);
}

bool OpenWebSearch(const std::wstring& text) {
    if (text.empty()) return false;
    const std::wstring address = WebSearchAddress(WebSearchSite(), text);
    if (address.empty()) return false;
    if (g_opener)
        g_opener(address);
    else
        ShellOpenAddress(address);
    return true;
}

WebOpener SetWebOpener(WebOpener opener) {
    WebOpener previous = g_opener;
    g_opener = opener;
    return previous;
}
