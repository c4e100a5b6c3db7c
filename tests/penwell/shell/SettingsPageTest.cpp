// The settings page on a real child window of a hidden host: the book password change, colours, font lists,
// switches, the data folder with its refusals and restart, and the explorer.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CDlgColorSel.h"
#include "AppFiles.h"
#include "DbNames.h"
#include "FileIo.h"
#include "Fonts.h"
#include "ProgramFolders.h"
#include "RememberedPassword.h"
#include "SettingsFixture.h"
#include "TextUtils.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

using namespace settingstest;

const wchar_t kOk[] = L"设置新密成功！";

class SettingsPageTest : public SettingsTest {
protected:
    // The message is handled before Click returns, so boxes, key and stored values can be checked
    // straight away. An answer to a question must therefore be queued before this call.
    void ChangePassword(const std::wstring& current, const std::wstring& fresh, const std::wstring& confirm) {
        SetText(CDlgSet::kCurrentPassword, current);
        SetText(CDlgSet::kNewPassword, fresh);
        SetText(CDlgSet::kConfirmPassword, confirm);
        Click(CDlgSet::kChangePasswordButton);
    }
    std::vector<std::wstring> ListEntries(int id) {
        std::vector<std::wstring> entries;
        HWND combo = Item(id);
        // On failure the count is CB_ERR, which is -1, and the loop yields an empty list.
        const LRESULT n = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT is given no buffer size, so an entry must stay below 256 characters.
            wchar_t text[256] = {};
            ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
    int Selected(int id) { return static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would
    // cause is sent by hand. Without it the page would never store the choice.
    void Choose(int id, int index) {
        ::SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }
    std::wstring Query(const std::wstring& sql) {
        std::wstring value;
        QueryValue(GetUserDataDb(), {sql, {}}, value, nullptr, false);
        return value;
    }
};

TEST_F(SettingsPageTest, WrongEntriesAreRefusedEachWithItsMessageAndTheKeyStays) {
    // The rows also fix the order of the checks. The fourth has blanks around a correct current
    // password and gets the message about blanks in the new one, so the current entry is trimmed
    // and accepted first. A blank inside the new password is reported before the two new entries
    // are compared.
    struct Case {
        const wchar_t* current;
        const wchar_t* fresh;
        const wchar_t* confirm;
        const wchar_t* message;
    } cases[] = {
        {L"wrong", L"new1", L"new1", L"密码错误，请重新输入！"},
        {L"日记PW7", L"new1", L"new1", L"密码错误，请重新输入！"},  // letter case counts
        {L"", L"new1", L"new1", L"密码错误，请重新输入！"},
        {L" 日记pw7 ", L"new 1", L"new 1", L"新密码不能含有空格，请重新输入！"},
        {L"日记pw7", L"new\t1", L"new\t1", L"新密码不能含有空格，请重新输入！"},
        {L"日记pw7", L"new1", L"New1", L"新密码两次输入不一致，请重新输入！"},
        {L"日记pw7", L"new1", L"", L"新密码两次输入不一致，请重新输入！"},
    };
    // One page serves all rows, so a refusal must also leave it ready for the next attempt.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        boxes_.Clear();
        ChangePassword(c.current, c.fresh, c.confirm);
        // Stops the test before the first entry is indexed, should no box have appeared.
        ASSERT_EQ(1u, boxes_.Entries().size());
        EXPECT_EQ(c.message, boxes_.Entries()[0].text);
        EXPECT_EQ(L"Penwell", boxes_.Entries()[0].caption);
        EXPECT_EQ(Page(), boxes_.Entries()[0].owner);
        EXPECT_EQ(0x40u, boxes_.Entries()[0].flags);
    }
    // Checked once after all seven refusals: neither the key of the file nor the login password in
    // memory may have moved.
    EXPECT_TRUE(BookOpensWith(kPassword));
    EXPECT_EQ(kPassword, GetLoginPassword());
}

TEST_F(SettingsPageTest, ValidChangeReachesTheFileTheLoginPasswordTheKeptPasswordAndTheRememberedOne) {
    // A password has to be remembered beforehand, since the change only replaces a remembered one
    // and does not start remembering.
    ASSERT_TRUE(StoreRememberedPassword(GetUserDataDb(), kPassword, true, nullptr));
    Open();
    const std::wstring fresh = L"新密码-second8";
    // Blanks and a tab surround the entries, yet the key must become exactly the fresh text: all
    // three are trimmed before they are checked and compared.
    ChangePassword(std::wstring(L"  ") + kPassword + L" ", L" " + fresh, fresh + L"\t");
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(kOk, boxes_.Entries()[0].text);
    EXPECT_EQ(0x40u, boxes_.Entries()[0].flags);
    EXPECT_TRUE(BookOpensWith(fresh));
    EXPECT_FALSE(BookOpensWith(kPassword));
    EXPECT_EQ(fresh, GetLoginPassword());
    // Read back through the loader, because the stored text is a protected form and cannot be
    // compared with the password directly.
    RememberedPassword remembered = LoadRememberedPassword(GetUserDataDb(), nullptr);
    EXPECT_TRUE(remembered.Found());
    EXPECT_EQ(fresh, remembered.password);
    // Reopening the book without a password uses the kept one: the new one.
    CloseDiaryDb();
    EXPECT_TRUE(OpenDiaryDb(book_, L"").IsOpen());
    // A second change in the same run takes the new password as the current one.
    boxes_.Clear();
    // The first password must now be refused, which shows that the current entry is checked
    // against the changed login password and not against the one the page was opened with.
    ChangePassword(kPassword, L"third", L"third");
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(L"密码错误，请重新输入！", boxes_.Entries()[0].text);
    boxes_.Clear();
    const std::wstring forty(40, L'p');
    ChangePassword(fresh, forty, forty);
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(kOk, boxes_.Entries()[0].text) << "no length limit";
    EXPECT_TRUE(BookOpensWith(forty));
    EXPECT_EQ(forty, LoadRememberedPassword(GetUserDataDb(), nullptr).password);
}

TEST_F(SettingsPageTest, NoRememberedPasswordStaysUnremembered) {
    Open();
    ChangePassword(kPassword, L"other9", L"other9");
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(kOk, boxes_.Entries()[0].text);
    // The setting must stay empty: writing the new password here would remember it for a user who
    // had not asked for that.
    EXPECT_EQ(L"", Setting(db::key::kLoginKey));
    EXPECT_TRUE(BookOpensWith(L"other9"));
}

TEST_F(SettingsPageTest, EmptyNewPasswordAsksAndNoKeepsTheKeyYesRemovesIt) {
    Open();
    // The question is answered while the click is being handled, so the answer is queued first. No
    // ends the change after that one box, whereas Yes leads on to the success message, which makes
    // two.
    boxes_.Answers().push_back(kMsgBoxResultNo);
    ChangePassword(kPassword, L"", L"");
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(L"新密码设置为空，是否继续？", boxes_.Entries()[0].text);
    EXPECT_EQ(0x24u, boxes_.Entries()[0].flags);
    EXPECT_TRUE(BookOpensWith(kPassword));
    EXPECT_EQ(kPassword, GetLoginPassword());
    boxes_.Clear();
    boxes_.Answers().push_back(kMsgBoxResultYes);
    // Two blanks trim to nothing, so this counts as an empty new password matching the empty
    // confirmation and not as one containing blanks.
    ChangePassword(kPassword, L"  ", L"");
    ASSERT_EQ(2u, boxes_.Entries().size());
    EXPECT_EQ(L"新密码设置为空，是否继续？", boxes_.Entries()[0].text);
    EXPECT_EQ(kOk, boxes_.Entries()[1].text);
    // With the key removed the file opens without a password, and the old password no longer fits
    // it.
    EXPECT_TRUE(BookOpensWith(L""));
    EXPECT_FALSE(BookOpensWith(kPassword));
    EXPECT_EQ(L"", GetLoginPassword());
    // The kept password is the empty one: a reopening without a password works.
    CloseDiaryDb();
    EXPECT_TRUE(OpenDiaryDb(book_, L"").IsOpen());
}

TEST_F(SettingsPageTest, ClosedBookReportsTheKeyFailure) {
    Open();
    // The login password stays in memory when the book closes, so the current entry is still
    // accepted and the failure comes from setting the key. That is why the message differs from
    // the one for a wrong password.
    CloseDiaryDb();
    ChangePassword(kPassword, L"new2", L"new2");
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(L"密码格式错误，请重新输入！", boxes_.Entries()[0].text);
    // The login password may change only after the book has taken the new key. Changed earlier, it
    // would no longer open the file after a failure like this one.
    EXPECT_EQ(kPassword, GetLoginPassword());
    EXPECT_TRUE(BookOpensWith(kPassword));
}

// The colour buttons open the picker; the colour it posts fills the swatch and is stored as a decimal value.
TEST_F(SettingsPageTest, PickedColoursBecomeTheThemeAndAreStored) {
    // Holds the address of each theme colour, so that the value is read after the pick and not
    // when the table is built.
    struct Case {
        int button;
        const wchar_t* key;
        DWORD* global;
    } cases[] = {{CDlgSet::kAppColorButton, db::key::kAppColor, &g_AppColor},
                 {CDlgSet::kTextColorButton, db::key::kAppColorText, &g_AppColorText}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Click(c.button);
        // The callback must be a plain function and can capture nothing, so the result travels
        // through the LPARAM. Enumeration runs to the end, and the last visible picker found is
        // the one kept.
        CDlgColorSel* picker = nullptr;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND wnd, LPARAM p) {
                if (auto* found = dynamic_cast<CDlgColorSel*>(classlib::Window::FromHandle(wnd))) {
                    if (::IsWindowVisible(wnd)) *reinterpret_cast<CDlgColorSel**>(p) = found;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&picker));
        ASSERT_NE(nullptr, picker);
        // Copied before the click, so that the rectangle to aim at and the colour to expect come
        // from the same cell.
        const ColorCell cell = picker->StandardCells()[2];
        const POINT p = {(cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2};
        ::SendMessageW(picker->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(picker->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        // The picked colour arrives as a posted message. Until the queue is emptied here, the
        // global and the stored setting still hold their earlier values.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        EXPECT_EQ(cell.argb, *c.global);
        // The stored number is unsigned: an opaque black, 0xFF000000, would be written as
        // 4278190080, where a signed conversion would give a negative number.
        EXPECT_EQ(UIntToText(cell.argb), Setting(c.key));
        // A picker left open would still be visible in the next round and could be taken for the
        // one that the second button opens.
        if (::IsWindow(picker->Handle())) ::DestroyWindow(picker->Handle());
    }
}

TEST_F(SettingsPageTest, FontListsShowRecentFacesFirstAndKeepOneHistoryRowPerFace) {
    ASSERT_TRUE(ExecSql(GetUserDataDb(),
                        {L"insert into T_FontHistory (FontName, DateTime) values ('OldFace', '2020-01-01 00:00:00'), "
                         L"('NewFace', '2021-01-01 00:00:00')", {}},
                        nullptr, false));
    // Blanks, lower case and a shortened name on purpose: the page has to trim the text and match
    // it without regard to case as the beginning of an entry, here NewFace at index 0.
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kUiFont, L" newf ", nullptr));
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kDefRichEditFont, L"OldFace", nullptr));
    // The two calls fill one vector, and the page's lists must show these faces in the same order
    // after the history rows.
    std::vector<std::wstring> installed;
    ListFontFamilies(installed, ANSI_CHARSET);
    ListFontFamilies(installed, GB2312_CHARSET);
    // The choice further down uses the second installed face.
    ASSERT_GE(installed.size(), 2u);
    Open();
    for (int id : {CDlgSet::kUiFontList, CDlgSet::kEditFontList}) {
        const std::vector<std::wstring> entries = ListEntries(id);
        // The two history faces come on top of the installed ones, the later date first.
        ASSERT_EQ(installed.size() + 2, entries.size());
        EXPECT_EQ(L"NewFace", entries[0]);
        EXPECT_EQ(L"OldFace", entries[1]);
        EXPECT_TRUE(std::equal(installed.begin(), installed.end(), entries.begin() + 2));
    }
    EXPECT_EQ(0, Selected(CDlgSet::kUiFontList)) << "the first entry beginning with the stored face";
    EXPECT_EQ(1, Selected(CDlgSet::kEditFontList));
    EXPECT_EQ(200, ::SendMessageW(Item(CDlgSet::kUiFontList), CB_GETDROPPEDWIDTH, 0, 0));
    // Only the list names a face: its edit part takes no typing.
    HWND edit = ::GetWindow(Item(CDlgSet::kUiFontList), GW_CHILD);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);

    // An installed face chosen: stored, recorded once, moved to the top.
    const std::wstring face = installed[1];
    // Index 3 is the second installed face, as indexes 0 and 1 are the history rows and the
    // installed faces start at 2.
    Choose(CDlgSet::kUiFontList, 3);
    EXPECT_EQ(face, Setting(db::key::kUiFont));
    EXPECT_EQ(L"1", Query(L"select count(*) from T_FontHistory where FontName = '" + face + L"'"));
    EXPECT_EQ(face, ListEntries(CDlgSet::kUiFontList)[0]);
    EXPECT_EQ(0, Selected(CDlgSet::kUiFontList));
    // The chosen face is moved, not copied. The history now gives three entries and the installed
    // faces one fewer, so the total is unchanged.
    EXPECT_EQ(installed.size() + 2, ListEntries(CDlgSet::kUiFontList).size());
    // Chosen again from the top: stored again, its time refreshed, still one row.
    ASSERT_TRUE(ExecSql(GetUserDataDb(),
                        {L"update T_FontHistory set DateTime = '2000-01-01 00:00:00' where FontName = ?", {face}},
                        nullptr, false));
    // The row was dated back to 2000 just before. Without that, two picks within the same second
    // would leave equal times and a missing refresh would go unnoticed.
    Choose(CDlgSet::kUiFontList, 0);
    EXPECT_EQ(L"1", Query(L"select count(*) from T_FontHistory where FontName = '" + face + L"'"));
    EXPECT_NE(L"2000-01-01 00:00:00", Query(L"select DateTime from T_FontHistory where FontName = '" + face + L"'"));
    // The editing face shares the history.
    Choose(CDlgSet::kEditFontList, 0);
    // Index 0 is still NewFace here: the choice in the other list put its face on top of that list
    // only, and this one keeps the order it was filled with.
    EXPECT_EQ(L"NewFace", Setting(db::key::kDefRichEditFont));
    EXPECT_EQ(L"1", Query(L"select count(*) from T_FontHistory where FontName = 'NewFace'"));
    // OldFace, NewFace and the installed face chosen above. A choice of a known face updates its
    // row and adds none.
    EXPECT_EQ(L"3", Query(L"select count(*) from T_FontHistory"));
    // Only the ten characters of the date are compared, because the seconds may move on between
    // the choice and this check. The inserted date of 2021 would still be told apart.
    EXPECT_EQ(GetNowText().substr(0, 10),
              Query(L"select DateTime from T_FontHistory where FontName = 'NewFace'").substr(0, 10));
}

TEST_F(SettingsPageTest, SizeListHoldsTheSizesAndStoresTheChosenOne) {
    ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kDefRichEditFontSize, L"12", nullptr));
    Open();
    const std::vector<std::wstring> expected = {L"8",  L"9",  L"10", L"11", L"12", L"14", L"16", L"18",
                                                L"20", L"22", L"24", L"26", L"28", L"36", L"48", L"72"};
    EXPECT_EQ(expected, ListEntries(CDlgSet::kEditSizeList));
    EXPECT_EQ(4, Selected(CDlgSet::kEditSizeList)) << "12, not the first entry beginning with 1";
    // Index 13 is 36, reached after the thirteen sizes from 8 to 28. The text of the entry is
    // stored, not its index.
    Choose(CDlgSet::kEditSizeList, 13);
    EXPECT_EQ(L"36", Setting(db::key::kDefRichEditFontSize));
}

TEST_F(SettingsPageTest, SwitchesShowAndStoreTheirSettings) {
    // The stored text counts as a number, and anything but zero ticks the box: 2 does, while an
    // empty text and a letter behave like 0.
    struct Case {
        const wchar_t* stored;
        bool ticked;
    } cases[] = {{L"1", true}, {L"0", false}, {L"", false}, {L"2", true}, {L"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kClickCreateRichEdit, c.stored, nullptr));
        ASSERT_TRUE(SysConfSet(GetUserDataDb(), db::key::kEnableShowRichEditTool, c.stored, nullptr));
        // The ticks are set from the settings when the page is created, so each row needs a page
        // of its own, made after the values are stored.
        Open();
        for (int id : {CDlgSet::kClickCreateCheck, CDlgSet::kShowToolCheck})
            EXPECT_EQ(c.ticked, ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED);
        page_.reset();
    }
    Open();
    struct Switch {
        int id;
        const wchar_t* key;
    } switches[] = {{CDlgSet::kClickCreateCheck, db::key::kClickCreateRichEdit},
                    {CDlgSet::kShowToolCheck, db::key::kEnableShowRichEditTool}};
    for (const Switch& s : switches) {
        ::SendMessageW(Item(s.id), BM_SETCHECK, BST_CHECKED, 0);
        // The page reads the state of the box when notified, which is why the tick is set before
        // the click in both directions.
        Click(s.id);
        EXPECT_EQ(L"1", Setting(s.key));
        ::SendMessageW(Item(s.id), BM_SETCHECK, BST_UNCHECKED, 0);
        Click(s.id);
        EXPECT_EQ(L"0", Setting(s.key));
    }
}

TEST_F(SettingsPageTest, PageShowsTheDataFolderAndSurvivesReturnAndEscape) {
    Open();
    // The folder is shown as it is configured, with its closing backslash.
    EXPECT_EQ(folders_.data, Text(CDlgSet::kDataFolderEdit));
    EXPECT_TRUE(::GetWindowLongW(Item(CDlgSet::kDataFolderEdit), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(::GetWindowLongW(Page(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(host_.get(), ::GetParent(Page()));
    ::SendMessageW(Page(), WM_COMMAND, IDOK, 0);
    ::SendMessageW(Page(), WM_COMMAND, IDCANCEL, 0);
    // Return and Escape reach a dialog as IDOK and IDCANCEL, which would normally close it. The
    // page is embedded in a host and has to ignore both.
    EXPECT_TRUE(::IsWindow(Page()));
}

TEST_F(SettingsPageTest, ControlsScrollWhenThePageIsShorterThanThem) {
    Open();
    // Measured before the page is made shorter, as the reference for the scroll range and for the
    // shift after one step.
    RECT before = {};
    TToParentRect(&before, Item(CDlgSet::kChangePasswordButton));
    RECT page;
    ::GetClientRect(Page(), &page);
    ::SetWindowPos(Page(), nullptr, 0, 0, page.right, page.bottom / 2, SWP_NOZORDER | SWP_NOACTIVATE);
    // The size must be filled in first, as GetScrollInfo fails without it.
    SCROLLINFO si = {sizeof(si), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(Page(), SB_VERT, &si));
    // The range ends at the lower edge of the password button, and the visible part is the new,
    // halved height. Controls placed below that button would change the expected range.
    EXPECT_EQ(before.bottom, si.nMax);
    EXPECT_EQ(static_cast<UINT>(page.bottom / 2), si.nPage);
    ::SendMessageW(Page(), WM_VSCROLL, SB_LINEDOWN, 0);
    RECT after = {};
    TToParentRect(&after, Item(CDlgSet::kChangePasswordButton));
    // One line step moves the controls up by 10 pixels.
    EXPECT_EQ(before.top - 10, after.top);
}

TEST_F(SettingsPageTest, RefusedDataFoldersAreReportedAndNothingRestarts) {
    const std::wstring temp = folders_.program.File(L"KvDataSTemp");
    // The outer folder comes first, since CreateDirectoryW makes a single level and fails when the
    // parent is absent.
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((temp + L"\\inner").c_str(), nullptr));
    // The first three rows are the program folder and two folders beneath it, one nested deeper,
    // and share one message. The fourth folder is never created. The last row needs a machine on
    // which that path exists but takes no new file; where it does not exist, the message of the
    // fourth row would appear instead.
    struct Case {
        std::wstring chosen;
        const wchar_t* message;
    } cases[] = {
        {temp + L"\\inner", L"不能使用软件目录或临时文件夹存储数据，请重新选择！"},
        {temp, L"不能使用软件目录或临时文件夹存储数据，请重新选择！"},
        {folders_.program.Path(), L"不能使用软件目录或临时文件夹存储数据，请重新选择！"},
        {folders_.root.File(L"gone"), L"所选文件夹不存在，请重新选择！"},
        // A folder of the system where no file can be made, not even by an administrator.
        {L"Z:\\proc", L"所选文件夹不能写入数据，请重新选择！"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        boxes_.Clear();
        g_chosenFolder = c.chosen;
        Click(CDlgSet::kChangeFolderButton);
        ASSERT_EQ(1u, boxes_.Entries().size());
        EXPECT_EQ(c.message, boxes_.Entries()[0].text);
        EXPECT_EQ(Page(), boxes_.Entries()[0].owner);
        // A refusal must come before the configuration is written, so the folder set up by the
        // fixture is still the stored one.
        EXPECT_EQ(folders_.data, ConfGetDBDir());
        EXPECT_TRUE(g_restarts.empty());
    }
    // Cancelling the chooser changes nothing.
    boxes_.Clear();
    g_chosenFolder.clear();
    Click(CDlgSet::kChangeFolderButton);
    EXPECT_TRUE(boxes_.Entries().empty());
    EXPECT_TRUE(g_restarts.empty());
}

TEST_F(SettingsPageTest, ChosenFolderIsStoredAndTheProgramRestartsEvenForTheCurrentOne) {
    // A blank and Chinese characters in the name check that the path survives being written to the
    // configuration and read back.
    const std::wstring other = folders_.root.File(L"备份 数据");
    ASSERT_TRUE(::CreateDirectoryW(other.c_str(), nullptr));
    Open();
    for (const std::wstring& chosen : {other, folders_.data}) {
        SCOPED_TRACE(chosen);
        g_restarts.clear();
        g_chosenFolder = chosen;
        Click(CDlgSet::kChangeFolderButton);
        EXPECT_TRUE(boxes_.Entries().empty());
        // The configuration keeps the folder with a closing backslash. The new folder is chosen
        // without one and gains it, while the fixture's folder already has it and must not get a
        // second.
        const std::wstring stored = chosen.back() == L'\\' ? chosen : chosen + L"\\";
        EXPECT_EQ(stored, ConfGetDBDir());
        ASSERT_EQ(1u, g_restarts.size());
        EXPECT_EQ(GetExePath(), g_restarts[0]);
        MSG msg;
        // The message is also removed, so that the second round has to post one of its own.
        EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit message was posted";
    }
}

TEST_F(SettingsPageTest, UnwritableConfigurationStopsTheRestartWithAMessage) {
    const std::wstring other = folders_.root.File(L"other");
    ASSERT_TRUE(::CreateDirectoryW(other.c_str(), nullptr));
    Open();
    // "conf.xml" made a folder: it cannot be written.
    const std::wstring conf = folders_.ProgramFile(L"conf.xml");
    // The file has to go first, because a folder cannot be created under a name already in use.
    ASSERT_TRUE(::DeleteFileW(conf.c_str()));
    ASSERT_TRUE(::CreateDirectoryW(conf.c_str(), nullptr));
    g_chosenFolder = other;
    Click(CDlgSet::kChangeFolderButton);
    ASSERT_EQ(1u, boxes_.Entries().size());
    EXPECT_EQ(L"保存数据文件夹设置失败，请检查软件目录中的conf.xml文件是否可写！", boxes_.Entries()[0].text);
    // A restart after a failed save would bring the program back on the old folder, so neither the
    // launch nor the quit message may happen.
    EXPECT_TRUE(g_restarts.empty());
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(SettingsPageTest, LocateOpensTheExplorerOfTheWindowsFolderOnTheDataFolder) {
    Open();
    Click(CDlgSet::kLocateFolderButton);
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    // The expected path is without its closing backslash, which would otherwise stand directly
    // before the closing quote.
    std::wstring folder = folders_.data.substr(0, folders_.data.size() - 1);
    ASSERT_EQ(1u, g_explorerCalls.size());
    EXPECT_EQ(std::wstring(windows) + L"\\explorer.exe|/select,\"" + folder + L"\"", g_explorerCalls[0]);
    // A missing or empty folder opens nothing.
    g_explorerCalls.clear();
    // The page takes the folder from the edit control at the moment of the click, so changing that
    // text is enough; a read-only edit still accepts it from code. Blanks alone count as empty.
    for (const std::wstring& text : {folders_.root.File(L"missing"), std::wstring(L"  ")}) {
        SetText(CDlgSet::kDataFolderEdit, text);
        Click(CDlgSet::kLocateFolderButton);
    }
    EXPECT_TRUE(g_explorerCalls.empty());
}

TEST(ExplorerLaunchTest, SelectParametersQuoteThePathWithoutAClosingBackslash) {
    // The second path has a comma, which must stay inside the quotes because a comma also follows
    // the select switch. The drive root keeps its backslash: D: alone would mean the current
    // folder of that drive.
    struct Case {
        const wchar_t* path;
        const wchar_t* parameters;
    } cases[] = {{L"C:\\日记 数据\\", L"/select,\"C:\\日记 数据\""},
                 {L"C:\\a,b\\c.dmp", L"/select,\"C:\\a,b\\c.dmp\""},
                 {L"D:\\", L"/select,\"D:\\\""}};
    for (const Case& c : cases) EXPECT_EQ(c.parameters, ExplorerSelectParameters(c.path));
}

}  // namespace
