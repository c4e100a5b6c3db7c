// The library-wide application colour as the editor reads it (selection fill).
// Application colour; to be folded into the library's theme settings.
#pragma once
#include <windows.h>

namespace vttheme {

// ARGB; 0xFF81D8CF until set.
DWORD AppColor();
void SetAppColor(DWORD argb);

}  // namespace vttheme
