// Scroll-bar function replacements through import-table patching: windows with a TWnd are answered
// from its own bars, every other window by the system.
#include "ScrollReplacements.h"

#include "ImportPatch.h"
#include "TWnd.h"

namespace {

using SetInfoFn = int(WINAPI*)(HWND, int, LPCSCROLLINFO, BOOL);
using GetInfoFn = BOOL(WINAPI*)(HWND, int, LPSCROLLINFO);
using SetPosFn = int(WINAPI*)(HWND, int, int, BOOL);
using GetPosFn = int(WINAPI*)(HWND, int);

// One patch per replaced function. The System functions read the saved originals from these, and
// the install, remove and query functions below work on the same four.
intercept::ImportPatch g_setInfo, g_getInfo, g_setPos, g_getPos;

// The system's function: the saved original while a patch stands, else looked up in user32
// (never through this module's own import slot, which may hold the replacement).
template <typename Fn>
__attribute__((noinline)) Fn SystemFunction(const intercept::ImportPatch& patch, const char* name) {
    // The fallback lookup keeps the System functions usable before the patches are installed and
    // after they are taken out.
    if (void* original = patch.Original()) return reinterpret_cast<Fn>(original);
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

int WINAPI ReplacementSetScrollInfo(HWND wnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    // A skinned window is answered by its TWnd, which is not given the redraw flag. The other
    // windows go through SystemSetScrollInfo because a plain SetScrollInfo call could come back
    // here through a patched import slot and recurse without end.
    if (TWnd* skin = FindTWnd(wnd)) return skin->SetScrollBar(bar, info);
    return SystemSetScrollInfo(wnd, bar, info, redraw);
}
BOOL WINAPI ReplacementGetScrollInfo(HWND wnd, int bar, LPSCROLLINFO info) {
    if (TWnd* skin = FindTWnd(wnd)) return skin->GetScrollBar(bar, info);
    return SystemGetScrollInfo(wnd, bar, info);
}
int WINAPI ReplacementSetScrollPos(HWND wnd, int bar, int pos, BOOL redraw) {
    if (TWnd* skin = FindTWnd(wnd)) return skin->SetScrollBarPos(bar, pos);
    return SystemSetScrollPos(wnd, bar, pos, redraw);
}
int WINAPI ReplacementGetScrollPos(HWND wnd, int bar) {
    // Reads the position straight from the skin's vertical or horizontal bar data; another bar
    // value, such as SB_CTL, yields 0.
    if (TWnd* skin = FindTWnd(wnd)) return bar == SB_VERT ? skin->vertical.nPos : bar == SB_HORZ ? skin->horizontal.nPos : 0;
    return SystemGetScrollPos(wnd, bar);
}

}  // namespace

int SystemSetScrollInfo(HWND wnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    auto fn = SystemFunction<SetInfoFn>(g_setInfo, "SetScrollInfo");
    // When neither a saved original nor the user32 export is found, the call ends as 0 instead of
    // jumping through a null pointer. The three functions below do the same.
    return fn ? fn(wnd, bar, info, redraw) : 0;
}
BOOL SystemGetScrollInfo(HWND wnd, int bar, LPSCROLLINFO info) {
    auto fn = SystemFunction<GetInfoFn>(g_getInfo, "GetScrollInfo");
    return fn ? fn(wnd, bar, info) : FALSE;
}
int SystemSetScrollPos(HWND wnd, int bar, int pos, BOOL redraw) {
    auto fn = SystemFunction<SetPosFn>(g_setPos, "SetScrollPos");
    return fn ? fn(wnd, bar, pos, redraw) : 0;
}
int SystemGetScrollPos(HWND wnd, int bar) {
    auto fn = SystemFunction<GetPosFn>(g_getPos, "GetScrollPos");
    return fn ? fn(wnd, bar) : 0;
}

bool InstallScrollReplacements() {
    bool ok = true;
    // A patch that already stands is skipped and leaves ok as it is, so a repeated call installs
    // just what is still absent. Since &= does not short-circuit, one failed install makes the
    // result false but the remaining functions are still tried.
    if (!g_setInfo.Installed())
        ok &= g_setInfo.Install("user32.dll", "SetScrollInfo", reinterpret_cast<void*>(&ReplacementSetScrollInfo));
    if (!g_getInfo.Installed())
        ok &= g_getInfo.Install("user32.dll", "GetScrollInfo", reinterpret_cast<void*>(&ReplacementGetScrollInfo));
    if (!g_setPos.Installed())
        ok &= g_setPos.Install("user32.dll", "SetScrollPos", reinterpret_cast<void*>(&ReplacementSetScrollPos));
    if (!g_getPos.Installed())
        ok &= g_getPos.Install("user32.dll", "GetScrollPos", reinterpret_cast<void*>(&ReplacementGetScrollPos));
    return ok;
}

void RemoveScrollReplacements() {
    // Each patch is removed independently of the others, so an install that succeeded only in part
    // is undone as well.
    g_setInfo.Remove();
    g_getInfo.Remove();
    g_setPos.Remove();
    g_getPos.Remove();
}

bool ScrollReplacementsInstalled() {
    // A partial install counts as not installed; calling InstallScrollReplacements again then
    // retries the absent ones.
    return g_setInfo.Installed() && g_getInfo.Installed() && g_setPos.Installed() && g_getPos.Installed();
}
