/*
 * Shows the user's stored icons in a grid and sets a double-clicked one as the line icon in the
 * target box's editor. The database holds the picture bytes; LoadIcons unpacks each into a
 * temporary file and gives the grid that path along with the row's Idt. Applying an icon therefore
 * works by path, while deleting goes by Idt in the database and by key in the grid. A new icon is
 * stored first and then loaded by its Idt, so the grid is not rebuilt. Layout and painting share
 * ButtonsTop, which sets where the grid ends and the line below it runs.
 */
#include "CDlgIconManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <commdlg.h>

#include "AppFiles.h"
#include "GdiplusUtils.h"
#include "OpenFileAsk.h"
#include "PagesUserDb.h"
#include "SqlFunctions.h"
#include "TextUtils.h"
#include "ThemeColors.h"
#include "ToolBarBox.h"

namespace {

// Used for record and blob calls only. The select and delete statements spell the name out, so a
// renamed table has to be changed there as well.
const wchar_t kTable[] = L"T_IconS";
const wchar_t kFilter[] = L"png jpg bmp 文件 (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|";

// One folder shared by all pickers. As a local static it is built on first use, so SetIconFolder
// works before a picker exists; while it is empty, LoadIcons falls back to the default folder.
std::wstring& IconFolder() {
    static std::wstring folder;
    return folder;
}

RECT ChildRect(HWND child) {
    RECT r = {};
    if (child) TToParentRect(&r, child);
    return r;
}

// Width and height of a picture file as GDI+ reads it; 0, 0 when it reads none.
SIZE PictureSize(const std::wstring& path) {
    SIZE size = {0, 0};
    if (!EnsureGdiplus()) return size;
    // GDI+ keeps the file open as long as the image lives. The smart pointer releases it on
    // return, before AddIcon reads the same file into the database.
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.c_str()));
    if (image && image->GetLastStatus() == Gdiplus::Ok) {
        // GDI+ reports unsigned sizes while SIZE is signed; the cap keeps a huge value from
        // turning negative.
        size.cx = static_cast<LONG>(std::min<UINT>(image->GetWidth(), 0x7FFFFFFF));
        size.cy = static_cast<LONG>(std::min<UINT>(image->GetHeight(), 0x7FFFFFFF));
    }
    return size;
}

}  // namespace

CDlgIconManager::CDlgIconManager() : CDlgInActHide(kTemplate, nullptr) {}

void CDlgIconManager::SetIconFolder(const std::wstring& folder) { IconFolder() = folder; }

HWND CDlgIconManager::Editor() const { return ToolBarEditor(target_); }

LRESULT CDlgIconManager::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PENWELL_ITEMDBLCLK) {
        // The casts through short keep the sign: a packed 0xFFFF becomes -1 and not 65535.
        OnItemDoubleClick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    }
    return CDlgInActHide::WindowProc(msg, wParam, lParam);
}

bool CDlgIconManager::OnInitDialog() {
    const bool result = CDlgInActHide::OnInitDialog();
    HWND self = Handle();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    struct Button {
        int id;
        UINT png;
        int size, y;
        const wchar_t* tip;
    } buttons[] = {{kClear, 267, 16, 0, L"清除段落图标"}, {kAdd, 161, 13, 0, L"添加图标"}, {kDelete, 162, 12, 1, L"删除图标"}};
    for (const Button& b : buttons) {
        HWND button = ::GetDlgItem(self, b.id);
        TCtrlImage(button, module, b.png, b.size, 0, b.y, 104, g_AppColor);
        TCtrlLinearGradienBk(button, g_AppColor, 0, 1);
    }
    TCtrlBkColor(self, 0, 1);
    // The grid starts with an empty rectangle and gets its real one from Relayout below. It must
    // exist before LoadIcons, which returns without a grid window.
    if (!grid_.Handle()) {
        grid_.CreateView(RECT{}, self, WS_CHILD | WS_VISIBLE);
        grid_.SetCtrlMultiSelect(true);
    }
    LoadIcons(L"");
    for (const Button& b : buttons) SetItemTip(self, b.id, b.tip);
    // Placing comes before the layout because TopOffset compares the window's final position with
    // the anchor.
    PlaceAtAnchor(this);
    Relayout();
    return result;
}

// Runs on showing and on hiding, so a selection from an earlier showing cannot be deleted by
// accident in the next one. The message may come before the grid exists.
void CDlgIconManager::OnShowWindow(BOOL shown, UINT status) {
    CDlgInActHide::OnShowWindow(shown, status);
    if (grid_.Handle()) grid_.ClearSelection();
}

// Only appends: calling it twice with an empty key would show each icon twice. The rowid keeps
// icons with the same time in the order they were added.
void CDlgIconManager::LoadIcons(const std::wstring& idt) {
    CSqlite* db = PagesUserDb();
    if (!db || !grid_.Handle()) return;
    SqlStatement query = {L"select Idt ,width,height,FileTitle from T_IconS order by DateTime ASC, rowid ASC ", {}};
    if (!idt.empty())
        query = {L"select Idt ,width,height,FileTitle from T_IconS where Idt = ? order by DateTime ASC, rowid ASC ",
                 {idt}};
    SqlRows rows;
    if (!QueryRows(*db, query, rows, Handle(), true)) return;
    // The folder must end in a backslash because file names are simply appended: "D:\Icons"
    // becomes "D:\Icons\".
    std::wstring folder = IconFolder().empty() ? GetExeFolder() + L"KvDataSTemp\\" : IconFolder();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const DWORD hover = ScaleAlpha(g_AppColor, 0.382);
    for (const SqlRow& row : rows) {
        if (row.size() < 4 || row[0].empty()) continue;
        const std::wstring file = folder + MakeUniqueFileName(L"IconTmp_", folder, L"", L"");
        // A picture that cannot be unpacked costs only its own icon; the loop goes on with the
        // next row.
        if (!ReadBlobField(*db, L"IconData", kTable, L"Idt", row[0], file)) continue;
        grid_.AddImageEx(file, row[0], L"", 0, hover, g_AppColor, 0, L"", false, 0, 0);
    }
    grid_.Relayout();
    TDoInvalidateAndPaint(grid_.Handle(), 0, 0, 0, 0);
}

// Whatever is not handled here goes straight to classlib::Dialog, past CDlgInActHide.
bool CDlgIconManager::OnCommand(UINT id, UINT code, HWND control) {
    if (code != BN_CLICKED) return classlib::Dialog::OnCommand(id, code, control);
    switch (id) {
        case kClear:
            if (HWND e = Editor()) TRichEditSetLineIcon(e, nullptr);
            return true;
        case kAdd: AddIcon(); return true;
        case kDelete: DeleteSelected(); return true;
        default: return classlib::Dialog::OnCommand(id, code, control);
    }
}

void CDlgIconManager::AddIcon() {
    HWND self = Handle();
    busy_ = true;
    // The pop-up stays shown while its own dialog has the activation.
    const bool keep = keepVisible_;
    keepVisible_ = true;
    const std::wstring path = AskOpenFile(self, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, kFilter);
    busy_ = false;
    if (!::IsWindow(self)) return;  // the pop-up went with its tool bar meanwhile
    // The earlier value comes back instead of a plain false, so a pop-up that was already being
    // kept visible stays so.
    keepVisible_ = keep;
    CSqlite* db = PagesUserDb();
    if (!path.empty() && db) {
        const std::wstring idt = MakeUniqueFileName(L"Icon_", L"", L"", L"");
        const SIZE size = PictureSize(path);
        // A file GDI+ cannot read has size 0, 0 and is dropped here before anything is written.
        if (size.cx > 0 && size.cy > 0 &&
            SetRecord(*db, L"Idt", kTable, L"Idt", idt, self,
                      {{L"width", std::to_wstring(size.cx)},
                       {L"height", std::to_wstring(size.cy)},
                       {L"DateTime", GetNowText()},
                       {L"FileTitle", GetFileExt(path)}})) {
            // The row has to come first, since the blob is written into the row found by Idt. If
            // the blob fails the row is deleted again, so no entry without a picture is left
            // behind.
            if (WriteBlobField(*db, L"IconData", kTable, L"Idt", idt, path)) {
                LoadIcons(idt);
            } else {
                DeleteRecords(*db, kTable, self, {{L"Idt", idt}});
            }
        }
    }
}

void CDlgIconManager::DeleteSelected() {
    CSqlite* db = PagesUserDb();
    if (!db) return;
    std::vector<ViewImageItem> selected;
    grid_.CollectSelected(selected);
    if (selected.empty()) return;
    std::vector<SqlStatement> statements;
    for (const ViewImageItem& item : selected)
        statements.push_back({L"delete from T_IconS where Idt = ?", {item.name}});
    // The grid loses the icons only once the rows are gone.
    if (!ExecSqlList(*db, Handle(), true, statements)) return;
    for (const ViewImageItem& item : selected) grid_.RemoveImage(item.key);
    grid_.Relayout();
    TDoInvalidateAndPaint(grid_.Handle(), 0, 0, 0, 0);
}

// Key 0 means no icon lies under the point. The editor is handed the path of the unpacked file,
// not the database key.
void CDlgIconManager::OnItemDoubleClick(int x, int y) {
    const int key = grid_.KeyFromPoint(x, y);
    if (!key) return;
    ViewImageItem item;
    if (!grid_.GetImageByKey(key, item)) return;
    if (HWND e = Editor()) TRichEditSetLineIcon(e, item.path.c_str());
}

// Both values are screen coordinates. With an anchor ending at 300, a window whose top is 300 or
// more leaves arrow_ free at the top; one starting at 80 sits above the anchor and needs 0.
int CDlgIconManager::TopOffset() const {
    // A balloon below its anchor carries its arrow on top.
    if (::IsRectEmpty(&Anchor())) return 0;
    RECT w;
    ::GetWindowRect(Handle(), &w);
    return w.top >= Anchor().bottom ? arrow_ : 0;
}

// The buttons share a bottom edge, so the taller one reaches highest. In a client area 200 high,
// buttons of 20 and 24 have their tops at 180 and 176, and 176 is returned.
int CDlgIconManager::ButtonsTop() const {
    const RECT a = ChildRect(::GetDlgItem(Handle(), kDelete));
    const RECT b = ChildRect(::GetDlgItem(Handle(), kAdd));
    return (a.bottom - a.top) >= (b.bottom - b.top) ? a.top : b.top;
}

// May run before the dialog has its controls and then stops after the base layout. The buttons
// keep their sizes and move to the bottom edge: delete at the far right, add to its left, clear at
// its own x.
void CDlgIconManager::Relayout() {
    CDlgInActHide::Relayout();
    HWND self = Handle();
    HWND del = self ? ::GetDlgItem(self, kDelete) : nullptr;
    HWND add = self ? ::GetDlgItem(self, kAdd) : nullptr;
    HWND clear = self ? ::GetDlgItem(self, kClear) : nullptr;
    if (!del || !add || !clear) return;
    RECT client;
    ::GetClientRect(self, &client);
    const RECT d = ChildRect(del), a = ChildRect(add), c = ChildRect(clear);
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    ::SetWindowPos(del, nullptr, client.right - dw, client.bottom - dh, 0, 0, flags);
    ::SetWindowPos(add, nullptr, client.right - dw - (a.right - a.left), client.bottom - (a.bottom - a.top), 0, 0, flags);
    ::SetWindowPos(clear, nullptr, c.left, client.bottom - (c.bottom - c.top), 0, 0, flags);
    if (grid_.Handle()) {
        const int top = TopOffset();
        // ButtonsTop is read after the buttons have moved, or the grid would end at their old
        // place. The maximum prevents a negative height: with top 10 and buttons at 8, bottom is
        // 10 and the height 0.
        const int bottom = std::max(top, ButtonsTop() - 3);
        ::SetWindowPos(grid_.Handle(), nullptr, 0, top, client.right, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int CDlgIconManager::PaintClientPart(int left, int top, int right, int bottom, HDC* target) {
    const int base = CDlgInActHide::PaintClientPart(left, top, right, bottom, target);
    if (!target || !*target) return base | 2;
    RECT client;
    ::GetClientRect(Handle(), &client);
    const int y = ButtonsTop() - 3;
    // The target's origin is the painted part's corner, hence the subtraction of left and top. In
    // a client area 300 wide with a part starting at 200, the line runs from 36 to 100. It is one
    // pixel high and lies directly under the grid.
    TGdiPlusFillRectangle(*target, g_AppColor, client.right - 64 - left, y - top, client.right - left, y + 1 - top);
    return 2;
}
