// ScrollCaller.dll: a module that tests load after the scroll-bar interception is in place; it calls the
// scroll-bar functions through its own import table.
#include <windows.h>

extern "C" {

__declspec(dllexport) int CallerSetScrollInfo(HWND wnd, int bar, const SCROLLINFO* info) {
    return ::SetScrollInfo(wnd, bar, info, TRUE);
}

__declspec(dllexport) int CallerGetScrollPos(HWND wnd, int bar) { return ::GetScrollPos(wnd, bar); }

// What this module's import slot of GetScrollPos holds now.
__declspec(dllexport) void* CallerImportedGetScrollPos() { return reinterpret_cast<void*>(&::GetScrollPos); }

}  // extern "C"
