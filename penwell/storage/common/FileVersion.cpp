/*
 * Loads a file's version resource into memory and takes the four numbers from its fixed part. The
 * out-pointers are written only after every step has succeeded.
 */
#include "FileVersion.h"

#include <windows.h>

#include <vector>

bool ReadFileVersion(const wchar_t* path, int* major, int* minor, int* build, int* revision) {
    if (!path) return false;
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return false;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(path, 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The path "\" selects the fixed root block. The pointer returned leads into block, which must
    // therefore outlive the reads below.
    if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    // Most significant half: major.minor; least significant half: build.revision.
    if (major) *major = HIWORD(info->dwFileVersionMS);
    if (minor) *minor = LOWORD(info->dwFileVersionMS);
    if (build) *build = HIWORD(info->dwFileVersionLS);
    if (revision) *revision = LOWORD(info->dwFileVersionLS);
    return true;
}
