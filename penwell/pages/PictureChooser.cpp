#include "PictureChooser.h"

#include <commdlg.h>

#include "OpenFileAsk.h"

// The page windows' open-file dialog, with the picture filter.
std::wstring AskPictureFile(HWND owner) {
    return AskOpenFile(owner, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,  // 0x1800
                       L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|");
}

namespace {

PictureChooser g_chooser = &AskPictureFile;

}  // namespace

std::wstring ChoosePictureFile(HWND owner) { return g_chooser(owner); }

void SetPictureChooser(PictureChooser chooser) { g_chooser = chooser ? chooser : &AskPictureFile; }
