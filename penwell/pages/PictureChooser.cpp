#include "PictureChooser.h"

#include <commdlg.h>

#include "OpenFileAsk.h"

namespace {

std::wstring RealChooser(HWND owner) {
    return RunFileDialog(owner, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,  // 0x1800
                         L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|", nullptr, false);
}

PictureChooser g_chooser = &RealChooser;

}  // namespace

std::wstring ChoosePictureFile(HWND owner) { return g_chooser(owner); }

void SetPictureChooser(PictureChooser chooser) { g_chooser = chooser ? chooser : &RealChooser; }
