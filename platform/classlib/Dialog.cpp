// Dialogs from templates: the dialog window is bound to its object at creation, before any of its messages.
#include "Dialog.h"

namespace classlib {

Dialog::Dialog(UINT templateId, HWND owner, HINSTANCE module)
    : templateId_(templateId), owner_(owner), module_(module ? module : ::GetModuleHandleW(nullptr)) {}

INT_PTR CALLBACK Dialog::DialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_INITDIALOG) return FALSE;
    auto* dialog = dynamic_cast<Dialog*>(Window::FromHandle(wnd));
    return dialog ? (dialog->OnInitDialog() ? TRUE : FALSE) : TRUE;
}

INT_PTR Dialog::RunModal() {
    if (Handle()) return -1;
    modal_ = true;
    INT_PTR result;
    {
        // The binding hook stays for the whole modal loop; it acts only on the dialog's own window.
        CreationBinding binding(this);
        result = ::DialogBoxParamW(module_, MAKEINTRESOURCEW(templateId_), owner_, &DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    }
    modal_ = false;
    return result;
}

bool Dialog::CreateModeless() {
    if (Handle()) return false;
    modal_ = false;
    endCode_ = 0;
    HWND wnd;
    {
        CreationBinding binding(this);
        wnd = ::CreateDialogParamW(module_, MAKEINTRESOURCEW(templateId_), owner_, &DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    }
    if (!wnd && Handle()) Detach();
    return wnd != nullptr && Handle() == wnd;
}

void Dialog::EndModal(INT_PTR code) {
    if (!Handle()) return;
    if (modal_) {
        ::EndDialog(Handle(), code);
        return;
    }
    endCode_ = code;
    ::ShowWindow(Handle(), SW_HIDE);
}

bool Dialog::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDOK && (!control || code == BN_CLICKED)) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL && (!control || code == BN_CLICKED)) {
        OnCancel();
        return true;
    }
    return false;
}

}  // namespace classlib
