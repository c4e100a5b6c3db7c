// Folder deletion and file version reading for the library and the program.
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "DeletableFolder.h"
#include "FileVersion.h"
#include "Raii.h"
#include "VantleApi.h"

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool StartsWithNoCase(const std::wstring& text, size_t at, const wchar_t* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (at + i >= text.size() || ::towupper(text[at + i]) != ::towupper(prefix[i])) return false;
    }
    return true;
}

// The path's folder names between backslashes; empty names (doubled backslashes) are left out.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t from = 0;
    while (from <= path.size()) {
        size_t to = path.find(L'\\', from);
        if (to == std::wstring::npos) to = path.size();
        if (to > from) parts.push_back(path.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

// A name of dots and blanks only ("." or ".." and what the system trims to them).
bool IsDotName(const std::wstring& name) { return name.find_first_not_of(L". ") == std::wstring::npos; }

bool FullPath(const std::wstring& path, std::wstring& full) {
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return false;
    full.assign(size, L'\0');
    DWORD got = ::GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (got == 0 || got >= size) return false;
    full.resize(got);
    return true;
}

}  // namespace

bool ResolveDeletableFolder(const wchar_t* folder, std::wstring& resolved) {
    resolved.clear();
    if (!folder || !*folder) return false;
    std::wstring path(folder);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    std::wstring full;
    size_t skip = 0;       // characters before the first name of the root
    size_t rootNames = 0;  // names that make up the root: "C:"; server and share; "UNC", server and share
    if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0) {
        // The system takes these as written: "." and ".." would be names, refused below.
        full = path;
        skip = 4;
        rootNames = StartsWithNoCase(path, 4, L"UNC\\") ? 3 : 1;
    } else if (path.compare(0, 2, L"\\\\") == 0) {
        if (!FullPath(path, full) || full.compare(0, 2, L"\\\\") != 0) return false;
        skip = 2;
        rootNames = 2;
    } else if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        if (!FullPath(path, full) || full.size() < 2 || !IsAsciiLetter(full[0]) || full[1] != L':') return false;
        rootNames = 1;
    } else {
        return false;  // relative, or relative to the current drive or its current folder
    }
    const std::vector<std::wstring> names = SplitPath(full.substr(skip));
    if (names.size() <= rootNames) return false;
    for (const std::wstring& name : names) {
        if (IsDotName(name)) return false;
    }
    while (full.size() > 1 && full.back() == L'\\') full.pop_back();
    resolved = full;
    return true;
}

namespace {

void DeleteTree(const std::wstring& base, BOOL removeSelf) {
    WIN32_FIND_DATAW fd;
    // A \\?\ path is taken as written, and "/" is no separator in it.
    const bool verbatim = base.compare(0, 4, L"\\\\?\\") == 0;
    raii::Find find(::FindFirstFileW((base + (verbatim ? L"\\*.*" : L"/*.*")).c_str(), &fd));
    if (find) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = base + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A linked folder is removed as a link; what it points at is never emptied.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    ::RemoveDirectoryW(path.c_str());
                else
                    DeleteTree(path, TRUE);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find.get(), &fd));
    }
    find.reset();
    if (removeSelf) ::RemoveDirectoryW(base.c_str());
}

}  // namespace

// Refuses what it must never empty: the program deletes its temporary folder with it, and
// that folder's parent may be the root of a drive or share.
void TDeleteDir(const wchar_t* folder, BOOL removeSelf) {
    std::wstring path;
    if (ResolveDeletableFolder(folder, path)) DeleteTree(path, removeSelf);
}

BOOL TGetFileVersion(const wchar_t* path, int* major, int* minor, int* build, int* revision) {
    return ReadFileVersion(path, major, minor, build, revision) ? TRUE : FALSE;
}
