/*
 * Finds the program's own path and folder, splits off extensions and composes file names not yet
 * taken. MakeUniqueFileName gets its stamp from the local time and a counter shared by all
 * threads, then tries names against the folder. It returns a name only and creates no file.
 */
#include "AppFiles.h"

#include <atomic>
#include <cwchar>
#include <vector>

std::wstring GetExePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::wstring();
        // A length equal to the buffer size means the path was cut, so the call is repeated with
        // twice the room.
        if (n < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    return std::wstring(buffer.data());
}

std::wstring GetExeFolder() {
    const std::wstring path = GetExePath();
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring FormatUniqueStamp(const std::wstring& prefix, const SYSTEMTIME& t, unsigned counter) {
    wchar_t text[96];
    std::swprintf(text, 96, L"_%04u%02u%02u_%02u%02u%02u_%u_%u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, t.wMilliseconds, counter);
    return prefix + text;
}

namespace {
std::atomic<unsigned> g_uniqueCounter{0};
}

std::wstring MakeUniqueFileName(const std::wstring& prefix, const std::wstring& folder,
                                const std::wstring& name, const std::wstring& extension) {
    // CreateDirectoryW makes only the last level, so the parent folder must exist already.
    if (!folder.empty() && ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        ::CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring stamp;
    if (!prefix.empty()) {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        stamp = FormatUniqueStamp(prefix, now, g_uniqueCounter.fetch_add(1));
    }
    std::wstring result = stamp + name + extension;
    if (folder.empty()) return result;
    // The folder and the name are joined as they stand, so the folder must end with a backslash.
    for (unsigned n = 1; ::GetFileAttributesW((folder + result).c_str()) != INVALID_FILE_ATTRIBUTES; ++n) {
        // Without a prefix, a taken a.txt leads to a_1.txt and then a_2.txt; with one, the stamp
        // and an underscore come first.
        result = (stamp.empty() ? std::wstring() : stamp + L"_") + name + L"_" + std::to_wstring(n) + extension;
    }
    return result;
}

std::wstring GetFileExt(const std::wstring& path) {
    size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos) return std::wstring();
    size_t slash = path.find_last_of(L"\\/");
    // In C:\a.b\file the last dot lies before the last slash and so belongs to a folder.
    if (slash != std::wstring::npos && slash > dot) return std::wstring();
    return path.substr(dot);
}
