// The message box entry: forwards to the box that the dialog library installed.
#include "MsgBox.h"

#include <atomic>

namespace {
std::atomic<MsgBoxImpl> g_impl{nullptr};
}

void SetMsgBoxImpl(MsgBoxImpl impl) { g_impl = impl; }

int ShowMsgBox(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags,
               bool measureRtf) {
    MsgBoxImpl impl = g_impl;
    return impl ? impl(text, caption, owner, flags, measureRtf) : kMsgBoxResultCancel;
}
