// The page menu: its entries' skins and commands, the page's label chips and the sub-menus.
#include "CDlgDiaryMenu.h"

#include <algorithm>

#include "AppFiles.h"
#include "CDlgDiary.h"
#include "DbNames.h"
#include "MenuHold.h"
#include "PageMenuActions.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

// One row per skinned control. SkinEntries reads the image, background and text fields, while
// OnInitDialog reads the tip. A row gives an entry only its looks; what a click does is decided in
// OnCommand or by an attached sub-menu.
struct MenuEntry {
    int id;
    const wchar_t* tip;  // null: none
    UINT png;            // 0: a drawn glyph or none
    int size;
    int x, anchor;
    bool menuBk;
    bool textAt24;
};

// Rows are looked up by control id, so their order carries no meaning. kMinimise and kExit have
// png 0 because SkinEntries draws their glyphs by id instead of loading an image.
const MenuEntry kEntries[] = {
    {CDlgDiaryMenu::kNewText, L"添加文本", 172, 12, 0, 104, true, false},
    {CDlgDiaryMenu::kNewPicture, L"添加图像", 211, 14, 0, 104, true, false},
    {CDlgDiaryMenu::kClear, L"清空当前页内容", 267, 14, 0, 104, true, false},
    {CDlgDiaryMenu::kSearch, L"查找...", 258, 14, 0, 104, true, false},
    {CDlgDiaryMenu::kMinimise, L"最小化", 0, 0, 0, 104, true, false},
    {CDlgDiaryMenu::kExit, L"退出", 0, 0, 0, 104, true, false},
    {CDlgDiaryMenu::kPrevious, L"上一页", 166, 18, 0, 102, true, false},
    {CDlgDiaryMenu::kNext, L"下一页", 165, 18, 0, 104, true, false},
    {CDlgDiaryMenu::kFirst, L"第一页", 171, 16, 0, 104, true, false},
    {CDlgDiaryMenu::kLast, L"最后一页", 170, 16, 0, 104, true, false},
    {CDlgDiaryMenu::kExport, nullptr, 237, 12, 0, 104, true, false},
    {CDlgDiaryMenu::kTemplates, nullptr, 139, 12, 4, 102, true, true},
    {CDlgDiaryMenu::kSwitchBook, nullptr, 168, 12, 4, 102, true, true},
    {CDlgDiaryMenu::kLabelHeading, nullptr, 160, 13, 0, 102, false, false},
    {CDlgDiaryMenu::kLabelManager, nullptr, 161, 14, 0, 104, false, false},
};

// A missing control gives an all-zero rectangle, so callers calculate from 0 instead of failing.
RECT ChildRect(HWND dialog, int id) {
    RECT r = {};
    if (HWND control = ::GetDlgItem(dialog, id)) TToParentRect(&r, control);
    return r;
}

}  // namespace

// labelManager_ is declared before idt_ and so is constructed first: it must take the pageIdt
// parameter, since idt_ does not hold a value yet. Its book follows in OnInitDialog.
CDlgDiaryMenu::CDlgDiaryMenu(HWND page, const std::wstring& pageIdt)
    : CDlgMenu(kTemplate, page, true),
      labels_(CLabelView::kCrossMark),
      labelManager_(nullptr, pageIdt),
      idt_(pageIdt) {}

// Ownership depends on the outcome: if no window could be created the object is deleted here and
// null comes back, otherwise it lives as long as its window and the caller must not delete it. The
// click point is stored for later, when a new text box or picture is placed there.
CDlgDiaryMenu* CDlgDiaryMenu::Open(CDlgDiary& page, POINT client) {
    if (page.CurrentPage().empty() || !page.Handle()) return nullptr;
    auto* menu = new CDlgDiaryMenu(page.Handle(), page.CurrentPage());
    menu->SetClickPoint(client);
    if (!menu->CreateModeless()) {
        delete menu;
        return nullptr;
    }
    HWND wnd = menu->Handle();
    ::ShowWindow(wnd, SW_SHOW);
    ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(wnd);
    ::SetActiveWindow(wnd);
    return menu;
}

// Looked up from the owner's handle on each call instead of being stored, because the page may
// close while the menu is up. Null for a dead window or one that is not a CDlgDiary, so callers
// test the result.
CDlgDiary* CDlgDiaryMenu::Page() const {
    HWND page = OwnerWnd();
    if (!page || !::IsWindow(page)) return nullptr;
    return dynamic_cast<CDlgDiary*>(classlib::Window::FromHandle(page));
}

// Null covers three cases alike: no page, a page without a book, and a book that is not open.
CSqlite* CDlgDiaryMenu::Book() const {
    CDlgDiary* page = Page();
    CSqlite* book = page ? page->Stores().book : nullptr;
    return book && book->IsOpen() ? book : nullptr;
}

bool CDlgDiaryMenu::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    HWND self = Handle();
    RECT client;
    ::GetClientRect(self, &client);
    const RECT heading = ChildRect(self, kLabelHeading);
    // The height of 7 is only a starting value. The view has to exist before FillLabels, which
    // returns at once without its handle and otherwise ends in LayoutLabels, where the view gets
    // its place.
    labels_.CreateView({7, heading.bottom, client.right - 5, heading.bottom + 7}, self, WS_CHILD | WS_VISIBLE);
    FillLabels();
    SkinEntries();
    labelManager_.SetBook(Book());
    labelManager_.SetPageIdt(idt_);
    // Capturing this is sound because the callback is stored in labelManager_, a member that dies
    // with the menu. The label pop-up runs it after it has written a label for the page.
    labelManager_.SetOnPageLabelsChanged([this] {
        FillLabels();
        TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
    });
    AttachSubMenu(::GetDlgItem(self, kLabelManager), &labelManager_, CDlgLabelManagerMenu::kTemplate, self);
    const PageMenuActions& actions = GetPageMenuActions();
    // The template picker and the export menu: member sub-menus of this menu.
    if (CDlgDiary* page = Page()) {
        TemplatePickerStores stores;
        // The actions are optional hooks, each tested before it is called: a missing one leaves a
        // null catalogue or an empty book name.
        stores.catalogue = actions.templateCatalogue ? actions.templateCatalogue() : nullptr;
        stores.user = page->Stores().user;
        stores.bookName = actions.currentBook ? actions.currentBook() : std::wstring();
        stores.programFolder = GetExeFolder();
        stores.tempFolder = page->Stores().tempFolder;
        stores.module = page->Stores().resources;
        // Built here and not in the constructor because it needs the live page and its stores.
        // Without a page, the kTemplates entry gets no sub-menu.
        templates_.reset(new CDlgMenuTmp(page, stores));
        AttachSubMenu(::GetDlgItem(self, kTemplates), templates_.get(), CDlgMenuTmp::kTemplate, self);
    }
    export_.reset(new CDlgMenuExport(OwnerWnd()));
    diarySel_.SetExcludedBook(actions.currentBook ? actions.currentBook() : std::wstring());
    AttachSubMenu(::GetDlgItem(self, kSwitchBook), &diarySel_, CDlgMenuDiarySel::kTemplate, self);
    AttachSubMenu(::GetDlgItem(self, kExport), export_.get(), CDlgMenuExport::kTemplate, self);
    ::SetWindowTextW(self, L"PageMenu");
    for (const MenuEntry& e : kEntries)
        if (e.tip) SetItemTip(self, e.id, e.tip);
    return true;
}

// Controls absent from the dialog are skipped, so a table row without a control does no harm. The
// separator, the heading's line and the label manager button's gradient are not table-driven and
// follow the loop.
void CDlgDiaryMenu::SkinEntries() {
    HWND self = Handle();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    for (const MenuEntry& e : kEntries) {
        HWND control = ::GetDlgItem(self, e.id);
        if (!control) continue;
        if (e.png) TCtrlImage(control, module, e.png, e.size, e.x, 0, e.anchor, g_AppColor);
        if (e.id == kMinimise) TCtrlDrawMin(control, g_AppColor);
        if (e.id == kExit) TCtrlDrawClose(control, g_AppColor);
        if (e.menuBk) TCtrlMenuBk(control, g_AppColor, 1, 1);
        if (e.textAt24) TCtrlSetTextLeftPos(control, 24);
    }
    TCtrlUnline(::GetDlgItem(self, kSeparator), g_AppColor, 1, 0, -1, 103);
    TCtrlUnline(::GetDlgItem(self, kLabelHeading), g_AppColor, 1, 0, 0, 103);
    TCtrlLinearGradienBk(::GetDlgItem(self, kLabelManager), g_AppColor, 0, 1);
}

// Rebuilds the chips from the database, so every change to the page's labels is written first and
// shown by calling this. Without an open book the old chips are still cleared and the layout still
// runs. The page id is bound as a parameter, and rowid settles the order of labels with the same
// time.
void CDlgDiaryMenu::FillLabels() {
    HWND self = Handle();
    if (!self || !::GetDlgItem(self, kLabelHeading) || !labels_.Handle()) return;
    labels_.ClearItems();
    SqlRows rows;
    if (CSqlite* book = Book())
        QueryRows(*book,
                  {L"select DispLabel, Color from T_PageLabelS where IdtPage = ? order by UpdateDateTime DESC, "
                   L"rowid DESC",
                   {idt_}},
                  rows, self, false);
    // A row without a colour passes an empty text, which StoredLabelColor turns into the theme
    // colour.
    for (const SqlRow& row : rows)
        if (!row.empty()) labels_.AddLabel(row[0], StoredLabelColor(row.size() > 1 ? row[1] : L""));
    LayoutLabels();
}

// The button is aligned to the heading's right end and hangs one pixel below it. With a heading
// ending at right 200, bottom 30 and a 16 by 16 button, it goes to x = 200 - 1 - 16 = 183 and y =
// 30 + 1 - 16 = 15.
void CDlgDiaryMenu::LayoutLabels() {
    HWND self = Handle();
    if (!self || !labels_.Handle()) return;
    PlaceLabelViewBelow(self, labels_, kLabelHeading);
    const RECT heading = ChildRect(self, kLabelHeading);
    if (HWND button = ::GetDlgItem(self, kLabelManager)) {
        // The button sits on the heading's line, inside the heading's rectangle: it goes above the heading,
        // which would otherwise take the pointer's hover and clicks meant for it.
        const RECT b = ChildRect(self, kLabelManager);
        ::SetWindowPos(button, HWND_TOP, heading.right - 1 - (b.right - b.left), heading.bottom + 1 - (b.bottom - b.top),
                       0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Both messages are posted, so the running handler returns before either is handled. The close
// goes first in the queue, ahead of the page's own message. Callers must not count on the menu
// once the queue runs again.
void CDlgDiaryMenu::CloseAndPost(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND page = OwnerWnd();
    // Closed for good, also while a sub-menu holds it open.
    ::PostMessageW(Handle(), WM_COMMAND, IDCANCEL, 0);
    if (page && ::IsWindow(page)) ::PostMessageW(page, msg, wParam, lParam);
}

// Does nothing when the navigation left the page where it was. Otherwise idt_ must change before
// FillLabels, whose query binds it, and the label pop-up gets the same id so that labels applied
// later go to the page now shown.
void CDlgDiaryMenu::FollowPage() {
    CDlgDiary* page = Page();
    if (!page || page->CurrentPage() == idt_) return;
    idt_ = page->CurrentPage();
    labelManager_.SetPageIdt(idt_);
    FillLabels();
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

// The cancel is only queued for the menu's root window; the exit action then runs directly.
// Without such an action the message loop is ended with a quit message.
void CDlgDiaryMenu::Exit() {
    HWND self = Handle();
    if (self && ::IsWindow(self)) ::PostMessageW(TGetRoot(self), WM_COMMAND, IDCANCEL, 0);
    const PageMenuActions& actions = GetPageMenuActions();
    if (actions.exitProgram)
        actions.exitProgram();
    else
        ::PostQuitMessage(0);
}

// Replays the deactivation that the hold kept from closing the menu. GetActiveWindow gives null
// when the calling thread has no active window; the message is posted then too, with a null
// window.
void CDlgDiaryMenu::CloseUnlessActive() {
    HWND self = Handle();
    HWND active = ::GetActiveWindow();
    if (!self || !::IsWindow(self) || active == self) return;
    ::PostMessageW(self, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(active));
}

// Commands take one of three ways: those that may open a dialog are posted to the page after the
// menu closes, navigation and new text run directly under a hold, and unknown ids, IDCANCEL among
// them, go to the base class.
bool CDlgDiaryMenu::OnCommand(UINT id, UINT code, HWND control) {
    HWND self = Handle();
    CDlgDiary* page = Page();
    switch (id) {
        case kNewPicture:
            // The file dialog runs on the page window's stack, after the menu is gone.
            CloseAndPost(WM_PENWELL_ADDPICTUREAT, static_cast<WPARAM>(click_.x), static_cast<LPARAM>(click_.y));
            return true;
        case kClear:
        case kSearch:
            // The control's own id doubles as the page's command number.
            CloseAndPost(WM_COMMAND, id, 0);
            return true;
        case kMinimise:
            if (page) ::PostMessageW(page->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return true;
        case kExit:
            Exit();
            return true;
        case kNewText:
        case kPrevious:
        case kNext:
        case kFirst:
        case kLast:
            break;
        default:
            return CDlgMenu::OnCommand(id, code, control);
    }
    if (!page) return true;
    {
        // Held open while the page works: a box it may show must not close (and free) the menu under it.
        ScopedMenuHold hold(*this);
        // The default stands for kLast: the switch above lets just five ids reach this point.
        switch (id) {
            case kNewText: page->NewTextBox(click_.x, click_.y); break;
            case kPrevious: page->PreviousPage(); break;
            case kNext: page->NextPage(true); break;
            case kFirst: page->FirstPage(); break;
            default: page->LastPage(); break;
        }
    }
    // self was read before the page ran. If that window is gone, the menu object has gone with it,
    // so nothing but the local handle may be used before this test.
    if (!::IsWindow(self)) return true;
    if (id != kNewText) FollowPage();
    // A new text box takes the activation: the menu closes as it would have without the hold.
    CloseUnlessActive();
    return true;
}

// The row is found by page id and label text together, so the same label on other pages stays. The
// item is a copy, which matters because FillLabels empties the view it came from. An index without
// a label ends the call.
void CDlgDiaryMenu::OnLabelClick(int area, int index) {
    if (area != CLabelView::kCrossMark) return;
    LabelItem item;
    CSqlite* book = Book();
    if (!book || !labels_.GetLabelItem(index, &item)) return;
    ScopedMenuHold hold(*this);
    DeleteRecords(*book, db::kPageLabelS, Handle(), {{db::col::kIdtPage, idt_}, {db::col::kDispLabel, item.text}});
    FillLabels();
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

// The null test on the sender is needed: a switcher without a window has a null handle and would
// otherwise match a null sender. The name is queued before the command is posted, since the page's
// handler takes it from there.
void CDlgDiaryMenu::OnItemChosen(HWND from) {
    // Only the switcher's own report of a chosen name switches books.
    if (!from || from == labels_.Handle() || from != diarySel_.Handle() || g_ChosenBookName.empty()) return;
    // The restart may show a box: it runs on the page window's stack, after the menu is gone.
    QueueBookSwitch(g_ChosenBookName);
    CloseAndPost(WM_COMMAND, ID_PAGE_SWITCHBOOK, 0);
}

LRESULT CDlgDiaryMenu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PENWELL_LABELCLICK:
            OnLabelClick(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case WM_PENWELL_ITEMCHOSEN:
            OnItemChosen(reinterpret_cast<HWND>(wParam));
            return 0;
        default:
            return CDlgMenu::WindowProc(msg, wParam, lParam);
    }
}
