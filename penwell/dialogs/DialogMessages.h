// Messages that the program's dialogs, menus and pickers send to one another.
#pragma once
#include <windows.h>

// Sent; lParam = a window: nonzero when that window belongs to the receiver's chain of pop-ups.
#define WM_PENWELL_ISOWNWND (WM_USER + 2519)
// Posted by a menu entry to its menu; wParam = the entry button, 0 when the mouse left an entry.
#define WM_PENWELL_MENUHOVER (WM_USER + 2518)
// Posted by the colour picker to its notify window; wParam = 0xFFRRGGBB, or 0 for no colour.
#define WM_PENWELL_COLORCHOSEN (WM_USER + 5234)
