// The file dialogs of the page windows; the open-file one behind a replaceable asker so that tests choose the file.
#pragma once
#include <windows.h>

#include <string>

// Shows an open-file dialog owned by `owner` with the OFN flags and a filter whose parts are separated by
// '|'; the chosen path, or empty when nothing was chosen.
using OpenFileAsker = std::wstring (*)(HWND owner, DWORD flags, const std::wstring& filter);

std::wstring AskOpenFile(HWND owner, DWORD flags, const std::wstring& filter);
// Replaces the dialog (null puts the system's back); returns the previous asker.
OpenFileAsker SetOpenFileAsker(OpenFileAsker asker);

// The system's open-file (save false) or save-file dialog owned by `owner` with the OFN flags, a filter whose
// parts are separated by '|' and a default extension (null: none); the chosen path, or empty.
std::wstring RunFileDialog(HWND owner, DWORD flags, const std::wstring& filter, const wchar_t* defaultExt, bool save);
