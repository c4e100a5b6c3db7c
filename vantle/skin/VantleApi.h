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

// Skinning: the subclassing core and automatic attaching.
VANTLE_API BOOL TSubApp(HINSTANCE hookModule);
VANTLE_API BOOL TSubWnd(HWND wnd);
VANTLE_API int TSubWndAddType(HWND wnd, UINT bits);

// Repainting: the off-screen compositor's messages, its paint request and the repaint exports.
#define TM_INVALIDATE (WM_USER + 8977)
#define TM_PAINT (WM_USER + 8978)
#define TM_REDRAWALL (WM_USER + 8979)
#define TM_PAINTTODC (WM_USER + 8980)
#define TM_PAINTTREE (WM_USER + 8981)
#define TM_AUTOFITDONE (WM_USER + 8982)
#define TM_LAYEREDUPDATED (WM_USER + 8983)

// Answer bits of TM_PAINTTODC and the request's flags.
#define TPAINT_NONCLIENT 1u
#define TPAINT_CLIENT 2u
#define TPAINT_NOCHILDREN 4u

// Sent by pointer in lParam of TM_PAINTTODC and TM_PAINTTREE.
struct TPaintRequest {
    RECT area;           // receiver's client coordinates; the target's (0, 0) is the area's top-left corner
    HDC hdc;             // 32-bit premultiplied surface to paint into
    DWORD flags;         // TPAINT_NONCLIENT / TPAINT_CLIENT: that part is painted already
    DWORD childrenOnly;  // TM_PAINTTREE only: paint the children but not the window
};

VANTLE_API LRESULT TDoInvalidate(HWND wnd, RECT rect);
VANTLE_API LRESULT TDoPaint(HWND wnd, RECT rect);
VANTLE_API int TDoInvalidateAndPaint(HWND wnd, int left, int top, int right, int bottom);
VANTLE_API BOOL TDoInvalidateShadow(HWND wnd);
VANTLE_API int TPaintHDC(HWND wnd, HDC target, RECT area, DWORD childrenOnly);
