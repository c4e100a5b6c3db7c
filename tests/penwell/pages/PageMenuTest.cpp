// The page menu on a real page window: label chips, paging, the posted commands, exit and the book switch.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppInstance.h"
#include "CDlgDiaryMenu.h"
#include "ConfFile.h"
#include "CurrentBook.h"
#include "FreedWatch.h"
#include "PageMenuShell.h"
#include "CDlgMenuExport.h"
#include "PageWindowFixture.h"
#include "Pixels.h"
#include "SaveFileAsk.h"
#include "SurfacePng.h"
#include "ThemeColors.h"
#include "VantleDc.h"

using pagetest::Pump;

namespace {

// A page menu whose storage becomes inaccessible once it deletes itself.
class WatchedMenu : public CDlgDiaryMenu {
public:
    using CDlgDiaryMenu::CDlgDiaryMenu;
    // Allocation goes through freedwatch, so a late access to the menu's memory shows up in
    // freedwatch::Touches(). The test compares that count from before the command with the count
    // after it. Delete takes the size because Release needs the length of the block.
    static void* operator new(size_t size) { return freedwatch::Allocate(size); }
    static void operator delete(void* p, size_t size) { freedwatch::Release(p, size); }
};

// Global because the launcher is a plain function without context. BookSwitchTest::SetUp sets it
// back to zero, so each of its tests counts from there.
int g_launches = 0;
// Takes the place of the program launcher. It reports success without starting a process, so a
// restart is just one more count.
bool CountLaunch(const std::wstring&) {
    ++g_launches;
    return true;
}

class PageMenuTest : public pagetest::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        InstallPageMenuActions();
    }
    // The menu goes first, and what it posted is pumped, while the page window it was opened on
    // still stands. Many tests close the menu themselves and its object is then gone, so menu_ is
    // tested for null but not used; the window handle tells whether anything is left to destroy.
    void TearDown() override {
        if (menu_ && ::IsWindow(menuWnd_)) ::DestroyWindow(menuWnd_);
        Pump();
        PageWindowTest::TearDown();
    }
    // Opens the page window and its menu at a client point. A held menu stays open when another program of
    // the run takes the activation; only its own commands close it.
    CDlgDiaryMenu& OpenMenu(POINT at = {40, 50}, bool hold = true) {
        Open();
        menu_ = CDlgDiaryMenu::Open(*diary_, at);
        EXPECT_TRUE(menu_);
        // The handle is kept beside the pointer because it can still be asked with IsWindow after
        // the menu object is gone.
        menuWnd_ = menu_->Handle();
        menu_->stayOpen_ = hold;
        return *menu_;
    }
    // Sent, not posted: when Click returns, the menu has handled the command, but work that it
    // posted still waits for Pump(). Several tests check both moments.
    void Click(int id) { ::SendMessageW(menuWnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Writes the row straight into the book, past the menu, so the tests call it before OpenMenu
    // for the chips to be there. The colour is the decimal text of an ARGB value. The ASSERT ends
    // this helper only, not the test that called it.
    void Label(const std::wstring& page, const std::wstring& text, const std::wstring& color, const std::wstring& at) {
        ASSERT_TRUE(ExecSql(book_, {L"insert into T_PageLabelS (IdtPage, DispLabel, Color, UpdateDateTime) values (?, ?, ?, ?)",
                                    {page, text, color, at}},
                            nullptr, false));
    }
    // Reads from index 0 until GetLabelItem refuses an index, so an empty view gives an empty list
    // and the order is the view's own.
    std::vector<std::wstring> Chips(CLabelView& view) {
        std::vector<std::wstring> texts;
        LabelItem item;
        for (int i = 0; view.GetLabelItem(i, &item); ++i) texts.push_back(item.text);
        return texts;
    }
    // The page an empty book gets when the page window first opens it; the window is closed again.
    std::wstring FirstPageOfNewBook() {
        // Opening the window is what creates the page. The id is needed before the menu opens, so
        // that labels can be stored under it; OpenMenu then opens a new window on the same page.
        Open();
        const std::wstring page = diary_->CurrentPage();
        diary_.reset();
        return page;
    }

    CDlgDiaryMenu* menu_ = nullptr;
    HWND menuWnd_ = nullptr;
};

// The menu a right click on the page opened, found among the thread's windows.
HWND FindPageMenu() {
    // Stays null when no window matches. The callback captures nothing, as the Windows API
    // requires, and gets the address of this variable through its LPARAM.
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND wnd, LPARAM out) {
            // Zeroed, so a window without a title compares as an empty string and not as leftover
            // stack contents.
            wchar_t title[32] = {};
            ::GetWindowTextW(wnd, title, 32);
            // TRUE goes on to the next window; the FALSE below ends the search at the first
            // visible match.
            if (std::wstring(title) != L"PageMenu" || !::IsWindowVisible(wnd)) return TRUE;
            *reinterpret_cast<HWND*>(out) = wnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(PageMenuTest, ARightClickOnThePageOpensTheMenuWithTheClickPoint) {
    Open();
    // WM_CONTEXTMENU carries screen coordinates. The client point (70, 90) is converted for the
    // message, and the menu must give back the same client point, which shows that it converts in
    // the other direction.
    POINT screen = {70, 90};
    ::ClientToScreen(Page(), &screen);
    ::SendMessageW(Page(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Page()), MAKELPARAM(screen.x, screen.y));
    menuWnd_ = FindPageMenu();
    ASSERT_TRUE(menuWnd_);
    menu_ = dynamic_cast<CDlgDiaryMenu*>(classlib::Window::FromHandle(menuWnd_));
    ASSERT_TRUE(menu_);
    EXPECT_EQ(70, menu_->ClickPoint().x);
    EXPECT_EQ(90, menu_->ClickPoint().y);
    EXPECT_EQ(diary_->CurrentPage(), menu_->PageIdt());
    EXPECT_TRUE(::GetWindowLongPtrW(menuWnd_, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Its entries carry their tooltips' commands: a new text box at the click point closes the menu.
    ::SendMessageW(menuWnd_, WM_COMMAND, MAKEWPARAM(CDlgDiaryMenu::kNewText, BN_CLICKED), 0);
    // The text box is there without a Pump, so this command has done its work by the time the sent
    // message returns. The new picture command, tested further down, waits for the message loop.
    ASSERT_EQ(1u, diary_->TextBoxes().size());
    RECT r;
    ::GetWindowRect(diary_->TextBoxes().front()->Handle(), &r);
    POINT at = {r.left, r.top};
    ::ScreenToClient(Page(), &at);
    // The box has to be near the click point, within 40 pixels each way; a picture has to stand
    // exactly on it.
    EXPECT_NEAR(70, at.x, 40);
    EXPECT_NEAR(90, at.y, 40);
    Pump();
    EXPECT_FALSE(::IsWindow(menuWnd_));
}

TEST_F(PageMenuTest, TheTemplateAndExportEntriesOpenTheirSubMenus) {
    CDlgDiaryMenu& menu = OpenMenu();
    for (int id : {int(CDlgDiaryMenu::kTemplates), int(CDlgDiaryMenu::kExport)}) {
        SCOPED_TRACE(id);
        HWND button = ::GetDlgItem(menuWnd_, id);
        ASSERT_TRUE(button);
        // The pop-ups are found by the window handle of their button, not by the command id.
        auto it = menu.AttachedPopups().find(button);
        ASSERT_NE(menu.AttachedPopups().end(), it);
        ASSERT_TRUE(it->second.popup);
        CDlg::ShowAttachedPopup(&menu, button);
        // The pop-up object is attached when the menu opens, but its window is asked for only
        // after ShowAttachedPopup has run.
        ASSERT_TRUE(it->second.popup->Handle());
        EXPECT_TRUE(::IsWindowVisible(it->second.popup->Handle()));
    }
    // The export menu's entries reach the page window.
    auto* exportMenu = dynamic_cast<CDlgMenuExport*>(menu.AttachedPopups()[::GetDlgItem(menuWnd_, CDlgDiaryMenu::kExport)].popup);
    ASSERT_TRUE(exportMenu);
    // The target is the page window and not the menu, so an export command has somewhere to go
    // even when the menu has closed.
    EXPECT_EQ(Page(), exportMenu->NotifyTarget());
}

// What the page window's save dialog saw of the menus when it was asked for a file.
struct SaveAskSeen {
    // The two handles are set by the test; the other fields are filled in when the dialog is asked
    // for.
    HWND menu = nullptr, sub = nullptr;
    int asked = 0;
    bool menuShown = false, subShown = false;
};
SaveAskSeen g_saveAsk;
// Stands in for the save dialog. It looks at the windows at the moment of the call, because a
// check after the command could not tell whether the menus closed before the dialog or after it.
std::wstring SeeMenusAndCancel(HWND, const std::wstring&, const std::wstring&) {
    ++g_saveAsk.asked;
    g_saveAsk.menuShown = ::IsWindow(g_saveAsk.menu) && ::IsWindowVisible(g_saveAsk.menu);
    g_saveAsk.subShown = ::IsWindow(g_saveAsk.sub) && ::IsWindowVisible(g_saveAsk.sub);
    return L"";
}

// An export entry ends the menu chain before the save dialog opens: neither the page menu nor the export
// sub-menu is left on the screen behind the dialog; both close.
TEST_F(PageMenuTest, AnExportEntryClosesEveryMenuBeforeTheSaveDialogShows) {
    CDlgDiaryMenu& menu = OpenMenu();
    HWND button = ::GetDlgItem(menuWnd_, CDlgDiaryMenu::kExport);
    CDlg::ShowAttachedPopup(&menu, button);
    auto* sub = dynamic_cast<CDlgMenuExport*>(menu.AttachedPopups()[button].popup);
    ASSERT_TRUE(sub && sub->Handle());
    // Naming just the two handles sets the count and both flags back to their defaults.
    g_saveAsk = SaveAskSeen{menuWnd_, sub->Handle()};
    const SaveFileAsker previous = SetSaveFileAsker(&SeeMenusAndCancel);
    // OpenMenu held the menu open during the preparation. The hold is lifted before the command,
    // so that the chain can close as it does in use.
    menu_->stayOpen_ = false;
    HWND text = ::GetDlgItem(sub->Handle(), CDlgMenuExport::kText);
    ::SendMessageW(sub->Handle(), WM_COMMAND, MAKEWPARAM(CDlgMenuExport::kText, BN_CLICKED), reinterpret_cast<LPARAM>(text));
    Pump();
    // Put back before the checks. No ASSERT stands between setting and restoring the asker, so a
    // failing test cannot leave it in place for the next one.
    SetSaveFileAsker(previous);
    EXPECT_EQ(1, g_saveAsk.asked);
    EXPECT_FALSE(g_saveAsk.menuShown) << "the page menu stays behind the save dialog";
    EXPECT_FALSE(g_saveAsk.subShown) << "the export menu stays behind the save dialog";
    EXPECT_FALSE(::IsWindow(g_saveAsk.menu));
    // The menu object went with its window; null makes TearDown pass it over.
    menu_ = nullptr;
}

// The dates are stored out of order, so the chips must be sorted and not just listed as inserted.
// The label of the page "other" has the newest date of them all and still must not appear.
TEST_F(PageMenuTest, ChipsShowThePagesLabelsNewestFirstInTheirColours) {
    const std::wstring page = FirstPageOfNewBook();
    Label(page, L"旅行", L"4278190335", L"2025-01-01 10:00:00");  // 0xFF0000FF
    Label(page, L"工作", L"0", L"2025-01-03 10:00:00");
    Label(page, L"家", L"4294901760", L"2025-01-02 10:00:00");   // 0xFFFF0000
    Label(page, L"同时", L"4278255360", L"2025-01-03 10:00:00");  // same time, added later: first
    Label(L"other", L"别页", L"1", L"2025-02-01 10:00:00");
    CDlgDiaryMenu& menu = OpenMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"同时", L"工作", L"家", L"旅行"}), Chips(menu.Labels()));
    // In chip order. The second label was stored with colour 0, which stands for no colour of its
    // own and is shown in the theme colour.
    const DWORD expected[] = {0xFF00FF00, g_AppColor, 0xFFFF0000, 0xFF0000FF};
    LabelItem item;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(menu.Labels().GetLabelItem(i, &item));
        EXPECT_EQ(expected[i], item.normalColor) << i;
        // The outline is drawn in the chip's colour.
        VantleDc chip(menu.Labels().DrawItem(i));
        // Counts the pixels of the chip that have its colour, with the alpha byte masked off. More
        // than one chip width of them is asked for, so a single horizontal edge would not be
        // enough.
        int inColour = 0;
        for (int y = 0; y < item.cy; ++y)
            for (int x = 0; x < item.cx; ++x) inColour += (PixelAt(chip.get(), x, y) & 0xFFFFFF) == (expected[i] & 0xFFFFFF);
        EXPECT_GT(inColour, item.cx) << i;
    }
    // The view is as high as its chips and the menu holds it.
    RECT v, m;
    ::GetWindowRect(menu.Labels().Handle(), &v);
    ::GetWindowRect(menuWnd_, &m);
    EXPECT_GT(v.bottom - v.top, 0);
    EXPECT_LE(v.bottom, m.bottom);
    // The menu's chips have a cross and no plus; the plus belongs to the label pop-up's view.
    EXPECT_EQ(CLabelView::kCrossMark, menu.Labels().Flags());
}

// The message carries the mark in wParam and the chip's index in lParam. Index 0 is "work", the
// newer of the page's two labels; the other page has a label of the same name, whose row must
// survive.
TEST_F(PageMenuTest, TheCrossRemovesOnlyThatPagesLabelAndThePlusDoesNothing) {
    const std::wstring page = FirstPageOfNewBook();
    Label(page, L"work", L"0", L"2025-01-02");
    Label(page, L"home", L"0", L"2025-01-01");
    Label(L"other", L"work", L"0", L"2025-01-03");
    CDlgDiaryMenu& menu = OpenMenu();
    RECT before;
    ::GetWindowRect(menuWnd_, &before);
    ::SendMessageW(menuWnd_, WM_PENWELL_LABELCLICK, CLabelView::kPlusMark, 0);
    EXPECT_EQ(3, Count(L"select count(*) from T_PageLabelS"));
    ::SendMessageW(menuWnd_, WM_PENWELL_LABELCLICK, CLabelView::kCrossMark, 0);
    EXPECT_EQ((SqlRows{{page, L"home"}, {L"other", L"work"}}),
              Rows(L"select IdtPage, DispLabel from T_PageLabelS order by ID"));
    // After "work" is gone, "home" moves up to index 0. That is why the second cross below is sent
    // with index 0 again, while index 5 is past the end and must change nothing.
    EXPECT_EQ((std::vector<std::wstring>{L"home"}), Chips(menu.Labels()));
    ::SendMessageW(menuWnd_, WM_PENWELL_LABELCLICK, CLabelView::kCrossMark, 5);  // no such chip
    ::SendMessageW(menuWnd_, WM_PENWELL_LABELCLICK, CLabelView::kCrossMark, 0);
    EXPECT_EQ(0, menu.Labels().GetItemCount());
    RECT v, after;
    ::GetWindowRect(menu.Labels().Handle(), &v);
    ::GetWindowRect(menuWnd_, &after);
    // Without chips the view shrinks to no height at all.
    EXPECT_EQ(0, v.bottom - v.top);
    EXPECT_EQ(before.bottom - before.top, after.bottom - after.top);  // the menu keeps its size
}

TEST_F(PageMenuTest, PagingFromTheMenuAddsAPageOnTheLastAndTheMenuFollowsTheShownPage) {
    AddPage(L"p1", L"2025-01-01 08:00:00");
    AddPage(L"p2", L"2025-01-02 08:00:00");
    // Makes p2, the last page, the one that opens, so that the next step forward has no page to go
    // to and must add one.
    ASSERT_TRUE(SysConfSet(book_, db::key::kCurPageIdt, L"p2", nullptr));
    Label(L"p1", L"first", L"0", L"2025-01-01");
    Label(L"p2", L"second", L"0", L"2025-01-01");
    CDlgDiaryMenu& menu = OpenMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"second"}), Chips(menu.Labels()));
    Click(CDlgDiaryMenu::kNext);
    // Paging leaves the menu open, unlike the commands that add or clear something.
    ASSERT_TRUE(::IsWindow(menuWnd_));
    EXPECT_EQ(3u, diary_->PageList().size());
    EXPECT_EQ(diary_->CurrentPage(), menu.PageIdt());
    // The label pop-up has to follow as well, or a label added there would land on the page shown
    // before.
    EXPECT_EQ(diary_->CurrentPage(), menu.LabelManager().PageIdt());
    EXPECT_EQ(0, menu.Labels().GetItemCount());
    Click(CDlgDiaryMenu::kFirst);
    EXPECT_EQ(L"p1", menu.PageIdt());
    EXPECT_EQ((std::vector<std::wstring>{L"first"}), Chips(menu.Labels()));
    // From p1 to the last page, which is the new third one, and one back to p2.
    Click(CDlgDiaryMenu::kLast);
    Click(CDlgDiaryMenu::kPrevious);
    EXPECT_EQ(L"p2", diary_->CurrentPage());
    EXPECT_EQ((std::vector<std::wstring>{L"second"}), Chips(menu.Labels()));
    // The cross now works on the shown page.
    ::SendMessageW(menuWnd_, WM_PENWELL_LABELCLICK, CLabelView::kCrossMark, 0);
    // The row of p1 is left, so the cross removed the label of p2 and not that of the page shown
    // earlier.
    EXPECT_EQ((SqlRows{{L"p1", L"first"}}), Rows(L"select IdtPage, DispLabel from T_PageLabelS"));
}

TEST_F(PageMenuTest, AddingAPictureRunsAfterTheMenuIsGoneAndTouchesNothingOfIt) {
    Open();
    const std::wstring png = ChoosePng(L"chosen.png");
    // Built by hand, because OpenMenu would create a plain CDlgDiaryMenu without the watched
    // storage. The test does not delete it: the menu deletes itself when its window goes. menu_
    // stays null, so TearDown does not touch it.
    auto* menu = new WatchedMenu(Page(), diary_->CurrentPage());
    menu->SetClickPoint({33, 44});
    ASSERT_TRUE(menu->CreateModeless());
    HWND wnd = menu->Handle();
    ::ShowWindow(wnd, SW_SHOW);
    // The count is taken while the menu is still alive; an equal count at the end means that the
    // command did not reach into the freed menu.
    const int touched = freedwatch::Touches();
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(CDlgDiaryMenu::kNewPicture, BN_CLICKED), 0);
    EXPECT_TRUE(diary_->Pictures().empty());  // nothing runs on the menu's stack
    Pump();
    EXPECT_FALSE(::IsWindow(wnd));
    ASSERT_EQ(1u, diary_->Pictures().size());
    RECT r;
    ::GetWindowRect(diary_->Pictures().front()->Handle(), &r);
    POINT p = {r.left, r.top};
    ::ScreenToClient(Page(), &p);
    // The click point must have travelled with the command, since the menu that held it is gone
    // when the picture is added.
    EXPECT_EQ(33, p.x);
    EXPECT_EQ(44, p.y);
    EXPECT_EQ(touched, freedwatch::Touches());
}

TEST_F(PageMenuTest, ClearAndSearchCloseTheMenuAndClearAsksItsQuestion) {
    OpenMenu({40, 50}, false);
    Click(CDlgDiaryMenu::kClear);
    // No question yet: the command has only been queued. A message box opened from inside the
    // menu's own handler would run while the menu is still closing.
    EXPECT_TRUE(pagetest::Boxes().texts.empty());
    Pump();
    EXPECT_FALSE(::IsWindow(menuWnd_));
    ASSERT_EQ(1u, pagetest::Boxes().texts.size());
    EXPECT_EQ(L"确定要清除当前页的内容吗？", pagetest::Boxes().texts[0]);
}

TEST_F(PageMenuTest, ExitQueuesTheQuitMessageAndFreesTheMutex) {
    // The process id keeps this name apart from a running program and from other test runs. It has
    // to be set before CreateAppMutex, which uses it.
    SetAppMutexNameForTest(L"penwell-pagemenu-mutex-" + std::to_wstring(::GetCurrentProcessId()));
    ASSERT_EQ(AppMutexResult::Owned, CreateAppMutex());
    OpenMenu();
    Click(CDlgDiaryMenu::kExit);
    // INVALID_HANDLE_VALUE marks that this process holds no mutex, so a program started next can
    // become the owner.
    EXPECT_EQ(INVALID_HANDLE_VALUE, g_hAppMutex);
    EXPECT_TRUE(pagetest::TakeQuit());
    EXPECT_FALSE(::IsWindow(menuWnd_));
    SetAppMutexNameForTest(L"");
}

// A data folder with books beside other files; the program folder and its conf.xml in the test's folder.
class BookSwitchTest : public PageMenuTest {
protected:
    // The program folder is replaced before ConfSetDBDir, so that the setting is written to the
    // conf.xml of the test's folder. The current book is called "Mine" and the old name is kept
    // for TearDown.
    void SetUp() override {
        PageMenuTest::SetUp();
        program_ = dir_.Path() + L"\\program\\";
        data_ = dir_.Path() + L"\\data\\";
        ASSERT_TRUE(::CreateDirectoryW(program_.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryW(data_.c_str(), nullptr));
        SetProgramFolderForTest(program_);
        ASSERT_TRUE(ConfSetDBDir(data_));
        SetProgramLauncherForTest(&CountLaunch);
        g_launches = 0;
        g_ChosenBookName.clear();
        oldBook_ = g_CurBookName;
        g_CurBookName = L"Mine";
    }
    // The base class goes first: it closes the menu and pumps what is still queued. The counting
    // launcher and the test folders have to be in place until then, or a late book switch would
    // start a real program.
    void TearDown() override {
        PageMenuTest::TearDown();
        SetProgramLauncherForTest(nullptr);
        SetProgramFolderForTest(L"");
        g_CurBookName = oldBook_;
        g_ChosenBookName.clear();
    }
    // Creates an empty file in the data folder; for the list of books the name alone matters here.
    void Touch(const std::wstring& name) {
        HANDLE h = ::CreateFileW((data_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        ::CloseHandle(h);
    }
    CDlgMenuDiarySel& ShowSwitcher(CDlgDiaryMenu& menu) {
        CDlg::ShowAttachedPopup(&menu, ::GetDlgItem(menuWnd_, CDlgDiaryMenu::kSwitchBook));
        EXPECT_TRUE(menu.BookSwitcher().Handle());
        // Held open like the menu itself, so that another program taking the activation does not
        // close it during the checks.
        menu.BookSwitcher().stayOpen_ = true;
        return menu.BookSwitcher();
    }
    std::wstring program_, data_, oldBook_;
};

// Each entry tests one rule: a folder is no book, a bare extension has no name, "mine" is the
// current book whatever its case, and the extension matches in any case but must match to its end.
// A Windows search for *.ddb can also return longer extensions such as .ddbx through short file
// names, so the search pattern alone is not enough.
TEST_F(BookSwitchTest, ExactlyTheOtherBooksAreListed) {
    ASSERT_TRUE(::CreateDirectoryW((data_ + L"x.ddb").c_str(), nullptr));
    Touch(L"notes.txt");
    Touch(L".ddb");
    Touch(L"mine.ddb");
    Touch(L"旅行.ddb");
    Touch(L"Work.DDB");
    Touch(L"old.ddbx");
    Touch(L"copy.ddb.bak");
    auto names = CDlgMenuDiarySel::ListBooks(data_, L"MINE");
    // The order in which a folder is read depends on the file system, so the names are sorted
    // before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Work", L"旅行"}), names);
    CDlgMenuDiarySel& sel = ShowSwitcher(OpenMenu());
    EXPECT_EQ(2, sel.View().GetItemCount());
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sel.Handle(), CDlgMenuDiarySel::kEmptyText)));
    RECT v, c;
    ::GetWindowRect(sel.View().Handle(), &v);
    ::GetClientRect(sel.Handle(), &c);
    // Measured at the width it is shown in: the menu's, less the balloon's arrow.
    EXPECT_EQ(sel.View().GetTotalHeight(), v.bottom - v.top);
    // The width that the view leaves free must be nothing or exactly the arrow; any other rest
    // would mean that the rows were measured at a different width from the one shown.
    const int spare = c.right - (v.right - v.left);
    EXPECT_TRUE(spare == 0 || spare == sel.arrow_) << spare;
    EXPECT_EQ(c.bottom, v.bottom - v.top);
    RECT vc;
    ::GetClientRect(sel.View().Handle(), &vc);
    EXPECT_EQ(v.right - v.left, vc.right);  // no scroll bar
}

TEST_F(BookSwitchTest, WithoutOtherBooksTheSwitcherSaysSo) {
    Touch(L"Mine.ddb");
    CDlgMenuDiarySel& sel = ShowSwitcher(OpenMenu());
    EXPECT_EQ(0, sel.View().GetItemCount());
    HWND empty = ::GetDlgItem(sel.Handle(), CDlgMenuDiarySel::kEmptyText);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(::IsWindowVisible(empty));
    EXPECT_EQ(L"没有其它的日记本！", CDlg::GetItemText(sel.Handle(), CDlgMenuDiarySel::kEmptyText, false));
}

TEST_F(BookSwitchTest, ASwitcherChoiceWritesTheBookAndRestartsOnceALabelViewChoiceDoesNot) {
    Touch(L"Mine.ddb");
    Touch(L"Other.ddb");
    CDlgDiaryMenu& menu = OpenMenu();
    // Reports that are not the switcher's choice change nothing.
    ::SendMessageW(menuWnd_, WM_PENWELL_ITEMCHOSEN, reinterpret_cast<WPARAM>(menu.Labels().Handle()), 0);
    // Now a name is waiting, so the reports below can be refused only because of their sender: the
    // label view first, then no window at all.
    g_ChosenBookName = L"Other";
    ::SendMessageW(menuWnd_, WM_PENWELL_ITEMCHOSEN, reinterpret_cast<WPARAM>(menu.Labels().Handle()), 0);
    ::SendMessageW(menuWnd_, WM_PENWELL_ITEMCHOSEN, 0, 0);
    // The name is cleared again, so that the command sent directly to the page window finds no
    // choice to act on.
    g_ChosenBookName.clear();
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_SWITCHBOOK, 0);  // nothing queued: nothing happens
    Pump();
    EXPECT_EQ(0, g_launches);
    CDlgMenuDiarySel& sel = ShowSwitcher(menu);
    // Only "Other" is listed, since "Mine" is the current book.
    ASSERT_EQ(1, sel.View().GetItemCount());
    ViewItem* row = sel.View().GetItem(0);
    ASSERT_TRUE(row);
    ::SendMessageW(sel.View().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row->x + 5, row->y + 5));
    ::SendMessageW(sel.View().Handle(), WM_LBUTTONUP, 0, MAKELPARAM(row->x + 5, row->y + 5));
    EXPECT_EQ(0, g_launches);  // nothing runs on the menu's stack
    Pump();
    EXPECT_EQ(1, g_launches);
    EXPECT_EQ(L"Other", ConfGetCurDBFile());
    // The launched program takes over, so this one must ask its own loop to end.
    EXPECT_TRUE(pagetest::TakeQuit());
    EXPECT_FALSE(::IsWindow(menuWnd_));
    ::SendMessageW(Page(), WM_COMMAND, ID_PAGE_SWITCHBOOK, 0);  // a second report restarts nothing
    Pump();
    // The choice was used up by the first restart; the same command again finds nothing to do.
    EXPECT_EQ(1, g_launches);
}

// The label pop-up of the page menu, opened from its button.
class LabelPopupTest : public PageMenuTest {
protected:
    CDlgLabelManagerMenu& ShowPopup(CDlgDiaryMenu& menu) {
        CDlg::ShowAttachedPopup(&menu, ::GetDlgItem(menuWnd_, CDlgDiaryMenu::kLabelManager));
        EXPECT_TRUE(menu.LabelManager().Handle());
        menu.LabelManager().stayOpen_ = true;
        return menu.LabelManager();
    }
    // Fills the edit field and presses the add button by message, so the text passes through the
    // pop-up's own handling, including the trimming of blanks.
    void Add(CDlgLabelManagerMenu& popup, const std::wstring& text) {
        ::SetDlgItemTextW(popup.Handle(), CDlgLabelManagerMenu::kEdit, text.c_str());
        ::SendMessageW(popup.Handle(), WM_COMMAND, MAKEWPARAM(CDlgLabelManagerMenu::kAdd, BN_CLICKED), 0);
    }
};

TEST_F(LabelPopupTest, AddingANameTwiceKeepsOneRowEachWithTheLatestColour) {
    CDlgDiaryMenu& menu = OpenMenu();
    CDlgLabelManagerMenu& popup = ShowPopup(menu);
    const std::wstring page = menu.PageIdt();
    ::SendMessageW(popup.Handle(), WM_PENWELL_COLORCHOSEN, 0xFF112233, 0);
    // The chosen colour is stored as decimal text: 0xFF112233 is 4279312947, and 0xFF445566 below
    // is 4282668390. The next label added takes it.
    EXPECT_EQ(L"4279312947", SysConfGet(book_, db::key::kLabelColor, nullptr));
    // The blanks around the name are cut before it is looked up. Otherwise the second Add, without
    // blanks, would make a second row instead of updating this one.
    Add(popup, L"  旅行 ");
    ::SendMessageW(popup.Handle(), WM_PENWELL_COLORCHOSEN, 0xFF445566, 0);
    Add(popup, L"旅行");
    // The second Add changed the colour in the catalogue and on the page alike.
    EXPECT_EQ((SqlRows{{L"旅行", L"4282668390"}}), Rows(L"select Disp, Color from T_LabelS"));
    EXPECT_EQ((SqlRows{{page, L"旅行", L"4282668390"}}), Rows(L"select IdtPage, DispLabel, Color from T_PageLabelS"));
    EXPECT_EQ((std::vector<std::wstring>{L"旅行"}), Chips(menu.Labels()));
    EXPECT_EQ(1, popup.View().GetItemCount());
    // Blank names add nothing.
    Add(popup, L"   ");
    Add(popup, L"");
    EXPECT_EQ(1, Count(L"select count(*) from T_LabelS"));
    EXPECT_EQ(1, Count(L"select count(*) from T_PageLabelS"));
    // A newer label comes first in both views.
    Add(popup, L"工作");
    EXPECT_EQ((std::vector<std::wstring>{L"工作", L"旅行"}), Chips(popup.View()));
    EXPECT_EQ((std::vector<std::wstring>{L"工作", L"旅行"}), Chips(menu.Labels()));
    // The pop-up's cross deletes the catalogue's row only; its plus applies a used label to the page.
    ::SendMessageW(popup.Handle(), WM_PENWELL_LABELCLICK, CLabelView::kCrossMark, 1);
    // Index 1 was the older label, as the newer one stands first.
    EXPECT_EQ((SqlRows{{L"工作"}}), Rows(L"select Disp from T_LabelS"));
    EXPECT_EQ(2, Count(L"select count(*) from T_PageLabelS"));
    // The page's rows are emptied behind the menu's back, so that the single row found next can
    // come only from the plus.
    ASSERT_TRUE(ExecSql(book_, {L"delete from T_PageLabelS", {}}, nullptr, false));
    ::SendMessageW(popup.Handle(), WM_PENWELL_LABELCLICK, CLabelView::kPlusMark, 0);
    EXPECT_EQ((SqlRows{{page, L"工作"}}), Rows(L"select IdtPage, DispLabel from T_PageLabelS"));
    EXPECT_EQ((std::vector<std::wstring>{L"工作"}), Chips(menu.Labels()));
}

// The zero is kept in the setting and in both tables and turned into g_AppColor when a chip is
// shown, so the rows do not fix the theme colour of the moment.
TEST_F(LabelPopupTest, NoColourIsStoredAsZeroAndShownInTheThemeColour) {
    CDlgDiaryMenu& menu = OpenMenu();
    CDlgLabelManagerMenu& popup = ShowPopup(menu);
    ::SendMessageW(popup.Handle(), WM_PENWELL_COLORCHOSEN, 0, 0);
    EXPECT_EQ(L"0", SysConfGet(book_, db::key::kLabelColor, nullptr));
    Add(popup, L"无色");
    EXPECT_EQ((SqlRows{{L"0"}}), Rows(L"select Color from T_LabelS"));
    EXPECT_EQ((SqlRows{{L"0"}}), Rows(L"select Color from T_PageLabelS"));
    LabelItem item;
    ASSERT_TRUE(menu.Labels().GetLabelItem(0, &item));
    EXPECT_EQ(g_AppColor, item.normalColor);
    ASSERT_TRUE(popup.View().GetLabelItem(0, &item));
    EXPECT_EQ(g_AppColor, item.normalColor);
}

// The page menu with chips and its label pop-up open, through the compositor into one picture.
TEST_F(LabelPopupTest, ThePageMenuWithChipsAndItsOpenLabelPopup) {
    const std::wstring page = FirstPageOfNewBook();
    Label(page, L"旅行", L"4290019434", L"2025-01-04");
    Label(page, L"工作", L"0", L"2025-01-03");
    Label(page, L"读书笔记", L"4281896656", L"2025-01-02");
    Label(page, L"家", L"4288716964", L"2025-01-01");
    // The catalogue is separate from the page's labels: three rows here against four chips on the
    // page, which is why the pop-up must count 3 at the end.
    ASSERT_TRUE(ExecSql(book_, {L"insert into T_LabelS (Disp, Color, UpdateDateTime) values ('旅行', '4290019434', '1'), "
                                L"('心情', '0', '2'), ('周末', '4281896656', '3')",
                                {}},
                        nullptr, false));
    CDlgDiaryMenu& menu = OpenMenu({60, 60});
    CDlgLabelManagerMenu& popup = ShowPopup(menu);
    Pump();
    RECT m, p;
    ::GetWindowRect(menuWnd_, &m);
    ::GetWindowRect(popup.Handle(), &p);
    // The rectangle around both windows. Its left and top corner is the picture's origin, so
    // screen positions are reduced by it wherever something is drawn or read.
    RECT all;
    ::UnionRect(&all, &m, &p);
    VantleDc shot(TCreateColorHDC(nullptr, all.right - all.left, all.bottom - all.top, 0));
    // An opaque grey ground, so that transparent parts of the windows show up in the picture.
    TGdiPlusFillRectangle(shot.get(), 0xFFE8E8E8, 0, 0, all.right - all.left, all.bottom - all.top);
    // The pop-up is drawn last and so lies on top where the two overlap.
    for (HWND wnd : {menuWnd_, popup.Handle()}) {
        RECT w;
        ::GetWindowRect(wnd, &w);
        VantleDc surface(TCreateColorHDC(nullptr, w.right - w.left, w.bottom - w.top, 0));
        TPaintHDC(wnd, surface.get(), RECT{}, 0);
        TAlphaBlend2(shot.get(), w.left - all.left, w.top - all.top, w.right - w.left, w.bottom - w.top, surface.get(), 0,
                     0, 255);
    }
    std::wstring folder = dir_.Path();
    // With PENWELL_SHOTS set, the picture goes to that folder; without it, to the test's own
    // folder. The characters are widened one by one, so the path has to be plain ASCII.
    if (const char* f = std::getenv("PENWELL_SHOTS")) folder = std::wstring(f, f + std::strlen(f));
    EXPECT_TRUE(surfacepng::SavePng(shot.get(), folder + L"\\pagemenu.png"));
    // Each chip of the menu shows its outline colour inside the label view.
    RECT v;
    ::GetWindowRect(menu.Labels().Handle(), &v);
    ::OffsetRect(&v, -all.left, -all.top);
    // The two counts stand for a label with its own colour and for one stored with 0. Only the
    // area of the label view is read, so other parts of the menu in the theme colour do not count.
    int red = 0, theme = 0;
    for (int y = v.top; y < v.bottom; ++y)
        for (int x = v.left; x < v.right; ++x) {
            const uint32_t c = PixelAt(shot.get(), x, y) & 0xFFFFFF;
            red += c == (4290019434u & 0xFFFFFF);
            theme += c == (g_AppColor & 0xFFFFFF);
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(theme, 20);
    EXPECT_EQ(3, popup.View().GetItemCount());
}

// Chips on a bare view of a known width.
class LabelLayoutTest : public testing::Test {
protected:
    void SetUp() override {
        // An invisible parent that gives the views a window to live in and receives their
        // messages. The views are local to the tests and are gone before it is destroyed.
        parent_.reset(::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(parent_);
    }
    raii::Window parent_;
};

TEST_F(LabelLayoutTest, ChipsFlowInRowsAndNarrowLabelsMakeRoomForTheirMarks) {
    struct Case {
        int flags;
        // Each mark needs 16 pixels, so a chip with two marks is at least 32 wide. A text 4 pixels
        // wide gives 4 + 14 = 18 without marks and with the cross, but 32 with both.
        int minWidth;
    } cases[] = {{0, 0}, {CLabelView::kCrossMark, 16}, {CLabelView::kPlusMark | CLabelView::kCrossMark, 32}};
    for (const Case& c : cases) {
        CLabelView view(c.flags);
        ASSERT_TRUE(view.CreateView({0, 0, 100, 50}, parent_.get(), WS_CHILD | WS_VISIBLE));
        view.AddLabel(L"i", 0xFF000000);
        LabelItem item;
        ASSERT_TRUE(view.GetLabelItem(0, &item));
        SIZE text = {};
        TGetTextSizeDefault(&text, view.Handle(), L"i");
        EXPECT_EQ(std::max<int>(text.cx + 14, c.minWidth), item.cx) << c.flags;
        // An index past the end or below zero is refused; Chips() relies on the first of these to
        // stop.
        EXPECT_FALSE(view.GetLabelItem(1, &item));
        EXPECT_FALSE(view.GetLabelItem(-1, &item));
    }
    // Widths from the measure: place chips of known widths and check the rows (in a view tall enough to
    // need no scroll bar).
    CLabelView view(0);
    ASSERT_TRUE(view.CreateView({0, 0, 100, 180}, parent_.get(), WS_CHILD | WS_VISIBLE));
    view.AddLabel(L"甲乙", 0xFF000000);
    view.AddLabel(L"甲乙", 0xFF000000);
    view.AddLabel(L"甲乙丙丁戊己庚辛壬癸甲乙丙丁", 0xFF000000);
    view.AddLabel(L"甲", 0xFF000000);
    view.LayoutItems();
    LabelItem a, b, wide, last;
    ASSERT_TRUE(view.GetLabelItem(0, &a));
    ASSERT_TRUE(view.GetLabelItem(1, &b));
    ASSERT_TRUE(view.GetLabelItem(2, &wide));
    ASSERT_TRUE(view.GetLabelItem(3, &last));
    EXPECT_EQ(0, a.x);
    EXPECT_EQ(0, a.y);
    // A chip stays in the row if it ends at or before the view's edge, with a gap of 7 between
    // chips. Two chips of 40 need 87 and fit, the second at x = 47; two of 50 need 107, so the
    // second starts a new row at x = 0. The font decides which case applies.
    const bool fits = a.cx + 7 + b.cx <= 100;
    EXPECT_EQ(fits ? a.cx + 7 : 0, b.x);
    EXPECT_EQ(fits ? 0 : a.cy + 7, b.y);
    EXPECT_GT(wide.cx, 100);
    EXPECT_EQ(0, wide.x);  // wider than the view: a row of its own
    // The row step is the chip height plus 7. Any chip's height serves for it here, because all of
    // them are equally high.
    EXPECT_EQ(b.y + wide.cy + 7, wide.y);
    EXPECT_EQ(0, last.x);
    EXPECT_EQ(wide.y + last.cy + 7, last.y);
    // The gap of 7 also follows the last row, so it is part of the content height.
    EXPECT_EQ(last.y + last.cy + 7, view.ContentHeight());
    // Fitted, the view is exactly as high as its rows and keeps its whole width.
    EXPECT_EQ(last.y + last.cy + 7, view.FitHeight());
    RECT c;
    ::GetClientRect(view.Handle(), &c);
    EXPECT_EQ(100, c.right);
    EXPECT_EQ(view.ContentHeight(), c.bottom);
}

TEST_F(LabelLayoutTest, AChipEndingExactlyAtTheEdgeStaysInItsRow) {
    CLabelView probe(0);
    ASSERT_TRUE(probe.CreateView({0, 0, 100, 50}, parent_.get(), WS_CHILD | WS_VISIBLE));
    probe.AddLabel(L"甲乙", 0xFF000000);
    LabelItem item;
    ASSERT_TRUE(probe.GetLabelItem(0, &item));
    // The exact width of two chips and the gap between them. With chips of 40 that is 87: a view
    // of 87 keeps both in one row, and one of 86 moves the second to x = 0.
    const int width = item.cx * 2 + 7;
    for (int extra : {0, -1}) {
        CLabelView view(0);
        ASSERT_TRUE(view.CreateView({0, 0, width + extra, 50}, parent_.get(), WS_CHILD | WS_VISIBLE));
        view.AddLabel(L"甲乙", 0xFF000000);
        view.AddLabel(L"甲乙", 0xFF000000);
        view.LayoutItems();
        LabelItem second;
        ASSERT_TRUE(view.GetLabelItem(1, &second));
        EXPECT_EQ(extra == 0 ? item.cx + 7 : 0, second.x) << extra;
    }
}

TEST_F(LabelLayoutTest, ClicksOnTheMarksAreReportedWithTheirCodes) {
    CLabelView view(CLabelView::kPlusMark | CLabelView::kCrossMark);
    ASSERT_TRUE(view.CreateView({0, 0, 200, 50}, parent_.get(), WS_CHILD | WS_VISIBLE));
    view.AddLabel(L"标签一", 0xFF000000);
    view.AddLabel(L"标签二", 0xFF000000);
    view.Relayout();
    LabelItem second;
    // The second chip is used because its index and its x position are not zero, so a lost index
    // or a missing offset would be noticed.
    ASSERT_TRUE(view.GetLabelItem(1, &second));
    struct Case {
        int x;
        WPARAM area;  // 0: nothing posted
    } cases[] = {{second.cx - 8, CLabelView::kCrossMark}, {second.cx - 23, CLabelView::kPlusMark}, {3, 0}};
    for (const Case& c : cases) {
        MSG msg;
        // Empties the queue of this message, so that a report left from the case before is not
        // taken for this one.
        while (::PeekMessageW(&msg, parent_.get(), WM_PENWELL_LABELCLICK, WM_PENWELL_LABELCLICK, PM_REMOVE)) {}
        view.SelectAt(second.x + c.x, second.y + second.cy / 2, true, false, false);
        const bool posted = ::PeekMessageW(&msg, parent_.get(), WM_PENWELL_LABELCLICK, WM_PENWELL_LABELCLICK, PM_REMOVE);
        EXPECT_EQ(c.area != 0, posted) << c.x;
        if (posted) {
            EXPECT_EQ(c.area, msg.wParam);
            // The index of the chip, in the same form in which the menu and the label pop-up
            // receive it.
            EXPECT_EQ(1, msg.lParam);
        }
    }
}

}  // namespace
