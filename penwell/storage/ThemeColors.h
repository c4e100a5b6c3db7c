// The theme colours that every drawing of the program reads: the application colour and the text colour.
#pragma once
#include <windows.h>

extern DWORD g_AppColor;      // ARGB, initially 0xFF81D8CF
extern DWORD g_AppColorText;  // ARGB, initially 0xFF000000

// The colour with its alpha multiplied by factor, the product cut to a whole number.
inline DWORD ScaleAlpha(DWORD argb, double factor) {
    const DWORD a = static_cast<DWORD>(static_cast<double>(argb >> 24) * factor);
    return (argb & 0x00FFFFFFu) | ((a > 255 ? 255 : a) << 24);
}
