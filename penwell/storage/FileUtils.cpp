/*
 * Lists a folder's files through a Win32 find handle and hands version queries on to
 * ReadFileVersion.
 */
#include "FileUtils.h"

#include "FileVersion.h"

#include <windows.h>

#include "Raii.h"

void ListFiles(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& list) {
    std::wstring base = folder;
    // Either slash counts as a separator: "C:/a" becomes "C:/a\", while "C:/a/" stays.
    if (base.empty() || (base.back() != L'\\' && base.back() != L'/')) base += L'\\';
    WIN32_FIND_DATAW data;
    raii::Find find(::FindFirstFileW((base + pattern).c_str(), &data));
    // No match and an unreadable folder look the same: the list keeps what it held.
    if (!find) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
        list.push_back(base + data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
}

bool QueryFileVersion(const std::wstring& path, int* major, int* minor, int* build, int* revision) {
    return ReadFileVersion(path.c_str(), major, minor, build, revision);
}
