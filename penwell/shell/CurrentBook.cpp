// The name of the logged-in book and the password typed at login.
#include "CurrentBook.h"

#include <windows.h>

#include "ConfFile.h"

std::wstring g_CurBookName;
std::wstring g_LoginPassword;

bool SetCurrentBook(const std::wstring& name) {
    g_CurBookName = name;
    return ConfSetCurDBFile(name);
}

std::wstring GetCurrentBook() { return g_CurBookName; }

void SetLoginPassword(const std::wstring& password) {
    if (!g_LoginPassword.empty()) ::SecureZeroMemory(&g_LoginPassword[0], g_LoginPassword.size() * sizeof(wchar_t));
    g_LoginPassword = password;
}

std::wstring GetLoginPassword() { return g_LoginPassword; }

std::wstring GetDefaultTmpIdt() { return L"def_tmp"; }
