#include "FileUtils.h"

#include <windows.h>

#include "Raii.h"

void ListFiles(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& list) {
    std::wstring base = folder;
    if (base.empty() || (base.back() != L'\\' && base.back() != L'/')) base += L'\\';
    WIN32_FIND_DATAW data;
    raii::Find find(::FindFirstFileW((base + pattern).c_str(), &data));
    if (!find) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
        list.push_back(base + data.cFileName);
    } while (::FindNextFileW(find.get(), &data));
}

bool QueryFileVersion(const std::wstring& path, int* major, int* minor, int* build, int* revision) {
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return false;
    std::vector<BYTE> buffer(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, buffer.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(buffer.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    if (major) *major = HIWORD(info->dwFileVersionMS);
    if (minor) *minor = LOWORD(info->dwFileVersionMS);
    if (build) *build = HIWORD(info->dwFileVersionLS);
    if (revision) *revision = LOWORD(info->dwFileVersionLS);
    return true;
}
