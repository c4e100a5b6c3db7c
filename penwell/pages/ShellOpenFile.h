// Opening a file with the shell's "open" verb, behind one replaceable opener so that tests see what is opened.
#pragma once
#include <string>

using FileOpener = void (*)(const std::wstring& path);

// Opens the file with the desktop window as parent and SW_SHOW.
void OpenFileWithShell(const std::wstring& path);
// Replaces the shell (null puts ShellExecuteW back); returns the previous opener.
FileOpener SetFileOpener(FileOpener opener);
