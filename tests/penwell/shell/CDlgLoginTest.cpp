// The login dialog on a real window: book list and preselection, remembered password, the login itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "CursorLock.h"
#include "Pixels.h"
#include "ScreenPicture.h"
#include "SystemMsgBox.h"
#include "CDlgLogin.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "FileIo.h"
#include "RememberedPassword.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"
#include "VantleApi.h"

namespace {

// Mixes Chinese characters with ASCII letters and a digit, so a conversion that loses wide
// characters on the way to the key or the stored password would show.
const wchar_t kPassword[] = L"日记pw7";

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseSystemMsgBox();  // the watcher reads system boxes; the program's own box has tests of its own
        // The data folder is set before the user database is first asked for, as the database has
        // to be opened there.
        ASSERT_TRUE(ConfSetDBDir(folders_.data));
        ASSERT_TRUE(GetUserDataDb().IsOpen());
    }
    // The dialog goes first, then both connections, so no open handle is left on the files when
    // folders_ is destroyed.
    void TearDown() override {
        dialog_.reset();
        CloseDiaryDb();
        g_UserDataDb.Close();
    }

    // Copies the empty book, opens it without a key and then sets the test password. An empty
    // result means that a step failed. The connection closes with the function, leaving the file
    // free for the login.
    std::wstring MakeBook(const std::wstring& name) {
        const std::wstring path = folders_.DataFile(name + L".ddb");
        if (!::CopyFileW(folders_.ProgramFile(L"DiaryData.db").c_str(), path.c_str(), FALSE)) return L"";
        CSqlite book;
        if (!book.Open(path, L"") || !SetDbKey(book, kPassword)) return L"";
        return path;
    }

    // The dialog made modeless and hidden: its messages go straight to it on this thread.
    HWND Open() {
        // Replaces the dialog of an earlier round. What the new one shows is read on creation, so
        // books and stored settings have to be in place before the call.
        dialog_.reset(new CDlgLogin());
        if (!dialog_->CreateModeless()) return nullptr;
        return dialog_->Handle();
    }
    HWND Item(UINT id) const { return ::GetDlgItem(dialog_->Handle(), static_cast<int>(id)); }
    std::wstring Selected() const {
        HWND combo = Item(CDlgLogin::kBookList);
        const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) return L"<none>";
        wchar_t text[128] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::wstring PasswordText() const {
        wchar_t text[128] = {};
        ::GetWindowTextW(Item(CDlgLogin::kPasswordEdit), text, 128);
        return text;
    }
    bool Ticked() const { return ::SendMessageW(Item(CDlgLogin::kRememberCheck), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Types the password, sets the box and presses "登录"; returns the boxes that the login showed.
    std::vector<BoxWatcher::Box> Login(const std::wstring& typed, bool remember, int press = IDOK) {
        ::SetWindowTextW(Item(CDlgLogin::kPasswordEdit), typed.c_str());
        ::SendMessageW(Item(CDlgLogin::kRememberCheck), BM_SETCHECK, remember ? BST_CHECKED : BST_UNCHECKED, 0);
        // Sending the command blocks this thread while a box is open, so the watcher has to be
        // running beforehand to press the button. A question with Yes and No has no OK button; its
        // test passes IDNO.
        BoxWatcher watcher(press);
        ::SendMessageW(dialog_->Handle(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Item(IDOK)));
        // Stopped before its list is read, so nothing is added to the list any more.
        watcher.Stop();
        return watcher.Seen();
    }

    ShellFolders folders_;
    std::unique_ptr<CDlgLogin> dialog_;
};

// A little above pure black still counts: with all three channels under 0x20, 0x1F1F1F is black
// and 0x202020 is not.
bool Black(uint32_t p) { return Red(p) < 0x20 && Green(p) < 0x20 && Blue(p) < 0x20; }

TEST_F(LoginTest, RememberedBookIsPreselectedExactlyElseTheFirstEntry) {
    for (const wchar_t* name : {L"beta", L"Alpha", L"Alphabet", L"日记"}) ASSERT_FALSE(MakeBook(name).empty());
    // Its extension merely begins with that of a book. Windows can match such a file to a *.ddb
    // pattern through its short name, so the count of 4 below makes sure that it is not listed.
    ASSERT_TRUE(WriteWholeFile(folders_.DataFile(L"old.ddbak"), "x", 1));
    // The stored name is matched as a whole and without regard to case: "BETA" finds beta and
    // "alphabet" finds Alphabet, not the shorter Alpha. Without a match the first entry is taken.
    // That is Alpha although beta was created first, so the list is sorted.
    struct Case {
        const wchar_t* stored;
        const wchar_t* selected;
    } cases[] = {{L"BETA", L"beta"}, {L"Alphabet", L"Alphabet"}, {L"alphabet", L"Alphabet"}, {L"日记", L"日记"},
                 {L"Alph", L"Alpha"}, {L"gone", L"Alpha"}, {L"", L"Alpha"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ConfSetCurDBFile(c.stored));
        ASSERT_TRUE(Open());
        EXPECT_EQ(c.selected, Selected()) << c.stored;
        EXPECT_EQ(4, ::SendMessageW(Item(CDlgLogin::kBookList), CB_GETCOUNT, 0, 0));
        // Ends this round's dialog before Open replaces it with the next one.
        dialog_->EndModal(IDCANCEL);
    }
}

TEST_F(LoginTest, UnreadableLoginKeyLeavesThePasswordEmptyAndTheBoxUnticked) {
    ASSERT_FALSE(MakeBook(L"a").empty());
    for (const wchar_t* bad : {L"ZZZZ", L"0123", L"@@not-a-key"}) {
        // Written straight into the settings, bypassing the code that stores a password, so the
        // dialog meets a value it cannot turn back into one.
        ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kLoginKey, bad, nullptr));
        ASSERT_TRUE(Open());
        EXPECT_EQ(L"", PasswordText()) << bad;
        EXPECT_FALSE(Ticked()) << bad;
        dialog_->EndModal(IDCANCEL);
    }
}

TEST_F(LoginTest, WrongPasswordIsRefusedAndTheBookStaysClosed) {
    ASSERT_FALSE(MakeBook(L"a").empty());
    ASSERT_TRUE(Open());
    // The box is ticked on purpose: the empty login key checked below shows that a refused
    // password is not remembered.
    auto boxes = Login(L"wrong", true);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Penwell", boxes[0].caption);
    EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"密码错误，重新输入密码！"));
    EXPECT_EQ(dialog_->Handle(), boxes[0].owner);
    EXPECT_FALSE(g_DiaryDb.IsOpen());
    // The flag stays 0 until a login succeeds; it is how the outcome can be read from outside the
    // dialog.
    EXPECT_EQ(0, dialog_->LoginFlag());
    EXPECT_TRUE(::IsWindow(dialog_->Handle()));
    EXPECT_EQ(L"wrong", PasswordText()) << "the edit keeps its text";
    // The book's name is not stored either, so a failed login does not change which book is
    // preselected next time.
    EXPECT_EQ(L"", ConfGetCurDBFile());
    EXPECT_EQ(L"", SysConfGet(GetUserDataDb(), db::key::kLoginKey, nullptr));
}

TEST_F(LoginTest, ATruncatedBookIsRefusedAsDamagedAndLeftAsItIs) {
    const std::wstring path = MakeBook(L"a");
    ASSERT_FALSE(path.empty());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // SQLite's page sizes are powers of two from 512 up, so taking away 1000 bytes ends the file
    // in the middle of a page.
    bytes.resize(bytes.size() - 1000);
    ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(Open());
    // The password is the right one, so the refusal can come from the damage alone and must not be
    // reported as a wrong password.
    auto boxes = Login(kPassword, true);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"日记本文件已损坏，无法打开！请检查文件或使用备份。"));
    EXPECT_FALSE(g_DiaryDb.IsOpen());
    EXPECT_EQ(0, dialog_->LoginFlag());
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    // Neither the check nor the failed opening may write to the file: the user may still want to
    // rescue it.
    EXPECT_EQ(bytes, after);
    EXPECT_EQ(L"", ConfGetCurDBFile());
}

TEST_F(LoginTest, RightPasswordTrimmedLogsInAndIsRememberedThenForgotten) {
    ASSERT_FALSE(MakeBook(L"日记本").empty());
    ASSERT_TRUE(Open());
    HWND wnd = dialog_->Handle();
    // Blanks and a tab around the password are dropped before the key is tried. What is kept and
    // remembered, checked below, is the trimmed text.
    auto boxes = Login(std::wstring(L"  ") + kPassword + L" \t", true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(IDOK, dialog_->EndCode()) << "the dialog ended with OK";
    // A dialog created modeless is hidden when it ends and not destroyed, so its handle and flag
    // can still be read.
    EXPECT_FALSE(::IsWindowVisible(wnd));
    EXPECT_EQ(1, dialog_->LoginFlag());
    EXPECT_TRUE(g_DiaryDb.IsOpen());
    EXPECT_EQ(L"日记本", GetCurrentBook());
    // The name is held as the current book and also stored, which is what preselects it at the
    // next start.
    EXPECT_EQ(L"日记本", ConfGetCurDBFile());
    EXPECT_EQ(kPassword, GetLoginPassword());
    RememberedPassword remembered = LoadRememberedPassword(GetUserDataDb(), nullptr);
    EXPECT_TRUE(remembered.Found());
    EXPECT_EQ(kPassword, remembered.password);
    // The next start fills it in; unticked, the login clears it.
    CloseDiaryDb();
    // A new dialog plays the next start: it has to fill in the password and tick the box from the
    // stored value alone.
    ASSERT_TRUE(Open());
    EXPECT_EQ(kPassword, PasswordText());
    EXPECT_TRUE(Ticked());
    boxes = Login(kPassword, false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(1, dialog_->LoginFlag());
    // Logging in with the box unticked empties the stored value; merely not saving would leave the
    // old password in place.
    EXPECT_EQ(L"", SysConfGet(GetUserDataDb(), db::key::kLoginKey, nullptr));
}

TEST_F(LoginTest, MissingBookFileIsReported) {
    const std::wstring path = MakeBook(L"a");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(Open());
    // Deleted after the dialog has filled its list, so the entry can still be chosen while its
    // file is gone.
    ASSERT_TRUE(::DeleteFileW(path.c_str()));
    auto boxes = Login(kPassword, false);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"日记本文件丢失，请检查文件是否存在！"));
    EXPECT_EQ(0, dialog_->LoginFlag());
}

TEST_F(LoginTest, TypedTextInTheBookListNeverNamesABook) {
    ASSERT_FALSE(MakeBook(L"a").empty());
    ASSERT_FALSE(MakeBook(L"b").empty());
    ASSERT_TRUE(Open());
    ::SendMessageW(Item(CDlgLogin::kBookList), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SetWindowTextW(Item(CDlgLogin::kBookList), L"b");
    // With no entry selected, the typed "b" is ignored although a book of that name exists. Taking
    // the edit's text would log in here, as the password fits.
    auto boxes = Login(kPassword, false);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"日记本文件丢失，请检查文件是否存在！"));
    EXPECT_FALSE(g_DiaryDb.IsOpen());
}

TEST_F(LoginTest, NoBookAsksForOneAndStaysOpen) {
    ASSERT_TRUE(Open());
    // Without a book the password plays no part: the answer is a question, and No leads back to
    // the open dialog.
    auto boxes = Login(L"x", false, IDNO);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"还未创建日记本，是否创建建日记本？"));
    EXPECT_TRUE(::IsWindow(dialog_->Handle()));
    EXPECT_EQ(0, dialog_->LoginFlag());
}

TEST_F(LoginTest, FirstStartWithoutABookAsksOnceAfterItsTimer) {
    ASSERT_TRUE(Open());
    // IDNO declines the offer to create a book, so there is still none when the second timer
    // message arrives.
    BoxWatcher watcher(IDNO);
    ::SendMessageW(dialog_->Handle(), WM_TIMER, CDlgLogin::kFirstStartTimer, 0);
    ::SendMessageW(dialog_->Handle(), WM_TIMER, CDlgLogin::kFirstStartTimer, 0);
    watcher.Stop();
    auto boxes = watcher.Seen();
    ASSERT_EQ(2u, boxes.size()) << "each timer message asks while there is no book";
    EXPECT_TRUE(BoxWatcher::HasText(boxes[0], L"还未创建日记本，是否创建建日记本？"));
    // With a book the timer asks nothing.
    dialog_->EndModal(IDCANCEL);
    // The list was read when the first dialog opened, so the book is made between the two dialogs.
    ASSERT_FALSE(MakeBook(L"a").empty());
    ASSERT_TRUE(Open());
    BoxWatcher quiet;
    ::SendMessageW(dialog_->Handle(), WM_TIMER, CDlgLogin::kFirstStartTimer, 0);
    quiet.Stop();
    EXPECT_TRUE(quiet.Seen().empty());
}

TEST_F(LoginTest, SurfaceDragsTheDialogAndTheAvatarIsTheBuiltInPicture) {
    ASSERT_TRUE(Open());
    HWND wnd = dialog_->Handle();
    // WS_CAPTION consists of two bits, the border and the dialog frame. Comparing with the whole
    // value allows a window that has just one of them.
    EXPECT_NE(WS_CAPTION, ::GetWindowLongW(wnd, GWL_STYLE) & WS_CAPTION) << "a caption-less pop-up";
    ::SetWindowPos(wnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    // A point of the surface between the controls, and one on the login button.
    EXPECT_EQ(HTCAPTION, ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 5, rc.bottom - 5)));
    RECT ok = {};
    ::GetWindowRect(Item(IDOK), &ok);
    // A button answering HTCAPTION would drag instead of being pressed.
    EXPECT_NE(HTCAPTION, ::SendMessageW(Item(IDOK), WM_NCHITTEST, 0, MAKELPARAM(ok.left + 3, ok.top + 3)));
    // No stored picture: the built-in PNG, written into the temporary folder.
    const std::wstring avatar = dialog_->AvatarPath();
    ASSERT_FALSE(avatar.empty());
    // Position 0: the path begins with the temporary folder below the program's own.
    EXPECT_EQ(0u, avatar.find(folders_.program.Path() + L"\\KvDataSTemp\\"));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(avatar, bytes));
    EXPECT_EQ("\x89PNG", bytes.substr(0, 4));
}

TEST_F(LoginTest, LoginIsAProgramDialogOnAWhiteGround) {
    ASSERT_TRUE(TSubApp(nullptr));  // skinned as the program skins its windows
    ASSERT_TRUE(Open());
    // Going through the base pointer also requires at compile time that the login derives from
    // CDlg.
    CDlg* base = dialog_.get();
    EXPECT_TRUE(base->Initialised());
    EXPECT_TRUE(base->IsOwnWindow(Item(CDlgLogin::kPasswordEdit)));
    // The dialog base's ground: opaque white between the controls, under the avatar's top corner.
    raii::SurfaceDc picture = ComposedPicture(dialog_->Handle());
    RECT avatar = InWindowPicture(dialog_->Handle(), Item(CDlgLogin::kAvatarButton), false);
    // The point lies 3 pixels left of the avatar and 2 below its upper edge, so it shows the
    // ground and not the picture. The value is white with full alpha.
    EXPECT_EQ(0xFFFFFFFFu, PixelAt(picture.get(), avatar.left - 3, avatar.top + 2));
    EXPECT_EQ(avatar.right - avatar.left, avatar.bottom - avatar.top) << "the round avatar in a square";
}

// The login on the screen under a root that is not layered: the controls' frames (the insets of the password
// edit and of the book list's edit part) and faces (the gradient of "登录", the check box) show what the
// compositor made of them, not the black of unpainted frames or the system's own look.
TEST_F(LoginTest, ShownLoginShowsTheComposedPictureOfItsControls) {
    CursorLock lock;  // screen readers of the run take turns
    ASSERT_TRUE(TSubApp(nullptr));
    ASSERT_TRUE(Open());
    HWND wnd = dialog_->Handle();
    ASSERT_FALSE(::GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    ::SetWindowPos(wnd, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::UpdateWindow(wnd);
    // Gives the window time to paint and the screen to show it; captured at once, the picture
    // could still be that of the desktop.
    PumpFor(400);
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    raii::SurfaceDc composed = ComposedPicture(wnd);
    // Captured with the window's own rectangle, so the same x and y mean the same point in both
    // pictures.
    raii::SurfaceDc screen = CaptureScreen(rc);
    SaveScreenshotIfAsked(rc, L"login.png");
    ASSERT_TRUE(composed && screen);

    HWND password = Item(CDlgLogin::kPasswordEdit);
    // The list's edit part is a child window of the combo box with a frame of its own, so it is
    // measured separately.
    HWND bookEdit = ::GetWindow(Item(CDlgLogin::kBookList), GW_CHILD);
    ASSERT_TRUE(bookEdit);
    struct Inset {
        const char* what;
        HWND control;
    } insets[] = {{"password edit", password}, {"book list edit part", bookEdit}};
    for (const Inset& inset : insets) {
        const RECT whole = InWindowPicture(wnd, inset.control, false);
        const RECT client = InWindowPicture(wnd, inset.control, true);
        ASSERT_GT(client.left - whole.left, 0) << inset.what << ": the image's room on the left";
        // Every pixel of the frame: what the compositor made of it, on the screen too.
        int frame = 0, black = 0, differ = 0;
        for (int y = whole.top; y < whole.bottom; ++y)
            for (int x = whole.left; x < whole.right; ++x) {
                POINT pt = {x, y};
                // The frame is the whole window without its client area. A control of 100 x 24
                // with a client area of 74 x 20, for example, has 2400 - 1480 = 920 frame pixels.
                // PtInRect leaves out the right and bottom edges, just as the loops do.
                if (::PtInRect(&client, pt)) continue;
                ++frame;
                const uint32_t made = PixelAt(composed.get(), x, y), shown = PixelAt(screen.get(), x, y);
                // Two separate faults: a frame nobody painted is black in the composed picture
                // already, while a frame the system drew over differs only on the screen.
                if (Black(made)) ++black;
                if (!NearColour(made, shown)) ++differ;
            }
        // Without this, an empty frame would pass the two checks that follow with 0 of 0 pixels.
        EXPECT_GT(frame, 0) << inset.what;
        EXPECT_EQ(0, black) << inset.what << ": the composed frame has no black";
        EXPECT_EQ(0, differ) << inset.what << ": of " << frame << " frame pixels";
    }

    // "登录": a gradient in the theme colour, on the screen as composed.
    const RECT ok = InWindowPicture(wnd, Item(IDOK), false);
    const int x = ok.left + 6;
    // Both samples lie in the third row from their edge, as the bottom edge itself is already
    // outside the button. At 6 pixels from the left they share a column, so a difference comes
    // from the vertical gradient.
    const uint32_t top = PixelAt(composed.get(), x, ok.top + 2), bottom = PixelAt(composed.get(), x, ok.bottom - 3);
    EXPECT_EQ(0xFFu, Alpha(top));
    // The alpha is masked off, so the colours alone must differ.
    EXPECT_NE(top & 0xFFFFFF, bottom & 0xFFFFFF) << "a gradient from top to bottom";
    int count = 0;
    // The number compared comes back through count and is used for the message.
    int differ = ScreenMismatches(composed.get(), screen.get(), ok, &count);
    EXPECT_EQ(0, differ) << "of " << count << " pixels of the login button";
    // The check box "记住密码" likewise.
    differ = ScreenMismatches(composed.get(), screen.get(), InWindowPicture(wnd, Item(CDlgLogin::kRememberCheck), false),
                              &count);
    EXPECT_EQ(0, differ) << "of " << count << " pixels of the check box";
    if (::testing::Test::HasFailure()) {  // both pictures beside each other in the temporary folder, to look at
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        SaveSurfacePng(composed.get(), std::wstring(temp) + L"login_composed.png");
        SaveSurfacePng(screen.get(), std::wstring(temp) + L"login_screen.png");
    }
    ::ShowWindow(wnd, SW_HIDE);
}

TEST_F(LoginTest, StoredAvatarIsShown) {
    const std::wstring picture = folders_.root.File(L"me.png");
    // The length of 11 is the byte 0x89, the three letters of PNG and the seven characters
    // "-stored". It is no real picture; the test compares bytes and does not need it drawn.
    ASSERT_TRUE(WriteWholeFile(picture, "\x89PNG-stored", 11));
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kData, db::kSysConf, db::col::kIdt, db::key::kLoginImage,
                               picture));
    ASSERT_TRUE(Open());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dialog_->AvatarPath(), bytes));
    // The dialog must take the stored picture over the built-in one and write it out unchanged,
    // even though this one cannot be decoded.
    EXPECT_EQ("\x89PNG-stored", bytes);
}

}  // namespace
