// The page window and its page model: the book's pages, navigation, template, snapshots and position.
#include "CDlgDiary.h"

#include <algorithm>
#include <cstdlib>

#include "AppFiles.h"
#include "BitmapFromDc.h"
#include "CDlgDiaryMenu.h"
#include "DbNames.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "Log.h"
#include "MsgBox.h"
#include "PageFiles.h"
#include "PageMenuActions.h"
#include "SqlFunctions.h"
#include "TextUtils.h"
#include "VantleApi.h"

// Shows one page of a book at a time, keeping the list of page ids and the current id in memory
// and the content in the book's database. Navigation ends the running edit, picks an id and hands
// over to OpenPage, which replaces the items and stores the id for the next start. The template
// picture is scaled into a background surface of the window's size, from which paint requests are
// served. Page turning is reached through a set of hooks, each of them optional and tested before
// its call. The book must be set before the window is created.
HWND g_hDiaryWnd = nullptr;

namespace {

constexpr UINT kMoveSizeGrips = 8;
const wchar_t kWndPosKey[] = L"Penwell";

PageTurnHooks g_turn;

RECT WindowRectOf(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    return r;
}

}  // namespace

// Replaces the whole set, which is shared by all page windows. Hooks set after the window was
// created miss the calls made in OnInitDialog.
void SetPageTurnHooks(const PageTurnHooks& hooks) { g_turn = hooks; }

CDlgDiary::CDlgDiary(const PageStores& stores) : CDlg(kDiaryTemplate, nullptr), stores_(stores) {}

// The order matters: the edit ends while the window and the page still exist, the items go before
// their parent window, and the page list goes last.
CDlgDiary::~CDlgDiary() {
    // Kept in a local because the handle is still needed for the comparison after Destroy.
    const HWND wnd = Handle();
    if (::IsWindow(wnd)) EndActiveEdit();
    DestroyItems();
    leaving_.clear();
    if (::IsWindow(wnd)) Destroy();
    background_.reset();
    template_.reset();
    pages_.clear();
    current_.clear();
    // Cleared only when it still names this window, so another page window's entry is left alone.
    if (g_hDiaryWnd == wnd) g_hDiaryWnd = nullptr;
}

CSqlite& CDlgDiary::Book() const { return *stores_.book; }

bool CDlgDiary::CreateAndShow() {
    // Book() dereferences the pointer unchecked, so a missing book has to stop the creation here.
    if (!stores_.book || !CreateModeless()) return false;
    ::ShowWindow(Handle(), SW_SHOW);
    return true;
}

// pageInitialised_ stays false while the template and the book load. That lets SetTemplatePicture
// choose the window's size and holds back its rebuildAll, which then runs once here with the page
// in place.
bool CDlgDiary::OnInitDialog() {
    CDlg::OnInitDialog();
    g_hDiaryWnd = Handle();
    TCtrlBkColor(Handle(), 0, 1);
    CenterOnDesktop();
    LoadTemplate();
    LoadBook();
    if (g_turn.rebuildAll) g_turn.rebuildAll(Handle());
    search_.SetDiary(this);
    // From here on a new template no longer changes the window's size, and AfterLayeredUpdate
    // starts to act.
    pageInitialised_ = true;
    TSubWndAddType(Handle(), kMoveSizeGrips);
    return true;
}

// Ends the message loop and leaves the window standing; the destructor takes it down.
void CDlgDiary::OnCancel() {
    EndActiveEdit();
    ::PostQuitMessage(0);
}

void CDlgDiary::CenterOnDesktop() {
    RECT work = {}, r = WindowRectOf(Handle());
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area leaves out the taskbar and need not start at 0, hence the added origin. In a
    // work area 1920 wide starting at 0, a window 800 wide goes to x = 560.
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - w) / 2,
                   work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Ids are compared without regard to case. The result is -1 for an id that is not listed, which
// the navigation methods handle as a case of its own.
int CDlgDiary::IndexOf(const std::wstring& idt) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (SameTextNoCase(pages_[i], idt)) return static_cast<int>(i);
    return -1;
}

// Reopens the page stored at the last opening; if that is no longer listed it takes the newest
// page, and for an empty book it makes the first one.
void CDlgDiary::LoadBook() {
    // Rows of boxes that never got their page carry no text: left over from an interrupted run.
    ExecSql(Book(), {L"delete from T_RichEditS where IdtPage is null or IdtPage = ''", {}}, Handle(), false);
    pages_.clear();
    SqlRows rows;
    // Pages made within one second keep the order in which they were made.
    QueryRows(Book(), {L"select Idt from T_PageS order by CreateDateTime ASC, rowid ASC", {}}, rows, Handle(), true);
    for (const SqlRow& row : rows)
        if (!row.empty()) pages_.push_back(row.front());
    current_ = SysConfGet(Book(), db::key::kCurPageIdt, Handle());
    g_Log.Write(TLog::Msg, L"加载日记本，页数：%d", static_cast<int>(pages_.size()));
    if (IndexOf(current_) >= 0) {
        OpenPage(false);
    } else if (!pages_.empty()) {
        current_ = pages_.back();
        OpenPage(false);
    } else {
        OpenPage(true);
    }
}

// Callers that set current_ themselves end the edit beforehand, so that it closes while current_
// still names its page. The call here does the same for a new page, whose id is assigned further
// down.
void CDlgDiary::OpenPage(bool create) {
    EndActiveEdit();
    DestroyItems();
    if (create) {
        current_ = MakeUniqueFileName(L"idt_page", L"", L"", L"");
        g_Log.Write(TLog::Msg, L"新建日记页：%s", current_.c_str());
        pages_.push_back(current_);
        // One reading serves both columns, so a new page starts with equal creation and update
        // times.
        const std::wstring now = GetNowText();
        SetRecord(Book(), L"idt", db::kPageS, db::col::kIdt, current_, Handle(),
                  {{db::col::kCreateDateTime, now}, {db::col::kUpdateDateTime, now}});
    } else {
        g_Log.Write(TLog::Msg, L"加载日记页：%s", current_.c_str());
    }
    LoadPictures(current_);
    LoadTextBoxes(current_);
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
    // LoadBook reads this value to find the page to reopen.
    SysConfSet(Book(), db::key::kCurPageIdt, current_, Handle());
}

void CDlgDiary::NextPage(bool rebuildPictures) {
    EndActiveEdit();
    if (pages_.empty()) OpenPage(true);
    const int i = IndexOf(current_);
    // Stepping past the last page makes a new one: with two pages and index 1, 1 + 1 >= 2 holds. A
    // current page that is not listed leads to a new page as well.
    if (i < 0 || i + 1 >= static_cast<int>(pages_.size())) {
        OpenPage(true);
    } else {
        current_ = pages_[i + 1];
        OpenPage(false);
    }
    // A caller that passes false gets the new page without the hooks' pictures being rebuilt.
    if (rebuildPictures && g_turn.rebuildAll) g_turn.rebuildAll(Handle());
}

// On the first page only the edit is ended and nothing is reloaded. If the current page is not
// listed, the last one is opened.
void CDlgDiary::PreviousPage() {
    EndActiveEdit();
    if (pages_.empty()) OpenPage(true);
    const int i = IndexOf(current_);
    if (i == 0) return;
    current_ = i < 0 ? pages_.back() : pages_[i - 1];
    OpenPage(false);
    if (g_turn.rebuildAll) g_turn.rebuildAll(Handle());
}

void CDlgDiary::FirstPage() {
    EndActiveEdit();
    if (pages_.empty()) return;
    current_ = pages_.front();
    OpenPage(false);
}

void CDlgDiary::LastPage() {
    EndActiveEdit();
    if (pages_.empty()) return;
    current_ = pages_.back();
    OpenPage(false);
}

// The id is not checked against pages_. With an unlisted one open, NextPage makes a new page and
// PreviousPage goes to the last.
void CDlgDiary::OpenPageById(const std::wstring& idt) {
    EndActiveEdit();
    current_ = idt;
    OpenPage(false);
}

// Unlike NextPage this creates nothing: the last page and an unlisted current page both give an
// empty string.
std::wstring CDlgDiary::GetNextPageIdt() const {
    const int i = IndexOf(current_);
    return (i < 0 || i + 1 >= static_cast<int>(pages_.size())) ? std::wstring() : pages_[i + 1];
}

std::wstring CDlgDiary::GetPreviousPageIdt() const {
    const int i = IndexOf(current_);
    return i <= 0 ? std::wstring() : pages_[i - 1];
}

// Writes only the update time; the creation time decides the page order and stays as it is.
void CDlgDiary::TouchPage() {
    SetRecord(Book(), db::col::kIdt, db::kPageS, db::col::kIdt, current_, Handle(),
              {{db::col::kUpdateDateTime, GetNowText()}});
}

// Looks for the template in the book itself and falls back to the built-in picture when the row is
// missing or unreadable. If that fails too, a null picture is passed on, which SetTemplatePicture
// accepts.
void CDlgDiary::LoadTemplate() {
    std::unique_ptr<Gdiplus::Image> picture;
    {
        ScopedFile file(MakeTempPath(stores_.tempFolder, L"image_tmp", L".png"));
        if (ReadBlobField(Book(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, stores_.templateIdt, file.Path()))
            picture = LoadImageDetached(file.Path());
    }  // the picture holds its bytes in memory: the file goes now either way
    if (picture) {
        g_Log.Write(TLog::Msg, L"加载模板：%s", stores_.templateIdt.c_str());
    } else {
        // Without a resource module of its own the window takes the built-in picture from the
        // program file.
        HINSTANCE module = stores_.resources ? stores_.resources : ::GetModuleHandleW(nullptr);
        picture.reset(TLoadImageFromResouce(kDefaultPagePicture, module, L"PNG"));
        g_Log.Write(TLog::Msg, L"加载默认模板");
    }
    SetTemplatePicture(std::move(picture));
}

void CDlgDiary::SetTemplatePicture(std::unique_ptr<Gdiplus::Image> picture) {
    template_ = std::move(picture);
    // The tests run in this order on purpose: during creation a stored window position is applied
    // first, and only without one does the window take the template's pixel size, keeping its top
    // left corner. Once initialised, neither happens.
    if (!pageInitialised_ && !LoadWndPos(Book(), Handle(), kWndPosKey) && template_) {
        const RECT r = WindowRectOf(Handle());
        ::MoveWindow(Handle(), r.left, r.top, static_cast<int>(template_->GetWidth()),
                     static_cast<int>(template_->GetHeight()), TRUE);
    }
    if (g_turn.init) g_turn.init(Handle());
    // Has to follow the sizing above, because the surface is made to the window's current size.
    RebuildBackground();
    if (pageInitialised_ && g_turn.rebuildAll) g_turn.rebuildAll(Handle());
}

void CDlgDiary::ReloadTemplate() {
    LoadTemplate();
    if (g_turn.rebuildAll) g_turn.rebuildAll(Handle());
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
    TDoInvalidateShadow(Handle());
}

// The surface matches the window only until the next change of size or template, after which this
// must run again. Without a template the surface stays as created.
void CDlgDiary::RebuildBackground() {
    const RECT r = WindowRectOf(Handle());
    const int w = r.right - r.left, h = r.bottom - r.top;
    background_.reset(TCreateColorHDC(Handle(), w, h, 0));
    if (background_ && template_) TGdiPlusDrawImage(background_.get(), template_.get(), 0, 0, w, h, FALSE, FALSE);
}

// The target's origin stands for the point (left, top) of the client area. Returns 2 on every
// path, also when there was nothing to draw.
int CDlgDiary::PaintClientPart(int left, int top, int right, int bottom, HDC* target) {
    if (!target || !background_) return 2;
    const RECT r = WindowRectOf(Handle());
    const RECT surface = {0, 0, r.right - r.left, r.bottom - r.top};
    RECT client, area = {left, top, right, bottom}, hit;
    ::GetClientRect(Handle(), &client);
    if (!::IntersectRect(&hit, &area, &client) || !::IntersectRect(&hit, &hit, &surface)) return 2;
    // A request from x = -10 to 90 is clipped to start at 0, so the background's column 0 lands at
    // 0 - (-10) = 10 in the target.
    TAlphaBlend2(*target, hit.left - left, hit.top - top, hit.right - hit.left, hit.bottom - hit.top,
                 background_.get(), hit.left, hit.top, 255);
    return 2;
}

// Renders the window with its child windows into a surface, encodes that as PNG in a temporary
// file and stores the bytes in the page's row. An empty id means the current page.
void CDlgDiary::SavePageShot(const std::wstring& idtIn) {
    const std::wstring idt = idtIn.empty() ? current_ : idtIn;
    // The window shows the current page's items only: a snapshot of any other page would hold them.
    if (idt.empty() || !SameTextNoCase(idt, current_) || !::IsWindow(Handle())) return;
    ScopedFile file(MakeTempPath(stores_.tempFolder, L"ImageShot_", L".png"));
    CLSID png;
    if (!EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return;
    RECT area = WindowRectOf(Handle());
    // Children may reach past the window's right or bottom edge, and the area grows to hold them:
    // with a window from 100 to 900 and a child ending at 950 it becomes 850 wide. It is not
    // extended to the left or upwards.
    for (HWND child = ::GetWindow(Handle(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const RECT c = WindowRectOf(child);
        area.right = std::max(area.right, c.right);
        area.bottom = std::max(area.bottom, c.bottom);
    }
    TScreenToClient(Handle(), &area);
    const int w = area.right - area.left, h = area.bottom - area.top;
    VantleDc surface(TCreateColorHDC(Handle(), w, h, 0));
    if (!surface) return;
    TPaintHDC(Handle(), surface.get(), area, 1);
    std::unique_ptr<Gdiplus::Bitmap> shot(CreateBitmapFromDC(Handle(), surface.get(), w, h));
    if (!shot) return;
    // The stored snapshot is replaced only after the encoding succeeded, so a failure keeps the
    // earlier one.
    if (shot->Save(file.Path().c_str(), &png, nullptr) == Gdiplus::Ok)
        WriteBlobField(Book(), db::col::kImageShot, db::kPageS, db::col::kIdt, idt, file.Path());
    SetRecord(Book(), db::col::kIdt, db::kPageS, db::col::kIdt, idt, Handle(), {{db::col::kImageExt, L".png"}});
    // The hook only borrows the bitmap, which is freed when this method returns.
    if (g_turn.rebuildCurrent) g_turn.rebuildCurrent(Handle(), shot.get());
}

// Gives null for a page without a readable snapshot. The picture is loaded detached because its
// temporary file does not outlast this call.
std::unique_ptr<Gdiplus::Image> CDlgDiary::LoadPageShot(const std::wstring& idt) {
    if (idt.empty()) return nullptr;
    ScopedFile file(MakeTempPath(stores_.tempFolder, L"image_b", L".png"));
    if (!ReadBlobField(Book(), db::col::kImageShot, db::kPageS, db::col::kIdt, idt, file.Path()) ||
        !FileExists(file.Path()))
        return nullptr;
    return LoadImageDetached(file.Path());
}

// Calls that arrive during creation are ignored. Afterwards the page is reloaded and LoadTemplate
// makes a background of the new size; the position is saved last, under the key that
// SetTemplatePicture reads at the next start.
void CDlgDiary::AfterLayeredUpdate() {
    if (!pageInitialised_) return;
    if (g_turn.init) g_turn.init(Handle());
    OpenPage(false);
    LoadTemplate();
    if (g_turn.rebuildAll) g_turn.rebuildAll(Handle());
    SaveWndPos(kWndPosKey, Handle(), Book());
}

// Reads the setting at each click, so a change takes effect at once. Without an open user
// database, items are created by double click.
bool CDlgDiary::ClickCreatesOnSingleClick() const {
    if (!stores_.user || !stores_.user->IsOpen()) return false;
    return StoredInt(SysConfGet(*stores_.user, db::key::kClickCreateRichEdit, Handle())) != 0;
}

void CDlgDiary::OnClearCommand() {
    if (ShowMsgBox(L"确定要清除当前页的内容吗？", L"Penwell", Handle(), kMsgBoxYesNo | kMsgBoxIconQuestion) ==
        kMsgBoxResultYes)
        ClearPage();
}

// For the delete, change and save position commands, control is the picture's window and tells
// which picture is meant.
bool CDlgDiary::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
        case ID_PAGE_CLEAR: OnClearCommand(); return true;
        case ID_PAGE_DELETEIMAGE: DeletePictureByWindow(control); return true;
        case ID_PAGE_CHANGEIMAGE: ChangePictureByWindow(control); return true;
        case ID_IMAGE_SAVEPOS: SavePicturePos(control); return true;
        case ID_PAGE_PREVIOUS: PreviousPage(); return true;
        case ID_PAGE_NEXT: NextPage(true); return true;
        case ID_PAGE_FIRST: FirstPage(); return true;
        case ID_PAGE_LAST: LastPage(); return true;
        case ID_PAGE_SEARCH: search_.ShowForDiary(); return true;
        case ID_PAGE_EXPORTTXT: OnExportTxt(); return true;
        case ID_PAGE_EXPORTPNG: OnExportPng(); return true;
        case ID_PAGE_EXPORTDOC: OnExportDoc(); return true;
        case ID_PAGE_SWITCHBOOK: RunQueuedBookSwitch(); return true;
        default: return CDlg::OnCommand(id, code, control);
    }
}

LRESULT CDlgDiary::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDBLCLK: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            // The setting splits the work: this branch acts only when single clicks do not create,
            // the button-up branch only when they do, so one gesture does not activate twice.
            if (!current_.empty() && !ClickCreatesOnSingleClick())
                ActivateItemAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return r;
        }
        case WM_LBUTTONDOWN:
            // Kept in screen coordinates: if the window moves along with the pointer, the client
            // coordinates stay the same and a drag would look like a click.
            pressPoint_ = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::ClientToScreen(Handle(), &pressPoint_);
            break;
        case WM_LBUTTONUP: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            POINT up = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // Saved before the conversion below overwrites up, because ActivateItemAt is given
            // client coordinates.
            const POINT client = up;
            ::ClientToScreen(Handle(), &up);
            // One pixel of movement each way still counts as a click: a press at (300, 200) and a
            // release at (301, 199) pass, a release at x = 302 does not. The setting is tested
            // last, so the database is read only for real clicks.
            if (std::abs(up.x - pressPoint_.x) <= 1 && std::abs(up.y - pressPoint_.y) <= 1 && !current_.empty() &&
                ClickCreatesOnSingleClick())
                ActivateItemAt(client.x, client.y);
            return r;
        }
        case WM_ENDSESSION:
            // The session ends without a quit message: the text being written is saved now.
            if (wParam) EndActiveEdit();
            break;
        case WM_PENWELL_FREEITEMS:
            leaving_.clear();
            return 0;
        case WM_CONTEXTMENU: {
            if (current_.empty()) return 0;
            // The message carries screen coordinates, which can be negative on a second monitor;
            // the casts to short keep the sign.
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (lParam == -1) ::GetCursorPos(&p);  // from the keyboard: at the pointer
            ::ScreenToClient(Handle(), &p);
            CDlgDiaryMenu::Open(*this, p);
            return 0;
        }
        case WM_PENWELL_ADDPICTUREAT:
            // The two numbers travel whole in wParam and lParam, not packed into words as in the
            // mouse messages.
            if (!current_.empty()) AddPicture(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        default:
            break;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}
