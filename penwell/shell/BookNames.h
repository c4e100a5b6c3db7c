// Book names and passwords: the one white-space definition, the name check of creation and rename, the password rule.
#pragma once
#include <string>

#include "TextUtils.h"  // SameTextIgnoringCase, used with the names

// The white space that the login's trim removes from both ends of a password, and the book dialogs from names.
bool IsBlankChar(wchar_t c);
std::wstring TrimBlanks(const std::wstring& text);

constexpr size_t kMaxPasswordLength = 32;
// A password that the login can give back as typed: empty, or at most 32 characters without any white space.
bool IsUsablePassword(const std::wstring& password);

// True when `name` can be the file title of a book in `dataFolder`: not empty; none of \ / : * ? " < > |;
// no control character; no device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$), with or
// without an extension; no dot or blank at its end; and the book's path with its longest SQLite side file
// short enough for the system.
bool IsValidBookName(const std::wstring& dataFolder, const std::wstring& name);
