// A drive letter and a UNC share of the test's own, each the root of a fresh temporary folder, so
// that what a function does to a drive or share root can be watched without risking a real one.
#pragma once
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "TempDir.h"

namespace scratch {

inline bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Wine's own conversions between Windows and Unix names, each giving a name allocated on the
// process heap; the empty name when the function or the name does not exist.
template <typename Out, typename In>
Out WineName(const char* function, const In* name) {
    using Fn = typename Out::value_type*(CDECL*)(const In*);
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), function)));
    typename Out::value_type* out = fn ? fn(name) : nullptr;
    if (!out) return Out();
    Out copy(out);
    ::HeapFree(::GetProcessHeap(), 0, out);
    return copy;
}

inline std::string UnixPath(const std::wstring& path) {
    return WineName<std::string>("wine_get_unix_file_name", path.c_str());
}
inline std::wstring DosPath(const std::string& path) {
    return WineName<std::wstring>("wine_get_dos_file_name", path.c_str());
}

// Wine's mount manager defines drive letters on Unix folders (what winecfg does); its request
// record as Wine 8 lays it out.
struct WineUnixDrive {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDev;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};

inline bool WineDefineDrive(wchar_t letter, const std::string& unixFolder) {
    HANDLE manager = ::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) return false;
    std::vector<char> request(sizeof(WineUnixDrive) + unixFolder.size() + 1, 0);
    WineUnixDrive* drive = reinterpret_cast<WineUnixDrive*>(request.data());
    drive->size = static_cast<ULONG>(request.size());
    drive->letter = static_cast<WCHAR>(letter - L'A' + L'a');
    drive->type = unixFolder.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
    drive->mountPointOffset = unixFolder.empty() ? 0 : static_cast<USHORT>(sizeof(WineUnixDrive));
    memcpy(request.data() + sizeof(WineUnixDrive), unixFolder.c_str(), unixFolder.size());
    DWORD done = 0;
    const DWORD code = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
    BOOL ok = ::DeviceIoControl(manager, code, request.data(), static_cast<DWORD>(request.size()), nullptr, 0, &done,
                                nullptr);
    ::CloseHandle(manager);
    return ok != FALSE;
}

// A free drive letter whose root is a fresh temporary folder: a Wine drive, or on Windows a
// substituted drive. Root() is empty when no letter could be defined.
class Drive {
public:
    Drive() {
        const DWORD used = ::GetLogicalDrives();
        for (wchar_t c = L'Y'; c >= L'M' && !letter_; --c) {
            if (used & (1u << (c - L'A'))) continue;
            const wchar_t device[3] = {c, L':', 0};
            const bool defined = UnderWine() ? WineDefineDrive(c, UnixPath(folder_.Path()))
                                             : ::DefineDosDeviceW(0, device, folder_.Path().c_str()) != FALSE;
            if (defined && ::GetFileAttributesW((std::wstring(device) + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES)
                letter_ = c;
        }
    }
    ~Drive() {
        if (!letter_) return;
        const wchar_t device[3] = {letter_, L':', 0};
        if (UnderWine())
            WineDefineDrive(letter_, std::string());
        else
            ::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device, folder_.Path().c_str());
    }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // "X:" of the drive, empty when none was defined.
    std::wstring Root() const { return letter_ ? std::wstring{letter_, L':'} : std::wstring(); }
    const TempDir& Folder() const { return folder_; }

private:
    TempDir folder_;
    wchar_t letter_ = 0;
};

// A share \\server\share of the test's own (Wine only: its folder under the prefix's UNC
// devices). Root() is empty where none can be made.
class Share {
public:
    Share() {
        if (!UnderWine()) return;
        std::string drives = UnixPath(L"C:\\");  // <prefix>/dosdevices/c:/
        const size_t at = drives.rfind("/c:");
        if (at == std::string::npos) return;
        const std::wstring unc = DosPath(drives.substr(0, at) + "/unc");
        if (unc.empty()) return;
        ::CreateDirectoryW(unc.c_str(), nullptr);
        server_ = L"pwtest" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(::GetTickCount64());
        serverFolder_ = unc + L"\\" + server_;
        if (!::CreateDirectoryW(serverFolder_.c_str(), nullptr)) serverFolder_.clear();
        if (serverFolder_.empty() || !::CreateDirectoryW((serverFolder_ + L"\\share").c_str(), nullptr)) return;
        ok_ = ::GetFileAttributesW((L"\\\\" + server_ + L"\\share").c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    ~Share() {
        if (!serverFolder_.empty()) RemoveTree(serverFolder_);
    }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    // "\\server\share" without a trailing backslash, empty when none was made.
    std::wstring Root() const { return ok_ ? L"\\\\" + server_ + L"\\share" : std::wstring(); }

private:
    std::wstring server_;
    std::wstring serverFolder_;
    bool ok_ = false;
};

}  // namespace scratch
