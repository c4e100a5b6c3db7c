// The system's own message box in place of the program's, for tests whose watcher reads system boxes.
#pragma once
#include <windows.h>

#include <string>

#include "MsgBox.h"

inline int SystemMsgBox(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags, bool) {
    UINT style = MB_SETFOREGROUND;
    switch (flags & 0x0F) {
    case kMsgBoxYesNo: style |= MB_YESNO; break;
    case kMsgBoxYesNoSkip: style |= MB_YESNOCANCEL; break;
    default: style |= MB_OK; break;
    }
    if (owner && !::IsWindow(owner)) owner = nullptr;
    switch (::MessageBoxW(owner, text.c_str(), caption.c_str(), style)) {
    case IDOK: return kMsgBoxResultOk;
    case IDYES: return kMsgBoxResultYes;
    case IDNO: return kMsgBoxResultNo;
    default: return kMsgBoxResultCancel;
    }
}

// Installs it for the calling test program.
inline void UseSystemMsgBox() { SetMsgBoxImpl(SystemMsgBox); }
