#include "PictureChooser.h"

#include <commdlg.h>

#include "OpenFileAsk.h"

namespace {

// The page windows' open-file dialog, with the picture filter.
std::wstring RealChooser(HWND owner) {
    return AskOpenFile(owner, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,  // 0x1800
                       L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|");
}

PictureChooser g_chooser = &RealChooser;

}  // namespace

std::wstring ChoosePictureFile(HWND owner) { return g_chooser(owner); }

void SetPictureChooser(PictureChooser chooser) { g_chooser = chooser ? chooser : &RealChooser; }
