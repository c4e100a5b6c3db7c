// A text box on a diary page: the editor's window with its key, its frame and the end of its editing.
#pragma once
#include <windows.h>

#include <string>

#include "Window.h"

class CDlgDiary;
class CWndRichEdit;

// What a box asks of the formatting tool bar. The tool bar installs these; an unset entry does nothing
// (and answers false), so boxes work without it.
struct RichEditToolBarHooks {
    void (*create)(HWND page) = nullptr;           // makes the tool bar's window once, the page as its parent
    void (*show)(CWndRichEdit* box) = nullptr;     // targets the box, places the bar under it and shows it
    void (*hide)() = nullptr;
    bool (*isShown)() = nullptr;
    void (*refresh)(CWndRichEdit* box) = nullptr;  // its buttons from the box's editor
    bool (*ownsWindow)(HWND wnd) = nullptr;        // the tool bar, its colour picker or its icon picker
    bool (*isBusy)() = nullptr;                    // one of its pickers is held open
};
void SetRichEditToolBarHooks(const RichEditToolBarHooks& hooks);
const RichEditToolBarHooks& GetRichEditToolBarHooks();

class CWndRichEdit : public classlib::Window {
public:
    // A new box gets a new key; a loaded one is given its stored key before its window is made.
    explicit CWndRichEdit(CDlgDiary* page);

    // Creates the editor's window of the class "TRichEdit" on the page, in the page's client coordinates.
    bool CreateOnPage(HWND page, const RECT& rect, DWORD style);

    // Ends editing: an empty box asks the page to delete it, any other is disabled and saved.
    void EndEdit();
    void ShowToolBar();
    void AskDelete();
    void InsertPicture();
    void StoreAutoChangeLine(BOOL on);
    void StoreAutoExternWH(BOOL on);
    void StoreEnableUrl(BOOL on);

    const std::wstring& GetIdt() const { return idt_; }
    void SetIdt(const std::wstring& idt) { idt_ = idt; }
    // The page the box was written on: it is always saved there.
    const std::wstring& PageIdt() const { return pageIdt_; }
    void SetPageIdt(const std::wstring& idt) { pageIdt_ = idt; }
    // True once the box's row holds its page (loaded, or saved at least once).
    bool Stored() const { return stored_; }
    void SetStored(bool stored) { stored_ = stored; }
    bool BeingDeleted() const { return deleting_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnFocusLost(HWND newFocus);
    void CheckFocus();
    bool KeepsEditing(HWND focus) const;
    void TakeLastRect();
    void StoreFlag(const wchar_t* column, BOOL on);
    void HideToolBar();
    bool ToolBarShown() const;

    CDlgDiary* page_;
    std::wstring idt_;
    std::wstring pageIdt_;
    bool stored_ = false;
    bool deleting_ = false;
    bool ending_ = false;
    bool modalOpen_ = false;
    RECT lastRect_ = {};
};
