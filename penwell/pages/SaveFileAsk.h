// The save-file dialog of the page exports, behind one replaceable asker so that tests choose the file.
#pragma once
#include <windows.h>

#include <string>

// Shows the system's save-file dialog owned by `owner` with a default extension (without dot) and a filter
// whose parts are separated by '|'; the chosen path, or empty when nothing was chosen. It does not ask
// about an existing file: the caller does, in the program's own message box.
using SaveFileAsker = std::wstring (*)(HWND owner, const std::wstring& defaultExt, const std::wstring& filter);

std::wstring AskSaveFile(HWND owner, const std::wstring& defaultExt, const std::wstring& filter);
// Replaces the dialog (null puts the system's back); returns the previous asker.
SaveFileAsker SetSaveFileAsker(SaveFileAsker asker);
