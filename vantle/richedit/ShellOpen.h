// Opening a file or an address with the shell's verb "open", through one replaceable opener.
#pragma once
#include <windows.h>

#include <string>

// Receives what ShellExecuteW would: the verb and the file or address, no parameters or folder, SW_SHOW.
using ShellOpener = void (*)(const wchar_t* verb, const wchar_t* target);

// Opens the target with the current opener (ShellExecuteW unless replaced).
void ShellOpen(const wchar_t* target);
// Replaces the opener (null puts ShellExecuteW back); returns the previous one.
ShellOpener SetShellOpener(ShellOpener opener);

// An address the editor may hand to the shell: "http://", "https://" and "mailto:" addresses as they
// are, "www." addresses with "http://" before them; empty for anything else (files, other schemes).
std::wstring ShellAddressOfLink(const std::wstring& link);
