// The reader behind TGetTrayRect: the shell's button and tray item layouts, and the look-up of the tray windows.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tray {

// A tool-bar button record (TBBUTTON) as a 32-bit shell writes it.
struct Button32 {
    int32_t bitmap;
    int32_t command;
    uint8_t state;
    uint8_t style;
    uint8_t reserved[2];
    uint32_t data;  // address of the icon's item data
    int32_t string;
};

// The same record as a 64-bit shell writes it.
struct Button64 {
    int32_t bitmap;
    int32_t command;
    uint8_t state;
    uint8_t style;
    uint8_t reserved[6];
    uint64_t data;
    int64_t string;
};

// The shell's item data of a notification-area icon, whose first word names the icon's owner window.
struct Item32 {
    uint32_t owner;
    uint32_t id;
    uint32_t callbackMessage;
    uint32_t reserved[2];
    uint32_t icon;
};

struct Item64 {
    uint64_t owner;
    uint32_t id;
    uint32_t callbackMessage;
    uint32_t reserved[2];
    uint64_t icon;
};

// Whether the process holding the shell's tool bar keeps 64-bit records.
bool ShellIs64Bit(HANDLE shellProcess);

// The address of a button's item data in a record of the shell's layout; 0 when the button has none
// (0 or -1) or when the address lies beyond what this process can reach (it is never truncated).
uintptr_t ItemDataAddress(const void* record, bool shell64);

// Whether item data of the shell's layout names that owner window (window handles compare in 32 bits).
bool ItemNamesOwner(const void* item, bool shell64, HWND owner);

// Finds the shell's top-level windows by class ("Shell_TrayWnd", "NotifyIconOverflowWindow").
using RootFinder = HWND (*)(const wchar_t* className);
// Replaces the finder (tests hand in a tree of their own); null restores the system's look-up. The previous one.
RootFinder SetRootFinder(RootFinder finder);

}  // namespace tray
