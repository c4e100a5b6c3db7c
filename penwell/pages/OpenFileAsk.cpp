/*
 * Runs the common file dialogs and returns the chosen path, open requests going through a
 * process-wide asker that leaves them to the system dialog while it is null.
 */
#include "OpenFileAsk.h"

#include <commdlg.h>

#include <vector>

std::wstring RunFileDialog(HWND owner, DWORD flags, const std::wstring& filter, const wchar_t* defaultExt, bool save) {
    std::wstring parts = filter;
    for (wchar_t& ch : parts)
        if (ch == L'|') ch = L'\0';
    // The dialog reads filter strings until an empty one, so this null and the one c_str() adds
    // close the list: "A|*.a" becomes A, null, *.a, null, null.
    parts.push_back(L'\0');
    std::vector<wchar_t> path(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = parts.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrDefExt = defaultExt;
    ofn.Flags = flags;
    if (!(save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn))) return std::wstring();
    return std::wstring(path.data());
}

namespace {

OpenFileAsker g_asker = nullptr;

}  // namespace

std::wstring AskOpenFile(HWND owner, DWORD flags, const std::wstring& filter) {
    return g_asker ? g_asker(owner, flags, filter) : RunFileDialog(owner, flags, filter, nullptr, false);
}

OpenFileAsker SetOpenFileAsker(OpenFileAsker asker) {
    OpenFileAsker previous = g_asker;
    g_asker = asker;
    return previous;
}
