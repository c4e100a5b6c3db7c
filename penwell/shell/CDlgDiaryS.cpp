// Book list page.
#include "CDlgDiaryS.h"

#include <algorithm>
#include <map>
#include <vector>

#include "AppFiles.h"
#include "AppInstance.h"
#include "BookFiles.h"
#include "BookNames.h"
#include "CDlgDSMenu.h"
#include "CDlgGroupName.h"
#include "CDlgGuide.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Log.h"
#include "LoginBooks.h"
#include "MsgBox.h"
#include "ProgramFolders.h"
#include "TemplateGrid.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

const wchar_t kCaption[] = L"Penwell";
// RenameBook shows this both for a refused name and for files that could not be moved.
const wchar_t kNameTaken[] = L"同名日记本存在或者命名错误，请重新设置名字！";

// The open book is the one whose file the open connection reads.
bool IsOpenBook(const std::wstring& path) {
    // Without an open connection no book counts as open, whatever the path.
    return g_DiaryDb.IsOpen() && SameTextIgnoringCase(g_DiaryDb.GetPath(), path);
}

std::wstring TempFolder() { return GetProgramFolder() + kTempFolderName; }

std::wstring NewTempPicture() {
    const std::wstring folder = TempFolder();
    return folder + MakeUniqueFileName(L"image_tmp", folder, L"", L".png");
}

}  // namespace

CDlgDiaryS::CDlgDiaryS(HWND owner) : CDlg(IDD, owner) {}

CDlgDiaryS::~CDlgDiaryS() = default;

bool CDlgDiaryS::OnInitDialog() {
    CDlg::OnInitDialog();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    const struct {
        int id;
        UINT png;
        const wchar_t* tip;
    } buttons[] = {{kDelete, 162, L"删除..."}, {kNew, 161, L"新建..."}, {kRename, 142, L"重命名..."}};
    for (const auto& b : buttons) {
        HWND button = ::GetDlgItem(Handle(), b.id);
        TCtrlImage(button, module, b.png, 12, 0, 0, 104, g_AppColor);
        TCtrlLinearGradienBk(button, g_AppColor, 0, 1);
    }
    grid_.SetCtrlMultiSelect(true);
    grid_.SetRightButtonSelect(true);
    RECT client;
    ::GetClientRect(Handle(), &client);
    grid_.CreateView(client, Handle(), WS_CHILD | WS_VISIBLE);
    for (const auto& b : buttons) SetItemTip(Handle(), b.id, b.tip);
    // An empty name stands for every book. The grid has to be created before this, since the tiles
    // are added to it.
    FillBookList(L"");
    Relayout();
    return true;
}

// Lines the buttons up along the bottom from the right edge, delete outermost, and gives the grid
// the space above. In a client area of 400 by 300 with buttons of 24 by 24, they start at x 376,
// 352 and 328, and the grid gets 378 by 258 (276 - 7 - 11). In a very small window the grid's size
// stops at zero.
void CDlgDiaryS::Relayout() {
    CDlg::Relayout();
    // Until OnInitDialog has made the grid there is nothing to arrange.
    if (!grid_.Handle()) return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    int right = client.right, top = client.bottom;
    for (int id : {kDelete, kNew, kRename}) {
        HWND button = ::GetDlgItem(Handle(), id);
        RECT r;
        ::GetWindowRect(button, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        right -= w;
        ::SetWindowPos(button, nullptr, right, client.bottom - h, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The tallest button decides where the grid has to end.
        top = std::min<int>(top, client.bottom - h);
    }
    ::SetWindowPos(grid_.Handle(), nullptr, 11, 11, std::max<int>(0, client.right - 22),
                   std::max<int>(0, top - 7 - 11), SWP_NOZORDER | SWP_NOACTIVATE);
    grid_.Relayout();
}

// Adds tiles and removes none: an empty name adds all books of the data folder, any other name
// just that book. A caller that replaces a tile must remove the old one itself, as OnRename does.
void CDlgDiaryS::FillBookList(const std::wstring& name) {
    const std::wstring defaultCover = NewTempPicture();
    const bool haveDefault = WriteResourceFile(::GetModuleHandleW(nullptr), kBuiltInTemplatePng, L"PNG", defaultCover);
    std::map<std::wstring, std::wstring> covers;
    CSqlite& user = GetUserDataDb();
    SqlRows rows;
    SqlStatement query = {L"select Idt from T_TmpS ", {}};
    // For a single book only its own cover is read, which saves writing all the others to
    // temporary files.
    if (!name.empty()) query = {L"select Idt from T_TmpS where Idt = ? ", {name}};
    QueryRows(user, query, rows, Handle(), false);
    for (const SqlRow& row : rows) {
        if (row.empty() || row[0].empty()) continue;
        const std::wstring file = NewTempPicture();
        // Only a cover that was read successfully enters the map; a book without one takes the
        // built-in picture.
        if (ReadBlobField(user, db::col::kImagePageR, db::kTmpS, db::col::kIdt, row[0], file)) covers[row[0]] = file;
    }
    std::vector<std::wstring> books;
    if (name.empty())
        books = ListBookNames(ConfGetDBDir());
    else
        books.push_back(name);
    for (const std::wstring& book : books) {
        auto cover = covers.find(book);
        // A cover that is no readable picture falls back to the built-in one.
        if (cover != covers.end() && grid_.AddImage(cover->second, book, book, true, kTileWidth, kTileHeight)) continue;
        if (haveDefault) grid_.AddImage(defaultCover, book, book, true, kTileWidth, kTileHeight);
    }
}

void CDlgDiaryS::ShowGrid() {
    grid_.Relayout();
    TDoInvalidateAndPaint(grid_.Handle(), 0, 0, 0, 0);
}

bool CDlgDiaryS::SelectedBook(ViewImageItem& tile) const {
    return grid_.GetImageByKey(grid_.GetSelectedImageKey(), tile);
}

void CDlgDiaryS::Say(const wchar_t* text) { ShowMsgBox(text, kCaption, Handle(), kMsgBoxIconInfo); }

int CDlgDiaryS::Ask(const wchar_t* text) {
    return ShowMsgBox(text, kCaption, Handle(), kMsgBoxYesNo | kMsgBoxIconQuestion);
}

void CDlgDiaryS::OnNew() {
    const std::wstring name = RunNewBookDialog(Handle());
    // An empty name means there is no new book to show.
    if (name.empty()) return;
    FillBookList(name);
    ShowGrid();
}

// Asks once for any book and a second time for the open one, whose deletion restarts the program.
// Nothing is closed or deleted before the last yes.
void CDlgDiaryS::OnDelete() {
    ViewImageItem tile;
    if (!SelectedBook(tile)) return;
    if (Ask(L"确定要删除选择的日记本吗？") != kMsgBoxResultYes) return;
    const std::wstring path = BookFilePath(ConfGetDBDir(), tile.name);
    if (path.empty()) return;
    // Noted before the connection is closed, because IsOpenBook would answer false afterwards.
    const bool open = IsOpenBook(path);
    if (open) {
        if (Ask(L"删除当前登录的日记本后会重新登录，是否继续？") != kMsgBoxResultYes) return;
        // SQLite keeps the file open while connected, and the system would refuse to delete it.
        CloseDiaryDb();
    }
    if (!DeleteBookFiles(path)) {
        g_Log.Write(TLog::Error, L"删除日记本失败：%s (error %lu)", tile.name.c_str(), ::GetLastError());
        // The book file still exists, so the connection closed above is opened again.
        if (open) OpenDiaryDb(path, L"");
        Say(L"日记本删除失败，请确认它没有被其它程序使用后重试！");
        return;
    }
    g_Log.Write(TLog::Msg, L"删除日记本：%s", tile.name.c_str());
    if (open) {
        // The program is about to quit and start anew, so the tile need not be removed from this
        // grid.
        RestartProgram();
        return;
    }
    grid_.RemoveImage(tile.key);
    ShowGrid();
}

void CDlgDiaryS::OnRename() {
    ViewImageItem tile;
    if (!SelectedBook(tile)) {
        Say(L"请选择要修改的日记！");
        return;
    }
    CDlgGroupName prompt(Handle(), tile.name);
    if (prompt.RunModal() != IDOK) return;
    const std::wstring newName = prompt.GetName();
    // An unchanged name must stop here: RenameBook would go on to delete the cover row of that
    // name as a leftover and lose the book's own cover.
    if (newName == tile.name) return;
    if (!RenameBook(tile.name, newName)) return;
    // The tile is replaced, not edited. FillBookList can find the cover under the new name because
    // RenameBook has already moved its row.
    grid_.RemoveImage(tile.key);
    FillBookList(newName);
    ShowGrid();
}

// Works in stages: check the names, close the connection if the book is open, move the files, open
// the book again, then update the stored name and the cover. A failure up to the reopening leads
// back to the old name and returns false, so the settings are touched only after the new file has
// proved usable.
bool CDlgDiaryS::RenameBook(const std::wstring& oldName, const std::wstring& newName) {
    const std::wstring folder = ConfGetDBDir();
    const std::wstring oldPath = BookFilePath(folder, oldName), newPath = BookFilePath(folder, newName);
    // A change of letter case alone is the same file to the system: only the name check applies to it.
    if (oldPath.empty() || !IsValidBookName(folder, newName) ||
        (!SameTextIgnoringCase(oldName, newName) && BookFileTaken(newPath))) {
        Say(kNameTaken);
        return false;
    }
    // Kept in a variable since the answer is needed after CloseDiaryDb, when it could no longer be
    // found out.
    const bool open = IsOpenBook(oldPath);
    if (open) CloseDiaryDb();
    if (!MoveBookFiles(oldPath, newPath)) {
        // MoveBookFiles has moved its files back by now, so the old path is the one to open.
        if (open) OpenDiaryDb(oldPath, L"");
        Say(kNameTaken);
        return false;
    }
    if (open && !OpenDiaryDb(newPath, L"").IsOpen()) {
        // The book must stay usable: back to its old name and open again there.
        MoveBookFiles(newPath, oldPath);
        OpenDiaryDb(oldPath, L"");
        g_Log.Write(TLog::Error, L"重命名后无法打开日记本：%s", newName.c_str());
        Say(L"重命名后无法打开日记本，已恢复原来的名字！");
        return false;
    }
    g_Log.Write(TLog::Msg, L"重命名日记本：%s -> %s", oldName.c_str(), newName.c_str());
    // A closed book that the configuration names as current gets only that entry changed; for any
    // other closed book no name is stored.
    if (open)
        SetCurrentBook(newName);
    else if (SameTextIgnoringCase(ConfGetCurDBFile(), oldName))
        ConfSetCurDBFile(newName);
    // The cover follows the file; a row left by an earlier book of the new name goes first.
    ExecSqlList(GetUserDataDb(), Handle(), true,
                {{L"delete from T_TmpS where Idt = ? ", {newName}},
                 {L"update T_TmpS set Idt = ? where Idt = ? ", {newName, oldName}}});
    return true;
}

void CDlgDiaryS::OnContextMenu() {
    auto* menu = new CDlgDSMenu(Handle());
    if (!menu->CreateModeless()) {
        // The menu frees itself only through its window, so without one it is deleted here.
        delete menu;
        return;
    }
    HWND wnd = menu->Handle();
    // A key of zero means no selection. Rename and delete then have no target, and only the new
    // entry stays usable.
    if (!grid_.GetSelectedImageKey()) {
        menu->EnableItem(kRename, false, false);
        menu->EnableItem(kDelete, false, true);
    }
    ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(wnd);
    ::SetActiveWindow(wnd);
}

// Serves both the page's own buttons and the context menu, which posts the same ids with
// BN_CLICKED.
bool CDlgDiaryS::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
            case kDelete: OnDelete(); return true;
            case kNew: OnNew(); return true;
            case kRename: OnRename(); return true;
            default: break;
        }
    }
    return CDlg::OnCommand(id, code, control);
}

LRESULT CDlgDiaryS::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Ends here because the default handling would pass the message on to the parent window.
    if (msg == WM_CONTEXTMENU) {
        OnContextMenu();
        return 0;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}
