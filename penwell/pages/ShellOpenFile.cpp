/*
 * Routes each open request through one replaceable function pointer that is never null.
 */
#include "ShellOpenFile.h"

#include <windows.h>
#include <shellapi.h>

namespace {

void ShellOpen(const std::wstring& path) {
    ::ShellExecuteW(::GetDesktopWindow(), L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
}

FileOpener g_opener = &ShellOpen;

}  // namespace

void OpenFileWithShell(const std::wstring& path) { g_opener(path); }

FileOpener SetFileOpener(FileOpener opener) {
    // The built-in opener is reported as null, which SetFileOpener turns back into ShellOpen.
    const FileOpener previous = g_opener == &ShellOpen ? nullptr : g_opener;
    g_opener = opener ? opener : &ShellOpen;
    return previous;
}
