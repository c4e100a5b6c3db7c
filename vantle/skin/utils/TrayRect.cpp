// Finds the screen rectangle of a program's icon in the notification area by reading the shell's tool bars.
#include <windows.h>
#include <commctrl.h>

#include "Raii.h"
#include "VantleApi.h"

namespace {

// A block of memory reserved in another process, released at the end of its scope.
class RemoteBlock {
public:
    RemoteBlock(HANDLE process, SIZE_T size)
        : process_(process), address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    ~RemoteBlock() {
        if (address_) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    void* get() const { return address_; }

private:
    HANDLE process_;
    void* address_;
};

#ifndef _WIN64
// True when this 32-bit process runs under the 64-bit system's emulation; the check is looked up at run time.
bool RunsUnderWow64() {
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow = FALSE;
    return fn && fn(::GetCurrentProcess(), &wow) && wow;
}
#endif

bool FindIconInToolbar(HWND toolbar, HWND iconOwner, RECT* out) {
    if (!toolbar) return false;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(toolbar, &pid);
    raii::Handle process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (!process) return false;
    RemoteBlock button(process.get(), 4096);
    RemoteBlock rect(process.get(), 16);
    if (!button.get() || !rect.get()) return false;

    // The item data word of the shell's button record: offset 16 in a 64-bit shell (this build,
    // or a 32-bit build on a 64-bit system), 12 in a 32-bit one. It points at the icon's record,
    // whose first word is the owner window.
#ifdef _WIN64
    const SIZE_T dataOffset = 16;
#else
    const SIZE_T dataOffset = RunsUnderWow64() ? 16 : 12;
#endif
    LRESULT count = ::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (!::SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(button.get())))
            continue;
        UINT_PTR data = 0;
        SIZE_T read = 0;
        if (!::ReadProcessMemory(process.get(), static_cast<BYTE*>(button.get()) + dataOffset, &data, sizeof(data),
                                 &read))
            continue;
        if (data == static_cast<UINT_PTR>(-1) || data == 0) continue;
        BYTE record[1024];
        if (!::ReadProcessMemory(process.get(), reinterpret_cast<void*>(data), record, sizeof(record), &read))
            continue;
        UINT_PTR owner = 0;
        memcpy(&owner, record, sizeof(owner));
        if (static_cast<DWORD>(owner) != static_cast<DWORD>(reinterpret_cast<UINT_PTR>(iconOwner))) continue;
        if (!::SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(rect.get())))
            return false;
        RECT r;
        if (!::ReadProcessMemory(process.get(), rect.get(), &r, sizeof(r), &read)) return false;
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ::MapWindowPoints(toolbar, nullptr, corners, 2);
        *out = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        return true;
    }
    return false;
}

}  // namespace

RECT* TGetTrayRect(RECT* out, HWND iconOwner) {
    if (!out) return out;
    *out = RECT{};
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    HWND notify = tray ? ::FindWindowExW(tray, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
    HWND pager = notify ? ::FindWindowExW(notify, nullptr, L"SysPager", nullptr) : nullptr;
    HWND toolbar = pager ? ::FindWindowExW(pager, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
    if (FindIconInToolbar(toolbar, iconOwner, out) && !::IsRectEmpty(out)) return out;
    *out = RECT{};
    HWND overflow = ::FindWindowW(L"NotifyIconOverflowWindow", nullptr);
    toolbar = overflow ? ::FindWindowExW(overflow, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
    if (!FindIconInToolbar(toolbar, iconOwner, out)) *out = RECT{};
    return out;
}
