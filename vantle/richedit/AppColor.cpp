// Application colour; to be folded into the library's theme settings.
#include "AppColor.h"

namespace vttheme {
namespace {
DWORD g_appColor = 0xFF81D8CF;
}
DWORD AppColor() { return g_appColor; }
void SetAppColor(DWORD argb) { g_appColor = argb; }
}  // namespace vttheme
