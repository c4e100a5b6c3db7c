// The name of the logged-in book and the password typed at login.
#include "CurrentBook.h"

#include <windows.h>

#include "ConfFile.h"
#include "SecretText.h"

std::wstring g_CurBookName;
std::wstring g_LoginPassword;

// The name in memory changes even when the result is false; only the stored one is then out of
// date.
bool SetCurrentBook(const std::wstring& name) {
    g_CurBookName = name;
    return ConfSetCurDBFile(name);
}

std::wstring GetCurrentBook() { return g_CurBookName; }

// The wipe comes first because a shorter new password would leave the old one's tail in the
// buffer.
void SetLoginPassword(const std::wstring& password) {
    WipeTextCapacity(g_LoginPassword);
    g_LoginPassword = password;
}

std::wstring GetLoginPassword() { return g_LoginPassword; }

void WipeLoginPassword() { WipeTextCapacity(g_LoginPassword); }

std::wstring GetDefaultTmpIdt() { return L"def_tmp"; }
