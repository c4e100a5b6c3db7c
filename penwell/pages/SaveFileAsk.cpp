#include "SaveFileAsk.h"

#include <commdlg.h>

#include <vector>

namespace {

std::wstring SystemSaveFile(HWND owner, const std::wstring& defaultExt, const std::wstring& filter) {
    std::wstring parts = filter;
    for (wchar_t& ch : parts)
        if (ch == L'|') ch = L'\0';
    parts.push_back(L'\0');
    std::vector<wchar_t> path(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = parts.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrDefExt = defaultExt.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetSaveFileNameW(&ofn)) return std::wstring();
    return std::wstring(path.data());
}

SaveFileAsker g_asker = nullptr;

}  // namespace

std::wstring AskSaveFile(HWND owner, const std::wstring& defaultExt, const std::wstring& filter) {
    return g_asker ? g_asker(owner, defaultExt, filter) : SystemSaveFile(owner, defaultExt, filter);
}

SaveFileAsker SetSaveFileAsker(SaveFileAsker asker) {
    SaveFileAsker previous = g_asker;
    g_asker = asker;
    return previous;
}
