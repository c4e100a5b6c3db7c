// A text box on a diary page: the editor's window with its key, its frame and the end of its editing.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ToolBarBox.h"
#include "Window.h"

class CDlgDiary;

class CWndRichEdit : public classlib::Window, public ToolBarBox {
public:
    // A new box gets a new key; a loaded one is given its stored key before its window is made.
    explicit CWndRichEdit(CDlgDiary* page);
    ~CWndRichEdit() override;

    // Creates the editor's window of the class "TRichEdit" on the page, in the page's client coordinates.
    bool CreateOnPage(HWND page, const RECT& rect, DWORD style);

    // Ends editing: an empty box asks the page to delete it, any other is disabled and saved.
    void EndEdit();
    // Serves this box with the formatting tool bar, placed under it.
    void ShowToolBar();
    // What the tool bar asks of the box (the box's own window is its editor).
    HWND EditorWindow() override { return Handle(); }
    void AskDelete() override;
    void InsertPicture() override;
    void StoreAutoChangeLine(bool on) override;
    void StoreAutoExternWH(bool on) override;
    void StoreEnableUrl(bool on) override;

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
    void StoreFlag(const wchar_t* column, bool on);
    void HideToolBar();
    void DeleteThroughPage();
    bool ToolBarShown() const;
    // The tool bar serves this box and its colour picker showed at that time.
    bool PickerShownAt(DWORD time) const;

    CDlgDiary* page_;
    std::wstring idt_;
    std::wstring pageIdt_;
    bool stored_ = false;
    bool deleting_ = false;
    bool ending_ = false;
    bool modalOpen_ = false;
    bool escapeForPicker_ = false;  // the Esc key now being typed was pressed at the tool bar's colour picker
    RECT lastRect_ = {};
    // False once the object is gone: what a modal question or dialog returns to checks it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
