// What the formatting tool bar and its icon picker ask of the text box they serve, found from its window.
#pragma once
#include <windows.h>

// Implemented by the text box. The box attaches itself to its window when the window is made and detaches
// before the window or the object goes; the tool bar finds it again from the window on every command.
class ToolBarBox {
public:
    virtual ~ToolBarBox() = default;
    // The window of the box's editor (class "TRichEdit"): the box's own window, or a child of it.
    virtual HWND EditorWindow() = 0;
    // Asks whether to delete the box; may destroy the box and its window before it returns.
    virtual void AskDelete() = 0;
    // Lets the user choose a picture and inserts it at the caret.
    virtual void InsertPicture() = 0;
    // Store the flag in the box's row at once.
    virtual void StoreAutoChangeLine(bool on) = 0;
    virtual void StoreAutoExternWH(bool on) = 0;
    virtual void StoreEnableUrl(bool on) = 0;
};

void AttachToolBarBox(HWND box, ToolBarBox* link);
// Removes the link; the tool bar, when it serves this box, is hidden and forgets it.
void DetachToolBarBox(HWND box);
// The box of a window; null when the window is gone or has none.
ToolBarBox* FindToolBarBox(HWND box);
// The editor window of a box: its link's editor, else the window itself; null when the window is gone.
HWND ToolBarEditor(HWND box);
