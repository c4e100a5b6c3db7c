// Book list of the login.
#include "LoginBooks.h"

#include <windows.h>

#include <algorithm>

#include "AppFiles.h"
#include "BookNames.h"
#include "FileUtils.h"

namespace {

std::wstring WithBackslash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

}  // namespace

// An empty folder gives an empty list before any search, since a bare "*.ddb" would look in the
// current directory.
std::vector<std::wstring> ListBookNames(const std::wstring& dataFolder) {
    std::vector<std::wstring> files;
    std::vector<std::wstring> names;
    if (dataFolder.empty()) return names;
    ListFiles(WithBackslash(dataFolder), L"*.ddb", files);
    for (const std::wstring& path : files) {
        // "*.ddb" also matches longer extensions through short names ("x.ddbak"): only ".ddb" counts.
        if (!SameTextIgnoringCase(GetFileExt(path), L".ddb")) continue;
        const size_t slash = path.find_last_of(L"\\/");
        std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        // Cuts at the last dot only: "My.Notes.ddb" gives "My.Notes", and ".ddb" gives an empty
        // name that is skipped.
        name = name.substr(0, name.find_last_of(L'.'));
        if (!name.empty()) names.push_back(name);
    }
    // Sorts by the user's language rules. Names that differ only in letter case count as equal, so
    // neither is less than the other, as std::sort requires.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                                b.c_str(), static_cast<int>(b.size())) == CSTR_LESS_THAN;
    });
    return names;
}

// A remembered book that no longer exists falls back to index 0, as does an empty remembered name.
int PreselectBook(const std::vector<std::wstring>& names, const std::wstring& remembered) {
    if (names.empty()) return -1;
    if (!remembered.empty())
        for (size_t i = 0; i < names.size(); ++i)
            if (SameTextIgnoringCase(names[i], remembered)) return static_cast<int>(i);
    return 0;
}

// "D:\Data" and "Notes" give "D:\Data\Notes.ddb". Names with separators or a colon are refused
// because they could lead out of the data folder; callers have to test for the empty result.
std::wstring BookFilePath(const std::wstring& dataFolder, const std::wstring& name) {
    if (dataFolder.empty() || name.empty() || name == L"." || name == L"..") return std::wstring();
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return std::wstring();
    return WithBackslash(dataFolder) + name + L".ddb";
}

std::wstring TrimPassword(const std::wstring& text) { return TrimBlanks(text); }
