// The functions that Vantle.dll exports to Penwell (imported by ordinal; see Vantle.def).
#pragma once
#include <windows.h>

// Exports use the C calling convention on both architectures, so that the names in
// Vantle.def need no stdcall decoration.
#define VANTLE_API extern "C"

VANTLE_API int TVantleVersion();

// Window tests and conversions.
VANTLE_API BOOL TIsChildWnd(HWND wnd);
VANTLE_API void TScreenToClient(HWND wnd, RECT* rect);

// Window and system utilities: roots, layering, class registration, placement, tray, folders, versions.
VANTLE_API HWND TGetRoot(HWND wnd);
VANTLE_API BOOL TIsLayered(HWND wnd);
VANTLE_API BOOL TRegisterClass(const wchar_t* className, HINSTANCE module, WNDPROC proc);
VANTLE_API RECT* TToParentRect(RECT* out, HWND wnd);
VANTLE_API RECT* TGetRectMenuPosE(RECT* out, RECT anchor, RECT popup, double fx, double fy, int clampMode,
                                  int extraWidth);
VANTLE_API RECT* TGetRectMenuPos(RECT* out, RECT anchor, RECT popup, double fx, double fy, int clampMode);
VANTLE_API RECT* TGetTrayRect(RECT* out, HWND iconOwner);
VANTLE_API void TDeleteDir(const wchar_t* folder, BOOL removeSelf);
VANTLE_API BOOL TGetFileVersion(const wchar_t* path, int* major, int* minor, int* build, int* revision);
