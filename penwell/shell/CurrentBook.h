// The logged-in book, the password typed at login and the key of a book's current template.
#pragma once
#include <string>

extern std::wstring g_CurBookName;   // file title of the logged-in book, without ".ddb"
extern std::wstring g_LoginPassword;  // typed at login (trimmed); only in memory, never logged or shown

// Sets the logged-in book and stores it as CurDBFile of "conf.xml"; false when that could not be written.
bool SetCurrentBook(const std::wstring& name);
std::wstring GetCurrentBook();

// Replaces the login password, wiping the old one from memory.
void SetLoginPassword(const std::wstring& password);
std::wstring GetLoginPassword();
// Wipes the login password from memory, spare capacity included.
void WipeLoginPassword();

// "def_tmp": the Idt of the current page template's row in T_TmpS of a book.
std::wstring GetDefaultTmpIdt();
