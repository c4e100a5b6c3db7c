// Web search of selected text: the query escaped as UTF-8 percent codes, the address opened by the shell.
#pragma once
#include <string>

// Every character outside A-Z a-z 0-9 - . _ ~ as the percent codes of its UTF-8 bytes (upper-case hex).
std::wstring EscapeSearchText(const std::wstring& text);
// The search site's base address: the user database's setting "WebSearchSite" when set, else the default.
std::wstring WebSearchSite();
// base + "/s?wd=" + the escaped text; empty unless the base is an http or https address with a host.
std::wstring WebSearchAddress(const std::wstring& base, const std::wstring& text);
// Opens the search for the text at the site; false when nothing was opened.
bool OpenWebSearch(const std::wstring& text);

// Receives what ShellExecuteW would open ("open" verb, desktop window as parent, SW_SHOW).
using WebOpener = void (*)(const std::wstring& address);
// Replaces the shell (null puts ShellExecuteW back); returns the previous opener.
WebOpener SetWebOpener(WebOpener opener);
