// Message box shown with the system's own dialog until the skinned one takes its place.
#include "MsgBox.h"

int ShowMsgBox(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags,
               bool measureRtf) {
    (void)measureRtf;  // the system's box always shows the text as it stands
    UINT style = MB_SETFOREGROUND;
    switch (flags & 0x0F) {
    case kMsgBoxOk: style |= MB_OK; break;
    case kMsgBoxYesNo: style |= MB_YESNO; break;
    // The system's box has no "skip this version" button: its third button only cancels.
    case kMsgBoxYesNoSkip: style |= MB_YESNOCANCEL; break;
    default: style |= MB_OK; break;
    }
    if (flags & (kMsgBoxIconBig | kMsgBoxIconInfo))
        style |= MB_ICONINFORMATION;
    else if (flags & kMsgBoxIconQuestion)
        style |= MB_ICONQUESTION;
    if (owner && !::IsWindow(owner)) owner = nullptr;
    int result = ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    switch (result) {
    case IDOK: return kMsgBoxResultOk;
    case IDYES: return kMsgBoxResultYes;
    case IDNO: return kMsgBoxResultNo;
    default: return kMsgBoxResultCancel;
    }
}
