// The library-wide theme values and the TSetApp* exports that set them.
#include "AppTheme.h"

#include "TSub.h"
#include "VantleApi.h"

namespace {

DWORD g_appColor = 0xFF81D8CF;
DWORD g_appTextColor = 0xF5000000;
HINSTANCE g_appIconModule = nullptr;
int g_appIconId = 0;
std::wstring g_appUiFont = L"宋体";

}  // namespace

DWORD GetAppColor() { return g_appColor; }
DWORD GetAppTextColor() { return g_appTextColor; }
HINSTANCE GetAppIconModule() { return g_appIconModule; }
int GetAppIconId() { return g_appIconId; }
std::wstring GetAppUiFont() { return g_appUiFont; }

// The window argument is not used: the colour is library-wide.
VANTLE_API void TSetAppColor(HWND, DWORD argb) {
    g_appColor = argb;
    SetColorEverywhere(argb);
    RepaintAllTopWindows();
}

VANTLE_API void TSetAppTextColor(HWND, DWORD argb) {
    g_appTextColor = argb;
    SetTextColorEverywhere(argb);
    RepaintAllTopWindows();
}

VANTLE_API void TSetAppIcon(HINSTANCE module, int resourceId) {
    g_appIconModule = module;
    g_appIconId = resourceId;
}

VANTLE_API void TSetAppUI_Font(const wchar_t* face, BOOL repaint) {
    g_appUiFont = face ? face : L"";
    if (repaint) RepaintAllTopWindows();
}
