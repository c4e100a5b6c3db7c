// Finds the screen rectangle of a program's icon in the notification area by reading the shell's tool bars.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "Raii.h"
#include "TrayRect.h"
#include "VantleApi.h"

namespace {

// A block of memory reserved in another process, released at the end of its scope.
class RemoteBlock {
public:
    // Holds the process handle without owning it, so the handle must outlive the block. A failed
    // allocation isn't reported here; get() then returns null.
    RemoteBlock(HANDLE process, SIZE_T size)
        : process_(process), address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
    ~RemoteBlock() {
        // MEM_RELEASE takes the base address with a size of 0 and frees the whole reservation.
        if (address_) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    // A copy would free the same remote address twice.
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    void* get() const { return address_; }

private:
    HANDLE process_;
    void* address_;
};

// Whether a process runs under the 64-bit system's emulation of 32-bit programs; the check is looked up at
// run time (absent on systems without it: no).
bool UnderEmulation(HANDLE process) {
    using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow = FALSE;
    return fn && fn(process, &wow) && wow;
}

HWND SystemRootFinder(const wchar_t* className) { return ::FindWindowW(className, nullptr); }

// Never null, since SetRootFinder puts the system's look-up back when handed null; TGetTrayRect
// can therefore call it unchecked.
tray::RootFinder g_findRoot = SystemRootFinder;

// FindWindowExW treats a null parent as the desktop, so a null must stop here. This lets look-ups
// be nested: one missing level makes the whole chain null.
HWND Child(HWND parent, const wchar_t* className) {
    return parent ? ::FindWindowExW(parent, nullptr, className, nullptr) : nullptr;
}

bool FindIconInToolbar(HWND toolbar, HWND iconOwner, RECT* out) {
    if (!toolbar) return false;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(toolbar, &pid);
    raii::Handle process(::OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;
    // The system doesn't carry these tool-bar messages' pointers across processes, so the tool bar
    // needs an address valid in its own process; the answer is then copied back with
    // ReadProcessMemory. Both blocks are declared after the process handle and so are freed before
    // it closes.
    RemoteBlock button(process.get(), 4096);
    // A RECT is four 32-bit values, 16 bytes in either width.
    RemoteBlock rect(process.get(), 16);
    if (!button.get() || !rect.get()) return false;

    // The tool bar writes its records in its own process's layout, whatever this build is.
    const bool shell64 = tray::ShellIs64Bit(process.get());
    const SIZE_T recordSize = shell64 ? sizeof(tray::Button64) : sizeof(tray::Button32);
    const SIZE_T itemSize = shell64 ? sizeof(tray::Item64) : sizeof(tray::Item32);
    LRESULT count = ::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // A button that can't be read is skipped, so it doesn't hide the icons after it.
        if (!::SendMessageW(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(button.get())))
            continue;
        // Sized for the larger layout; a 32-bit shell fills only the first 20 of its 32 bytes.
        BYTE record[sizeof(tray::Button64)] = {};
        SIZE_T read = 0;
        if (!::ReadProcessMemory(process.get(), button.get(), record, recordSize, &read) || read != recordSize)
            continue;
        // This address belongs to the shell's process and must never be dereferenced here, only
        // handed to ReadProcessMemory.
        const uintptr_t data = tray::ItemDataAddress(record, shell64);
        if (!data) continue;
        BYTE item[sizeof(tray::Item64)] = {};
        if (!::ReadProcessMemory(process.get(), reinterpret_cast<const void*>(data), item, itemSize, &read) ||
            read != itemSize)
            continue;
        if (!tray::ItemNamesOwner(item, shell64, iconOwner)) continue;
        // The first icon that names the owner decides the result: a failure from here on ends the
        // search instead of trying later buttons.
        if (!::SendMessageW(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(rect.get())))
            return false;
        RECT r;
        if (!::ReadProcessMemory(process.get(), rect.get(), &r, sizeof(r), &read) || read != sizeof(r)) return false;
        // The item rectangle is relative to the tool bar's client area; mapping both corners to a
        // null window gives screen coordinates.
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ::MapWindowPoints(toolbar, nullptr, corners, 2);
        *out = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        return true;
    }
    return false;
}

}  // namespace

namespace tray {

// The records as the shell writes them, pinned for both widths; this build's own record is one of them.
static_assert(sizeof(Button32) == 20 && offsetof(Button32, data) == 12, "32-bit button record");
// The data field sits at 4 + 4 + 1 + 1 + 6 = 16, where the six reserved bytes keep the 8-byte
// address aligned.
static_assert(sizeof(Button64) == 32 && offsetof(Button64, data) == 16, "64-bit button record");
static_assert(sizeof(Item32) == 24 && offsetof(Item32, owner) == 0, "32-bit tray item data");
static_assert(sizeof(Item64) == 32 && offsetof(Item64, owner) == 0 && offsetof(Item64, id) == 8,
              "64-bit tray item data");
#ifdef _WIN64
static_assert(sizeof(TBBUTTON) == sizeof(Button64) && offsetof(TBBUTTON, dwData) == offsetof(Button64, data),
              "this build's button record");
#else
static_assert(sizeof(TBBUTTON) == sizeof(Button32) && offsetof(TBBUTTON, dwData) == offsetof(Button32, data),
              "this build's button record");
#endif

bool ShellIs64Bit(HANDLE shellProcess) {
#ifndef _WIN64
    // Needed only in a 32-bit build: if this process isn't emulated, the system itself is 32-bit,
    // and the test below would wrongly report a 64-bit shell.
    if (!UnderEmulation(::GetCurrentProcess())) return false;  // a 32-bit system runs a 32-bit shell
#endif
    return !UnderEmulation(shellProcess);
}

uintptr_t ItemDataAddress(const void* record, bool shell64) {
    if (shell64) {
        uint64_t data = 0;
        memcpy(&data, static_cast<const BYTE*>(record) + offsetof(Button64, data), sizeof(data));
        // The last test matters in a 32-bit build, where 0x100000000 exceeds UINTPTR_MAX and gives
        // 0 rather than being cut to a wrong address.
        if (data == 0 || data == UINT64_MAX || data > UINTPTR_MAX) return 0;
        return static_cast<uintptr_t>(data);
    }
    uint32_t data = 0;
    memcpy(&data, static_cast<const BYTE*>(record) + offsetof(Button32, data), sizeof(data));
    return data == 0 || data == UINT32_MAX ? 0 : data;
}

bool ItemNamesOwner(const void* item, bool shell64, HWND owner) {
    uint64_t stored = 0;
    // With a 32-bit shell only the low four bytes are filled, and the rest stay zero from the
    // initialiser.
    memcpy(&stored, item, shell64 ? sizeof(uint64_t) : sizeof(uint32_t));
    return static_cast<uint32_t>(stored) == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner));
}

// Hands back the finder it replaces so that the caller can restore it afterwards.
RootFinder SetRootFinder(RootFinder finder) {
    RootFinder previous = g_findRoot;
    g_findRoot = finder ? finder : SystemRootFinder;
    return previous;
}

}  // namespace tray

RECT* TGetTrayRect(RECT* out, HWND iconOwner) {
    if (!out) return out;
    *out = RECT{};
    HWND toolbar = Child(Child(Child(g_findRoot(L"Shell_TrayWnd"), L"TrayNotifyWnd"), L"SysPager"), L"ToolbarWindow32");
    // An empty rectangle counts as not found, so the search goes on to the overflow window.
    if (FindIconInToolbar(toolbar, iconOwner, out) && !::IsRectEmpty(out)) return out;
    *out = RECT{};
    toolbar = Child(g_findRoot(L"NotifyIconOverflowWindow"), L"ToolbarWindow32");
    if (!FindIconInToolbar(toolbar, iconOwner, out)) *out = RECT{};
    return out;
}
