// Theme colours and UI font: the stored values applied at start and every change written through.
#include "ThemeSettings.h"

#include "Connections.h"
#include "DbNames.h"
#include "SqlFunctions.h"
#include "TextUtils.h"
#include "VantleApi.h"

namespace {
const wchar_t kDefaultUiFont[] = L"宋体";
}

bool ParseStoredColor(const std::wstring& text, DWORD* argb) {
    // The largest value, 4294967295, has ten digits. The limit also keeps the sum far from
    // overflowing 64 bits, but leading zeros beyond ten characters are refused too.
    if (text.empty() || text.size() > 10) return false;
    unsigned long long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    // Ten digits can still be too large: 4294967296 is refused only here.
    if (value > 0xFFFFFFFFull) return false;
    if (argb) *argb = static_cast<DWORD>(value);
    return true;
}

void LoadAppSettings() {
    CSqlite& db = GetUserDataDb();
    DWORD color = 0;
    // A value up to 255 has nothing above its lowest byte and is skipped, as is text that does not
    // parse. The colour in use then stays and nothing is written back.
    if (ParseStoredColor(SysConfGet(db, db::key::kAppColor, nullptr), &color) && color > 255)
        ChangeAppColor(color, nullptr);
    if (ParseStoredColor(SysConfGet(db, db::key::kAppColorText, nullptr), &color) && color > 255)
        ChangeAppTextColor(color, nullptr);
    std::wstring face = SysConfGet(db, db::key::kUiFont, nullptr);
    if (face.empty()) face = kDefaultUiFont;
    ChangeUiFont(face, nullptr);
}

bool ChangeAppColor(DWORD argb, HWND owner) {
    // The colour takes effect before it is stored, so a false result means that it holds for this
    // run but was not saved.
    g_AppColor = argb;
    TSetAppColor(owner, argb);
    return SysConfSet(GetUserDataDb(), db::key::kAppColor, UIntToText(argb), owner);
}

bool ChangeAppTextColor(DWORD argb, HWND owner) {
    g_AppColorText = argb;
    TSetAppTextColor(owner, argb);
    return SysConfSet(GetUserDataDb(), db::key::kAppColorText, UIntToText(argb), owner);
}

bool ChangeUiFont(const std::wstring& face, HWND owner) {
    TSetAppUI_Font(face.c_str(), FALSE);
    return SysConfSet(GetUserDataDb(), db::key::kUiFont, face, owner);
}
