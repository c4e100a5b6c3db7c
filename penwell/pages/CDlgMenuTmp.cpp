/*
 * Shows the page templates as a grid of tiles in a sub-menu and stores the chosen one. Opening the
 * menu clears the grid and fills it from the catalogue, with a temporary folder for its files.
 * When the grid reports a choice, the tile's file is written to the diary's book and, separately,
 * to the user store under the book's name. The grid is cleared again when the window is destroyed
 * and when the object goes.
 */
#include "CDlgMenuTmp.h"

#include "CDlgDiary.h"
#include "DbNames.h"
#include "SqlFunctions.h"
#include "TemplateGrid.h"

CDlgMenuTmp::CDlgMenuTmp(CDlgDiary* diary, const TemplatePickerStores& stores)
    : CDlgMenu(kTemplate, nullptr, false), diary_(diary), stores_(stores) {}

CDlgMenuTmp::~CDlgMenuTmp() {
    ClearTemplateGrid(grid_, stores_.tempFolder);
    if (::IsWindow(Handle())) Destroy();
}

RECT CDlgMenuTmp::GridRect() const {
    RECT client = {};
    ::GetClientRect(Handle(), &client);
    // The balloon's arrow width stays free on both sides.
    return RECT{client.left + arrow_, client.top, client.right - arrow_, client.bottom};
}

bool CDlgMenuTmp::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    ClearTemplateGrid(grid_, stores_.tempFolder);
    // The view is made only when it has no window yet, so a repeated initialisation fills the
    // existing one.
    if (!grid_.Handle()) grid_.CreateView(GridRect(), Handle(), WS_CHILD | WS_VISIBLE);
    // Without a catalogue the grid stays empty and the menu still opens.
    if (stores_.catalogue) {
        HINSTANCE module = stores_.module ? stores_.module : ::GetModuleHandleW(nullptr);
        ::CreateDirectoryW(stores_.tempFolder.c_str(), nullptr);
        FillTemplateGrid(grid_, module, *stores_.catalogue, stores_.programFolder, stores_.tempFolder, Handle(), false);
    }
    grid_.Relayout();
    return true;
}

void CDlgMenuTmp::Relayout() {
    CDlgMenu::Relayout();
    if (!grid_.Handle()) return;
    const RECT r = GridRect();
    ::MoveWindow(grid_.Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    grid_.Relayout();
}

void CDlgMenuTmp::OnTemplateChosen() {
    ViewImageItem tile;
    // No tile behind the selected key means nothing is written.
    if (!grid_.GetImageByKey(grid_.GetSelectedImageKey(), tile)) return;
    if (diary_ && diary_->Stores().book &&
        WriteBlobField(*diary_->Stores().book, db::col::kImagePageR, db::kTmpS, db::col::kIdt,
                       diary_->Stores().templateIdt, tile.path))
        diary_->ReloadTemplate();
    // Does not depend on the write above: it also runs without a diary or after that write failed.
    if (stores_.user && !stores_.bookName.empty())
        WriteBlobField(*stores_.user, db::col::kImagePageR, db::kTmpS, db::col::kIdt, stores_.bookName, tile.path);
}

LRESULT CDlgMenuTmp::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PENWELL_ITEMCHOSEN && reinterpret_cast<HWND>(wParam) == grid_.Handle()) {
        OnTemplateChosen();
        return 0;
    }
    // Done before the base handles the message. A parent gets WM_DESTROY ahead of its children, so
    // the grid's window still exists here.
    if (msg == WM_DESTROY) ClearTemplateGrid(grid_, stores_.tempFolder);
    return CDlgMenu::WindowProc(msg, wParam, lParam);
}
