/*
 * Ties a text box's window to its ToolBarBox object through a window property, so the handle alone
 * finds the object. The pointer is borrowed: the box must detach before it is destroyed.
 */
#include "ToolBarBox.h"

#include "CDlgMenuRichEdit.h"

namespace {
const wchar_t kProperty[] = L"PenwellToolBarBox";
}

void AttachToolBarBox(HWND box, ToolBarBox* link) {
    if (box && ::IsWindow(box)) ::SetPropW(box, kProperty, reinterpret_cast<HANDLE>(link));
}

void DetachToolBarBox(HWND box) {
    if (box && ::IsWindow(box)) ::RemovePropW(box, kProperty);
    // Outside the window check, so it also runs when the window is already gone.
    g_RichEditToolBar.ForgetBox(box);
}

ToolBarBox* FindToolBarBox(HWND box) {
    if (!box || !::IsWindow(box)) return nullptr;
    return reinterpret_cast<ToolBarBox*>(::GetPropW(box, kProperty));
}

HWND ToolBarEditor(HWND box) {
    if (!box || !::IsWindow(box)) return nullptr;
    ToolBarBox* link = FindToolBarBox(box);
    HWND editor = link ? link->EditorWindow() : box;
    return editor && ::IsWindow(editor) ? editor : nullptr;
}
