// The book list page on a real window with books in the test's own data folder: covers, delete and rename of
// closed and open books, failures that keep everything, and the context menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppInstance.h"
#include "BookTestSupport.h"
#include "CDlgDSMenu.h"
#include "CDlgDiaryS.h"
#include "CDlgGroupName.h"
#include "CDlgGuide.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Raii.h"

namespace {

// The same text answers a name that is already taken and one that is malformed, so a test
// comparing with it cannot tell the two refusals apart.
const wchar_t kNameTaken[] = L"同名日记本存在或者命名错误，请重新设置名字！";

// Stands in for the program launcher, so a restart is counted instead of starting a process. The
// count is static and outlives a test, which is why SetUp sets it back to 0.
struct Launches {
    static inline int count = 0;
    // Returns true, so the page sees a launch that succeeded.
    static bool Record(const std::wstring&) {
        ++count;
        return true;
    }
};

class BookListTest : public testing::Test {
protected:
    // The parent has to exist before Open, which hands its handle to the page. It is a popup that
    // is never shown, at 700 x 480 a little larger than the 690 x 470 page.
    void SetUp() override {
        parent_.reset(::CreateWindowExW(WS_EX_LAYERED, L"Static", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 700, 480,
                                        nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(parent_);
        Launches::count = 0;
        SetProgramLauncherForTest(&Launches::Record);
    }
    // The page goes first, while its parent window still exists. A restart leaves a quit message
    // in the thread's queue; it is taken out here, or the next message loop on this thread,
    // perhaps in a later test, would end at once.
    void TearDown() override {
        page_.reset();
        SetProgramLauncherForTest(nullptr);
        TakeQuitMessage();
    }
    // Tests make their books before calling this, since the tiles are expected right after
    // creation. Creation is checked with EXPECT because gtest's ASSERT macros work only in
    // functions returning void.
    CDlgDiaryS& Open() {
        page_.reset(new CDlgDiaryS(parent_.get()));
        EXPECT_TRUE(page_->CreateModeless());
        ::SetWindowPos(page_->Handle(), nullptr, 0, 0, 690, 470, SWP_NOZORDER | SWP_NOACTIVATE);
        return *page_;
    }
    // Goes from position to key and from key to the tile's data, as the grid hands out names by
    // key. The result is in grid order, so tests that compare several names sort it first.
    std::vector<std::wstring> Tiles() {
        std::vector<std::wstring> names;
        for (int i = 0; i < page_->Grid().GetItemCount(); ++i) {
            ViewImageItem t;
            page_->Grid().GetImageByKey(page_->Grid().GetItem(i)->key, t);
            names.push_back(t.name);
        }
        return names;
    }
    // Clears first, so that a selection left by an earlier step does not take part in the next
    // command. The comparison is case-sensitive, and a name without a tile leaves nothing
    // selected.
    void Select(const std::wstring& name) {
        page_->Grid().ClearSelection();
        for (int i = 0; i < page_->Grid().GetItemCount(); ++i) {
            ViewImageItem t;
            page_->Grid().GetImageByKey(page_->Grid().GetItem(i)->key, t);
            if (t.name == name) page_->Grid().SetItemSelected(i, true);
        }
    }
    // SendMessage returns after the page has handled the command, including the modal boxes it
    // runs, so results can be checked on the next line.
    void Command(int id) { ::SendMessageW(page_->Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Renames the selected book through the rename box; the texts of the boxes shown.
    std::vector<std::wstring> Rename(const std::wstring& typed) {
        // Drops what earlier steps logged, so the returned texts belong to this rename alone.
        MsgBoxLog::Clear();
        std::wstring shownName;
        // The rename box is modal: Command does not return until it is closed. The answerer
        // therefore has to be in place before the command is sent, and it fills in the box while
        // the command is still running. Returning false leaves a window that is not the rename box
        // unanswered.
        ModalAnswerer answer([&](HWND wnd, classlib::Window* object) {
            if (!dynamic_cast<CDlgGroupName*>(object)) return false;
            wchar_t text[128] = {};
            ::GetWindowTextW(::GetDlgItem(wnd, CDlgGroupName::kNameEdit), text, 128);
            // The text found before typing is kept, so a test can check that the box opened with
            // the book's present name.
            shownName = text;
            ::SetWindowTextW(::GetDlgItem(wnd, CDlgGroupName::kNameEdit), typed.c_str());
            ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        Command(CDlgDiaryS::kRename);
        // One box per rename: a refused name is reported by a message and does not bring the
        // rename box up a second time.
        EXPECT_EQ(1, answer.Handled());
        lastShownName_ = shownName;
        return MsgBoxLog::Texts();
    }
    // Makes the book the open one in both places the page's actions affect: the g_DiaryDb
    // connection and the current book's name. A failing ASSERT leaves this helper only, and the
    // calling test runs on.
    void LogIn(const std::wstring& name, const std::wstring& password) {
        ASSERT_TRUE(OpenDiaryDb(books_.BookPath(name), password).IsOpen());
        ASSERT_TRUE(SetCurrentBook(name));
    }
    bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Members are destroyed in reverse order, so page_ goes before parent_, and both go before the
    // folder with the books.
    MsgBoxLog boxes_;
    BookFolder books_;
    raii::Window parent_;
    std::unique_ptr<CDlgDiaryS> page_;
    std::wstring lastShownName_;
};

TEST_F(BookListTest, EveryBookIsATileWithItsCoverOrTheBuiltInOne) {
    for (const wchar_t* name : {L"乙", L"甲", L"丙"}) ASSERT_FALSE(books_.MakeBook(name, L"pw").empty());
    const std::wstring red = books_.folders.root.File(L"red.png");
    // A real picture from the executable's resources. It must differ from the built-in cover,
    // because the loop below tells the two apart by their bytes.
    ASSERT_TRUE(WriteResourceFile(::GetModuleHandleW(nullptr), 134, L"PNG", red));
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"甲", red));
    // A cover row whose book has no file. It must not produce a tile, so the count below stays at
    // 3 rather than 4.
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"gone", red));
    Open();
    std::vector<std::wstring> tiles = Tiles();
    ASSERT_EQ(3u, tiles.size());
    for (int i = 0; i < 3; ++i) {
        ViewImageItem t;
        page_->Grid().GetImageByKey(page_->Grid().GetItem(i)->key, t);
        EXPECT_EQ(t.name, t.caption);
        EXPECT_EQ(CDlgDiaryS::kTileWidth, t.contentWidth);
        std::string a, b;
        ASSERT_TRUE(ReadWholeFile(t.path, a));
        ASSERT_TRUE(ReadWholeFile(red, b));
        // One check for both directions: the tile of 甲 must have exactly the stored bytes, and the
        // other two must not have them.
        EXPECT_EQ(t.name == L"甲", a == b) << "the cover of " << t.name.size();
        // Position 0 means that the path begins with this folder, so the stored cover too is shown
        // from a file written there.
        EXPECT_EQ(0u, t.path.find(books_.folders.program.Path() + L"\\KvDataSTemp\\"));
    }
    // The buttons in the bottom right corner, the grid above them.
    RECT page, del, grid;
    ::GetClientRect(page_->Handle(), &page);
    TToParentRect(&del, ::GetDlgItem(page_->Handle(), CDlgDiaryS::kDelete));
    TToParentRect(&grid, page_->Grid().Handle());
    // The right and bottom edges coincide with the page's client area. With a client width of 690,
    // for example, the grid runs from 11 to 679, and its lower edge lies 7 above the delete
    // button.
    EXPECT_EQ(page.right, del.right);
    EXPECT_EQ(page.bottom, del.bottom);
    EXPECT_EQ(11, grid.left);
    EXPECT_EQ(11, grid.top);
    EXPECT_EQ(page.right - 11, grid.right);
    EXPECT_EQ(del.top - 7, grid.bottom);
}

TEST_F(BookListTest, DeletingAClosedBookAsksOnceAndKeepsItsCoverRow) {
    const std::wstring path = books_.MakeBook(L"old", L"pw");
    ASSERT_FALSE(books_.MakeBook(L"open", L"pw").empty());
    // SQLite keeps a rollback journal beside the database under its name plus "-journal". One byte
    // is enough here, since the test looks only at whether the file exists.
    ASSERT_TRUE(WriteWholeFile(path + L"-journal", "j", 1));
    // The book's own file serves as the picture; the test asks for the row, not for what it holds.
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"old", path));
    // Another book is open, so "old" is deleted as a closed book and the open connection can be
    // checked afterwards.
    LogIn(L"open", L"pw");
    Open();
    Select(L"old");
    // Answering No must leave both the file and its tile.
    MsgBoxLog::Answers() = {kMsgBoxResultNo};
    Command(CDlgDiaryS::kDelete);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(2u, Tiles().size());
    MsgBoxLog::Clear();
    Command(CDlgDiaryS::kDelete);
    // No answer is queued this time and the book goes, so the log's default answer counts as
    // consent. A closed book gets one question; the second one belongs to the open book.
    ASSERT_EQ(1u, MsgBoxLog::Entries().size());
    EXPECT_EQ(L"确定要删除选择的日记本吗？", MsgBoxLog::Entries()[0].text);
    EXPECT_EQ(kMsgBoxYesNo | kMsgBoxIconQuestion, MsgBoxLog::Entries()[0].flags);
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + L"-journal")) << "the side files go with the book";
    EXPECT_EQ(std::vector<std::wstring>{L"open"}, Tiles());
    // Deleting the file leaves the cover row in the user database, so a later book of the same
    // name can meet an old row.
    EXPECT_TRUE(books_.CoverRow(L"old"));
    // No launch, no quit message and a connection still open: deleting a closed book does not
    // disturb the session.
    EXPECT_EQ(0, Launches::count);
    EXPECT_FALSE(TakeQuitMessage());
    EXPECT_TRUE(g_DiaryDb.IsOpen());
}

TEST_F(BookListTest, DeletingTheOpenBookAsksTwiceAndRestartsThroughTheLauncher) {
    const std::wstring path = books_.MakeBook(L"Mine", L"pw");
    LogIn(L"Mine", L"pw");
    // The stored name differs in case: the open connection's file decides which book is open.
    ASSERT_TRUE(ConfSetCurDBFile(L"other"));
    Open();
    Select(L"Mine");
    // Yes to the deletion, No to logging in again: refusing the second question must cancel the
    // whole action.
    MsgBoxLog::Answers() = {kMsgBoxResultYes, kMsgBoxResultNo};
    Command(CDlgDiaryS::kDelete);
    ASSERT_EQ(2u, MsgBoxLog::Entries().size());
    EXPECT_EQ(L"删除当前登录的日记本后会重新登录，是否继续？", MsgBoxLog::Entries()[1].text);
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(g_DiaryDb.IsOpen());
    EXPECT_EQ(0, Launches::count);
    MsgBoxLog::Clear();
    Command(CDlgDiaryS::kDelete);
    EXPECT_EQ(2u, MsgBoxLog::Entries().size());
    EXPECT_FALSE(Exists(path));
    // The connection has to be closed for the file to go, since an open handle would block the
    // deletion. After that come one launch and a quit message, which together make the restart.
    EXPECT_FALSE(g_DiaryDb.IsOpen());
    EXPECT_EQ(1, Launches::count);
    EXPECT_TRUE(TakeQuitMessage());
}

TEST_F(BookListTest, ADeleteThatFailsKeepsTheTileReopensTheBookAndDoesNotRestart) {
    const std::wstring path = books_.MakeBook(L"held", L"pw");
    LogIn(L"held", L"pw");
    Open();
    // Another program holds the file open without sharing its deletion.
    raii::File holder(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    // Without this handle the deletion would succeed and the test would prove nothing.
    ASSERT_TRUE(holder);
    Select(L"held");
    Command(CDlgDiaryS::kDelete);
    // Two questions, then the failure message as the third entry, hence index 2.
    ASSERT_EQ(3u, MsgBoxLog::Entries().size());
    EXPECT_EQ(L"日记本删除失败，请确认它没有被其它程序使用后重试！", MsgBoxLog::Entries()[2].text);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(std::vector<std::wstring>{L"held"}, Tiles());
    EXPECT_TRUE(g_DiaryDb.IsOpen());
    // The connection is open on the same file afterwards, so the session goes on as if nothing had
    // been asked.
    EXPECT_EQ(path, g_DiaryDb.GetPath());
    EXPECT_EQ(0, Launches::count);
    EXPECT_FALSE(TakeQuitMessage());
}

TEST_F(BookListTest, RenameToAFreeNameMovesFileCoverAndTile) {
    const std::wstring path = books_.MakeBook(L"春", L"pw");
    ASSERT_FALSE(books_.MakeBook(L"open", L"pw").empty());
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"春", path));
    // A leftover cover under the name the book is about to get. With the row above there are two
    // rows, and one of them has to give way.
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"夏", path));
    LogIn(L"open", L"pw");
    Open();
    Select(L"春");
    // The blanks around the typed name are trimmed: the file checked below is named 夏 alone. An
    // empty list means that no message was shown.
    EXPECT_TRUE(Rename(L"  夏 ").empty());
    EXPECT_EQ(L"春", lastShownName_);
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(Exists(books_.BookPath(L"夏")));
    EXPECT_FALSE(books_.CoverRow(L"春"));
    std::wstring n;
    // Starting from one row for 春 and one for 夏, the rename must end with a single row for 夏 and
    // none for 春. Moving the first without removing the second would give 2.
    ASSERT_TRUE(QueryValue(GetUserDataDb(), {L"select count(*) from T_TmpS where Idt = '夏'", {}}, n, nullptr, false));
    EXPECT_EQ(L"1", n) << "the new name's old row went first";
    std::vector<std::wstring> tiles = Tiles();
    std::sort(tiles.begin(), tiles.end());
    EXPECT_EQ((std::vector<std::wstring>{L"open", L"夏"}), tiles);
    // Renaming a closed book touches neither the open connection nor the current book's name.
    EXPECT_EQ(books_.BookPath(L"open"), g_DiaryDb.GetPath());
    EXPECT_EQ(L"open", GetCurrentBook());
    // A change of letter case alone is allowed (Windows renames the file; Wine keeps its old spelling).
    Select(L"open");
    EXPECT_TRUE(Rename(L"OPEN").empty());
    // File names ignore case on Windows, so the check below also succeeds for the old spelling.
    // The count of two shows that the rename made no additional file.
    EXPECT_EQ(2u, books_.DataFiles().size());
    EXPECT_TRUE(Exists(books_.BookPath(L"OPEN")));
    EXPECT_TRUE(g_DiaryDb.IsOpen());
    EXPECT_EQ(L"OPEN", GetCurrentBook());
}

TEST_F(BookListTest, RenameToATakenOrBadNameChangesNothing) {
    const std::wstring a = books_.MakeBook(L"a", L"pw"), b = books_.MakeBook(L"b", L"pw");
    std::string before;
    ASSERT_TRUE(ReadWholeFile(b, before));
    Open();
    // In turn: a taken name in another case, the taken name itself, a character Windows forbids in
    // file names, a reserved device name, and a name ending in a dot.
    for (const wchar_t* typed : {L"B", L"b", L"x:y", L"con", L"a."}) {
        // Selected anew in each round, because the rename acts on the selection and not on a name
        // passed to it.
        Select(L"a");
        EXPECT_EQ(std::vector<std::wstring>{kNameTaken}, Rename(typed)) << typed;
        EXPECT_TRUE(Exists(a));
    }
    std::string after;
    ASSERT_TRUE(ReadWholeFile(b, after));
    // The refused name belongs to this book, so identical bytes prove that it was not overwritten.
    EXPECT_EQ(before, after);
    EXPECT_EQ(2u, books_.DataFiles().size());
    // Nothing selected: the message of its own.
    page_->Grid().ClearSelection();
    MsgBoxLog::Clear();
    Command(CDlgDiaryS::kRename);
    EXPECT_EQ(std::vector<std::wstring>{L"请选择要修改的日记！"}, MsgBoxLog::Texts());
}

TEST_F(BookListTest, RenamingTheOpenBookAfterAPasswordChangeKeepsItUsable) {
    ASSERT_FALSE(books_.MakeBook(L"甲", L"old").empty());
    LogIn(L"甲", L"old");
    // The password the book was opened with no longer fits. Opening it again after the move needs
    // the new one.
    ASSERT_TRUE(SetDbKey(g_DiaryDb, L"new"));  // as the settings page changes it
    Open();
    Select(L"甲");
    EXPECT_TRUE(Rename(L"乙").empty());
    const std::wstring path = books_.BookPath(L"乙");
    ASSERT_TRUE(g_DiaryDb.IsOpen());
    EXPECT_EQ(path, g_DiaryDb.GetPath());
    EXPECT_EQ(L"乙", GetCurrentBook());
    // The name has to change in both places: a stored name left at 甲 would point the next login at
    // a file that is gone.
    EXPECT_EQ(L"乙", ConfGetCurDBFile());
    // Writing a row shows that the connection takes changes after the move, beyond merely
    // reporting itself open.
    ASSERT_TRUE(ExecSql(g_DiaryDb, {L"insert into T_PageS (Idt) values (?)", {L"page-1"}}, nullptr, false));
    // Closed first, so the probe reads what has reached the file.
    CloseDiaryDb();
    CSqlite probe;
    ASSERT_TRUE(probe.Open(path, L""));
    // The key travels with the file: the renamed book opens with the changed password, not with
    // the one used at login.
    ASSERT_TRUE(probe.CheckKey(L"new"));
    std::wstring idt;
    ASSERT_TRUE(QueryValue(probe, {L"select Idt from T_PageS", {}}, idt, nullptr, false));
    EXPECT_EQ(L"page-1", idt);
}

TEST_F(BookListTest, OpenBookThatCannotBeReopenedGoesBackToItsName) {
    const std::wstring path = books_.MakeBook(L"甲", L"old");
    LogIn(L"甲", L"old");
    WipeKeptBookPassword();  // no key is left to open the book with
    Open();
    Select(L"甲");
    // The file can be moved, but the book cannot be opened under its new name, so the move is
    // undone. The checks below look for the old state in the file, the stored name and the tile.
    EXPECT_EQ(std::vector<std::wstring>{L"重命名后无法打开日记本，已恢复原来的名字！"}, Rename(L"乙"));
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(Exists(books_.BookPath(L"乙")));
    EXPECT_EQ(L"甲", ConfGetCurDBFile());
    EXPECT_EQ(std::vector<std::wstring>{L"甲"}, Tiles());
}

TEST_F(BookListTest, ContextMenuDisablesRenameAndDeleteWithoutASelectionAndPostsTheChoice) {
    ASSERT_FALSE(books_.MakeBook(L"a", L"").empty());
    Open();
    ::SendMessageW(page_->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page_->Handle()), MAKELPARAM(50, 50));
    // The menu is a window of its own that the message does not return, so it is looked for among
    // this thread's top-level windows. The callback is a plain function without captures; the
    // result travels through the LPARAM.
    CDlgDSMenu* menu = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND wnd, LPARAM p) -> BOOL {
        if (auto* m = dynamic_cast<CDlgDSMenu*>(classlib::Window::FromHandle(wnd))) *reinterpret_cast<CDlgDSMenu**>(p) = m;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&menu));
    ASSERT_TRUE(menu);
    // The handle is copied now, because choosing an entry closes the menu and its object must not
    // be asked afterwards.
    HWND wnd = menu->Handle();
    EXPECT_TRUE(::IsWindowVisible(wnd));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(wnd, CDlgDiaryS::kRename)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(wnd, CDlgDiaryS::kDelete)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(wnd, CDlgDiaryS::kNew)));
    // Choosing closes the menu and posts the command to the page.
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(CDlgDiaryS::kDelete, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(wnd, CDlgDiaryS::kDelete)));
    EXPECT_FALSE(::IsWindow(wnd));
    MSG m;
    // The choice is posted, so it waits in the queue instead of running inside the menu's own
    // handler. Taking it out here also keeps the page from acting on it.
    ASSERT_TRUE(::PeekMessageW(&m, page_->Handle(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(CDlgDiaryS::kDelete, LOWORD(m.wParam));
}

TEST_F(BookListTest, NewRunsTheNewBookDialogAndAddsItsTile) {
    ASSERT_FALSE(books_.MakeBook(L"a", L"").empty());
    Open();
    HWND owner = nullptr;
    ModalAnswerer answer([&](HWND wnd, classlib::Window* object) {
        auto* guide = dynamic_cast<CDlgGuide*>(object);
        if (!guide) return false;
        // Read while the dialog is open, as the window is gone once the command returns.
        owner = ::GetWindow(wnd, GW_OWNER);
        ::SetWindowTextW(::GetDlgItem(wnd, CDlgGuide::kNameEdit), L"新的");
        // Index 1 is the second template; without a chosen template the dialog refuses to create a
        // book.
        guide->Grid().SetItemSelected(1, true);
        ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    Command(CDlgDiaryS::kNew);
    EXPECT_EQ(1, answer.Handled());
    // The owner is the top-level window, not the page, which is a child. A modal dialog blocks its
    // owner, and that has to be the whole window.
    EXPECT_EQ(TGetRoot(page_->Handle()), owner);
    std::vector<std::wstring> tiles = Tiles();
    std::sort(tiles.begin(), tiles.end());
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"新的"}), tiles);
    EXPECT_TRUE(books_.CoverRow(L"新的"));
}

TEST_F(BookListTest, AFailedCoverUpdateAfterTheMoveStillShowsTheBookUnderItsNewName) {
    const std::wstring path = books_.MakeBook(L"old", L"pw");
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kImagePageR, db::kTmpS, db::col::kIdt, L"old", path));
    LogIn(L"old", L"pw");
    Open();
    Select(L"old");
    // Another connection holds the user database: the cover's update fails.
    CSqlite other;
    ASSERT_TRUE(other.Open(books_.folders.DataFile(L"UserData.db"), L""));
    // An exclusive transaction locks out other connections until the rollback. The file's move
    // does not need this database, so the rename gets past the move and fails at the cover row.
    ASSERT_TRUE(other.Query(L"BEGIN EXCLUSIVE"));
    const std::vector<std::wstring> shown = Rename(L"new");
    // Released before the first ASSERT, which could leave the test early, and before anything else
    // needs the user database.
    other.Query(L"ROLLBACK");
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"数据库语句执行失败！", shown[0]);
    EXPECT_TRUE(Exists(books_.BookPath(L"new")));
    EXPECT_EQ(std::vector<std::wstring>{L"new"}, Tiles());
    // Unlike a book that cannot be reopened, one whose cover row fails is not moved back: file,
    // tile, connection and current name all follow the new name.
    EXPECT_EQ(books_.BookPath(L"new"), g_DiaryDb.GetPath());
    EXPECT_EQ(L"new", GetCurrentBook());
}

}  // namespace
