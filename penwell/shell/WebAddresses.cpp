/*
 * Decides which addresses the program may open or fetch. IsWebAddress and IsUpdateAddress both
 * split the address with SplitAddress and then judge its scheme; OpenWebAddress passes on only
 * what the first accepts. The feed address, the loopback permission and the page opener are
 * process-wide state that tests can replace, and they stay replaced until set back.
 */
#include "WebAddresses.h"

#include <shellapi.h>

#include <atomic>
#include <cwctype>

#include "OverridableText.h"

#ifndef PENWELL_FEEDBACK_URL
// Defining the macro in the build replaces this default; the value must be a wide string.
#define PENWELL_FEEDBACK_URL L"https://www.penwell-diary.cn/feedback"
#endif
#ifndef PENWELL_HOMEPAGE_URL
#define PENWELL_HOMEPAGE_URL L"https://www.penwell-diary.cn/"
#endif
#ifndef PENWELL_UPDATE_FEED_URL
#define PENWELL_UPDATE_FEED_URL L"https://update.penwell-diary.cn/update_diary.xml"
#endif

namespace {

OverridableText& Feed() {
    static OverridableText feed(PENWELL_UPDATE_FEED_URL);
    return feed;
}
// Atomic because the update worker reads it through IsUpdateAddress on its own thread.
std::atomic<bool> g_loopbackHttp{false};
std::atomic<WebPageOpener> g_opener{nullptr};

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The scheme in small letters and the host of "scheme://host[:port][/...]"; false without "://" or host.
bool SplitAddress(const std::wstring& url, std::wstring& scheme, std::wstring& host) {
    const size_t sep = url.find(L"://");
    if (sep == std::wstring::npos || sep == 0) return false;
    scheme = Lower(url.substr(0, sep));
    for (wchar_t c : scheme)
        if (!iswalpha(c)) return false;
    const size_t from = sep + 3;
    size_t end = url.find_first_of(L"/?#\\", from);
    if (end == std::wstring::npos) end = url.size();
    std::wstring authority = url.substr(from, end - from);
    if (authority.find(L'@') != std::wstring::npos) return false;  // no user names in our addresses
    const size_t colon = authority.find(L':');
    // For the authority Host:8080 colon is 4 and the result is host in small letters; without a
    // port colon is npos and the whole authority is taken.
    host = Lower(authority.substr(0, colon));
    if (host.empty()) return false;
    for (wchar_t c : url)
        if (c <= L' ' || c == L'\\') return false;  // no blanks, controls or backslashes anywhere
    return true;
}

bool ShellOpen(const std::wstring& url, HWND owner) {
    // ShellExecuteW returns a number above 32 on success and an error code otherwise, not a real
    // instance handle.
    return reinterpret_cast<INT_PTR>(::ShellExecuteW(owner, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace

std::wstring FeedbackPageAddress() { return PENWELL_FEEDBACK_URL; }
std::wstring HomePageAddress() { return PENWELL_HOMEPAGE_URL; }

std::wstring UpdateFeedAddress() { return Feed().Get(); }

bool IsWebAddress(const std::wstring& url) {
    std::wstring scheme, host;
    return SplitAddress(url, scheme, host) && (scheme == L"http" || scheme == L"https");
}

bool IsUpdateAddress(const std::wstring& url) {
    std::wstring scheme, host;
    if (!SplitAddress(url, scheme, host)) return false;
    if (scheme == L"https") return true;
    // The host is compared as text, so localhost does not pass even while loopback is allowed.
    return scheme == L"http" && g_loopbackHttp.load() && host == L"127.0.0.1";
}

bool OpenWebAddress(const std::wstring& url, HWND owner) {
    if (!IsWebAddress(url)) return false;
    WebPageOpener opener = g_opener.load();
    return opener ? opener(url, owner) : ShellOpen(url, owner);
}

void SetUpdateFeedAddressForTest(const std::wstring& url) { Feed().Set(url); }
void AllowLoopbackHttpForTest(bool allow) { g_loopbackHttp = allow; }
void SetWebPageOpenerForTest(WebPageOpener opener) { g_opener = opener; }
