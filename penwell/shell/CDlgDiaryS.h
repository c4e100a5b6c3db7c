// The book list page of the manager window: the books of the data folder as covers, with delete, new and rename.
#pragma once
#include <windows.h>

#include <string>

#include "CDlg.h"
#include "CViewImageS.h"

class CDlgDiaryS : public CDlg {
public:
    static constexpr UINT IDD = 144;
    static constexpr int kDelete = 112;
    static constexpr int kNew = 113;
    static constexpr int kRename = 114;
    static constexpr int kTileWidth = 256;
    static constexpr int kTileHeight = 168;  // the templates' proportion, 640 x 420

    explicit CDlgDiaryS(HWND owner);
    ~CDlgDiaryS() override;

    // All books when the name is empty, else only that book, each as a tile with its cover.
    void FillBookList(const std::wstring& name);
    void Relayout() override;
    CViewImageS& Grid() { return grid_; }

    void OnDelete();
    void OnNew();
    void OnRename();
    void OnContextMenu();

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool SelectedBook(ViewImageItem& tile) const;
    void ShowGrid();
    void Say(const wchar_t* text);
    int Ask(const wchar_t* text);
    // Renames the files of a book and everything that follows its name; false (after its message) when
    // the book keeps its old name.
    bool RenameBook(const std::wstring& oldName, const std::wstring& newName);

    CViewImageS grid_;
};
