// Deleting and renaming books with their side files.
#include "BookFiles.h"

#include <windows.h>

#include <vector>

#include "BookNames.h"


namespace {

const wchar_t* const kSideSuffixes[] = {L"-journal", L"-wal", L"-shm"};

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool BookFileTaken(const std::wstring& path) {
    if (Exists(path)) return true;
    for (const wchar_t* suffix : kSideSuffixes)
        if (Exists(path + suffix)) return true;
    return false;
}

bool DeleteBookFiles(const std::wstring& path) {
    if (!::DeleteFileW(path.c_str()) && Exists(path)) return false;
    // A side file without its book would be taken for the journal of the next book of that name.
    for (const wchar_t* suffix : kSideSuffixes) ::DeleteFileW((path + suffix).c_str());
    return true;
}

bool MoveBookFiles(const std::wstring& from, const std::wstring& to) {
    // A change of letter case alone renames the book's own files.
    if (!SameTextIgnoringCase(from, to) && BookFileTaken(to)) return false;
    std::vector<std::pair<std::wstring, std::wstring>> moved;
    bool ok = ::MoveFileExW(from.c_str(), to.c_str(), 0) != FALSE;
    if (ok) moved.emplace_back(from, to);
    for (const wchar_t* suffix : kSideSuffixes) {
        if (!ok) break;
        const std::wstring a = from + suffix, b = to + suffix;
        if (!Exists(a)) continue;
        ok = ::MoveFileExW(a.c_str(), b.c_str(), 0) != FALSE;
        if (ok) moved.emplace_back(a, b);
    }
    if (ok) return true;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) ::MoveFileExW(it->second.c_str(), it->first.c_str(), 0);
    return false;
}
