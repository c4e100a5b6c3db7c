// The open-file dialog that picks a picture for a page or a text box, replaceable for tests.
#pragma once
#include <windows.h>

#include <string>

// The chosen file's full path, or empty when the dialog was cancelled.
using PictureChooser = std::wstring (*)(HWND owner);

std::wstring ChoosePictureFile(HWND owner);
// The open-file dialog for a png, jpg or bmp file (path and file must exist), through AskOpenFile.
std::wstring AskPictureFile(HWND owner);
// Replaces the dialog; null puts the real one back.
void SetPictureChooser(PictureChooser chooser);
