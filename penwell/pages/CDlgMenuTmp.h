// The template picker of the page menu: a grid of the built-in and the catalogue's templates; a choice
// becomes the book's template and cover and the page window redraws with it.
#pragma once
#include <windows.h>

#include <string>

#include "CDlgMenu.h"
#include "CViewImageS.h"

class CDlgDiary;
class CSqlite;

// Where the picker finds the catalogue, the cover store and its folders.
struct TemplatePickerStores {
    CSqlite* catalogue = nullptr;  // the system database's T_TmpS
    CSqlite* user = nullptr;       // the user database: book covers keyed by book name
    std::wstring bookName;         // the logged-in book
    std::wstring programFolder;    // with its trailing backslash: "tmpdef.png" goes there
    std::wstring tempFolder;       // with its trailing backslash: the catalogue tiles' files
    HINSTANCE module = nullptr;    // module with the built-in template; null: the program itself
};

class CDlgMenuTmp : public CDlgMenu {
public:
    static constexpr UINT kTemplate = 1038;

    CDlgMenuTmp(CDlgDiary* diary, const TemplatePickerStores& stores);
    ~CDlgMenuTmp() override;

    void Relayout() override;
    void OnTemplateChosen();
    CViewImageS& Grid() { return grid_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnInitDialog() override;

private:
    RECT GridRect() const;

    CDlgDiary* diary_;
    TemplatePickerStores stores_;
    CViewImageS grid_;
};
