// The program's message box: shows a text modally and returns the button that closed it.
#pragma once
#include <windows.h>

#include <string>

// Flags: low four bits 0 = OK (result 1), 4 = Yes/No (6/7), 8 = Yes/No/skip version (6/7/13);
// icon bits 0x100000 or 0x40 = information, 0x20 = question. A cancelled box gives 2.
constexpr unsigned kMsgBoxOk = 0x00;
constexpr unsigned kMsgBoxYesNo = 0x04;
constexpr unsigned kMsgBoxYesNoSkip = 0x08;
constexpr unsigned kMsgBoxIconInfo = 0x40;
constexpr unsigned kMsgBoxIconQuestion = 0x20;
constexpr unsigned kMsgBoxIconBig = 0x100000;

constexpr int kMsgBoxResultOk = 1;
constexpr int kMsgBoxResultCancel = 2;
constexpr int kMsgBoxResultYes = 6;
constexpr int kMsgBoxResultNo = 7;
constexpr int kMsgBoxResultSkip = 13;

// owner may be null: the box then centres on the desktop. measureRtf asks the box to lay out a text
// that names an RTF file as that file's content.
int ShowMsgBox(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags,
               bool measureRtf = false);

// The box itself lives with the dialogs, above this library: the dialog library installs it here.
// Until then (programs without dialogs) ShowMsgBox shows nothing and answers 2, "no".
using MsgBoxImpl = int (*)(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags,
                           bool measureRtf);
void SetMsgBoxImpl(MsgBoxImpl impl);
