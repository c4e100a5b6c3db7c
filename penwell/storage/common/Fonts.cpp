/*
 * Lets GDI enumerate the families on the desktop window's device context. AddFamily receives the
 * caller's list through the callback parameter and puts each new face straight in its place, so
 * the list must be sorted on entry.
 */
#include "Fonts.h"

#include <cwchar>

#include "Raii.h"

namespace {

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto& list = *reinterpret_cast<std::vector<std::wstring>*>(param);
    const wchar_t* face = font->lfFaceName;
    if (!face[0]) return 1;
    for (auto it = list.begin(); it != list.end(); ++it) {
        int order = _wcsicmp(it->c_str(), face);
        if (order == 0) return 1;
        // The first larger entry marks the place; returning at once matters because insert
        // invalidates the iterator.
        if (order > 0) {
            list.insert(it, face);
            return 1;
        }
    }
    list.push_back(face);
    return 1;
}

}  // namespace

void ListFontFamilies(std::vector<std::wstring>& list, BYTE charSet) {
    raii::WindowDc dc(::GetDesktopWindow());
    if (!dc) return;
    LOGFONTW font = {};
    font.lfCharSet = charSet;
    ::EnumFontFamiliesExW(dc.get(), &font, AddFamily, reinterpret_cast<LPARAM>(&list), 0);
}
