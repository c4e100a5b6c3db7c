// The maker's web addresses, the update server's rules for addresses and the one way the program opens a page.
#pragma once
#include <windows.h>

#include <string>

// Build settings: the feedback page, the home page and the update feed ("update_diary.xml" on the update server).
std::wstring FeedbackPageAddress();
std::wstring HomePageAddress();
std::wstring UpdateFeedAddress();

// True for an address with the scheme http or https (any letter case) followed by "://" and a host.
bool IsWebAddress(const std::wstring& url);

// Addresses that the update check may fetch: https with a host; UNC and file paths and every other
// scheme are refused. http to the host 127.0.0.1 passes only while a test allows it.
bool IsUpdateAddress(const std::wstring& url);

// Opens a web page ("open" verb, shown normally); anything but an http or https address is refused.
// True when the page was handed to the shell.
bool OpenWebAddress(const std::wstring& url, HWND owner);

// For tests: another feed address (empty restores the build's); loopback http for the update check;
// a page opener in place of the shell's (null restores it).
void SetUpdateFeedAddressForTest(const std::wstring& url);
void AllowLoopbackHttpForTest(bool allow);
using WebPageOpener = bool (*)(const std::wstring& url, HWND owner);
void SetWebPageOpenerForTest(WebPageOpener opener);
