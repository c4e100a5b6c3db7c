// The class library's dialog: a window object made from a dialog template, run modal or modeless.
#pragma once
#include "Window.h"

namespace classlib {

class Dialog : public Window {
public:
    // templateId: the dialog template; module: where it lies (null: the program's own module).
    explicit Dialog(UINT templateId, HWND owner = nullptr, HINSTANCE module = nullptr);

    // Runs the dialog modally; returns the code given to EndModal, or -1 when the dialog could not be made.
    INT_PTR RunModal();
    // Creates the dialog modeless; false when the window could not be made.
    bool CreateModeless();

    // Ends a modal dialog with `code`; a modeless one is only hidden, and lives on until it is destroyed
    // (shown again by its owner, or destroyed by it or by a subclass's own OK or cancel).
    void EndModal(INT_PTR code);

    bool IsModal() const { return modal_; }
    // The code of the last EndModal of a modeless dialog; 0 until one ended it, and again after each creation.
    INT_PTR EndCode() const { return endCode_; }
    UINT TemplateId() const { return templateId_; }
    HWND Owner() const { return owner_; }
    // A late owner: the parent window given to the next creation of the dialog's window.
    void SetOwner(HWND owner) { owner_ = owner; }

protected:
    // After the controls exist; return true to let the system set the focus.
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndModal(IDOK); }
    virtual void OnCancel() { EndModal(IDCANCEL); }
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    HWND owner_;
    HINSTANCE module_;
    bool modal_ = false;
    INT_PTR endCode_ = 0;
};

}  // namespace classlib
