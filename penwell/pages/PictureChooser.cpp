#include "PictureChooser.h"

#include <commdlg.h>

#include <vector>

namespace {

std::wstring RealChooser(HWND owner) {
    // The filter's "|" separators become the dialog's NUL separators.
    std::wstring filter = L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|";
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    filter.push_back(L'\0');
    std::vector<wchar_t> path(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;  // 0x1800
    if (!::GetOpenFileNameW(&ofn)) return std::wstring();
    return path.data();
}

PictureChooser g_chooser = &RealChooser;

}  // namespace

std::wstring ChoosePictureFile(HWND owner) { return g_chooser(owner); }

void SetPictureChooser(PictureChooser chooser) { g_chooser = chooser ? chooser : &RealChooser; }
