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
