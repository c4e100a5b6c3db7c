// The real Penwell.exe end to end: one instance, temporary files, a missing user database, the login.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ConfFile.h"
#include "DbNames.h"
#include "FileIo.h"
#include "PenwellProcess.h"
#include "SqlFunctions.h"

namespace {

// Mixes ASCII with characters outside it, so both keying the book and filling the login box have
// to carry wide text intact.
const wchar_t kPassword[] = L"日记pw7";

// Works for folders as well as files. Every failure of the attribute query counts as absent.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A book keyed with kPassword in the data folder, and the data folder stored in the copy's conf.xml.
void PrepareBook(const ProgramCopy& copy, const std::wstring& name) {
    // A failed ASSERT in this helper returns from the helper alone. The calling test runs on and
    // fails later, usually while waiting for a window.
    ASSERT_TRUE(ConfSetDBDir(copy.data));
    const std::wstring path = copy.data + name + L".ddb";
    ASSERT_TRUE(::CopyFileW((copy.program + L"DiaryData.db").c_str(), path.c_str(), FALSE));
    CSqlite book;
    ASSERT_TRUE(book.Open(path, L""));
    ASSERT_TRUE(SetDbKey(book, kPassword));
}

// Today's log of the program copy as text (it is written in the ANSI code page).
std::wstring LogText(const ProgramCopy& copy) {
    // Joins every .log file in LogS. With no folder or no log the result is empty, so a check that
    // some text is absent passes then too.
    std::wstring text;
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW((copy.program + L"LogS\\*.log").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return text;
    do {
        std::string bytes;
        ReadWholeFile(copy.program + L"LogS\\" + fd.cFileName, bytes);
        // The first call only measures. The byte count is passed explicitly, so n includes no
        // terminator, and an empty file gives 0 and adds nothing.
        const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring part(static_cast<size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &part[0], n);
        text += part;
    } while (::FindNextFileW(find, &fd));
    ::FindClose(find);
    return text;
}

// The password and the check box are sent, so both are in place before the click is handled. The
// click is posted, because sending it would block the test for as long as the handler runs, for
// example while the wrong password box is open.
void TypeAndLogin(HWND login, const std::wstring& password, bool remember) {
    ::SendMessageW(::GetDlgItem(login, 1037), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password.c_str()));
    ::SendMessageW(::GetDlgItem(login, 1048), BM_SETCHECK, remember ? BST_CHECKED : BST_UNCHECKED, 0);
    ::PostMessageW(login, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(login, IDOK)));
}

void CloseBox(const FoundWindow& box) { ::PostMessageW(box.wnd, WM_COMMAND, IDOK, 0); }

// Ends a logged-in program the way the task manager does: the system close command on its main window.
DWORD CloseMainWindow(PenwellProcess& p) {
    // Needs a completed login. Without a main window the result is STILL_ACTIVE (259), which fails
    // the callers' comparison with 0.
    HWND main = p.WaitMainWindow();
    if (!main) return STILL_ACTIVE;
    ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    return p.WaitExit();
}

// A program copy with one book, started and showing its login dialog.
struct AtLogin {
    // Members are initialised in the order of their declaration: copy, p, login. The comma
    // expression runs PrepareBook before the path reaches PenwellProcess, so the book and the
    // stored folder exist when the program starts. Moving p above copy would use a folder not yet
    // built. Destruction runs in reverse, so p goes before the copy it runs from.
    explicit AtLogin(const std::wstring& book) : p((PrepareBook(copy, book), copy.program)), login(p.WaitLogin()) {}
    ProgramCopy copy;
    PenwellProcess p;
    FoundWindow login;
};

TEST(PenwellExeTest, SecondStartSaysItRunsAlreadyAndEndsAndCancelledLoginEndsWithoutMainWindow) {
    AtLogin run(L"日记本");
    ProgramCopy& copy = run.copy;
    PenwellProcess& first = run.p;
    const FoundWindow& login = run.login;
    ASSERT_TRUE(login.wnd);
    // Started from the same folder while the first instance still waits at its login, so an
    // instance counts as running before anyone has logged in.
    PenwellProcess second(copy.program);
    ASSERT_TRUE(second.Started());
    FoundWindow box = second.WaitBox(L"程序已经启动了！");
    ASSERT_TRUE(box.wnd);
    wchar_t caption[32] = {};
    ::GetWindowTextW(box.wnd, caption, 32);
    EXPECT_STREQ(L"Penwell", caption);
    CloseBox(box);
    EXPECT_EQ(0u, second.WaitExit());
    EXPECT_TRUE(first.Running()) << "the running instance is not told";
    EXPECT_NE(std::wstring::npos, LogText(copy).find(L"重复启动软件！"));
    ::PostMessageW(login.wnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, first.WaitExit());
    EXPECT_FALSE(first.HasMainWindow());
    // A cancelled login records no current book. A successful one stores the book's name, as the
    // wrong password test checks.
    EXPECT_EQ(L"", ConfGetCurDBFile());
}

TEST(PenwellExeTest, TemporaryFilesOfAnEarlierRunGoAtStartAndTheFolderAtExit) {
    ProgramCopy copy;
    PrepareBook(copy, L"a");
    const std::wstring temp = copy.program + L"KvDataSTemp\\";
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    // Both leftovers are planted before the start: one inside the temporary folder, one directly
    // beside the program.
    ASSERT_TRUE(WriteWholeFile(temp + L"old.png", "x", 1));
    ASSERT_TRUE(WriteWholeFile(copy.program + L"tempfile", "x", 1));
    PenwellProcess p(copy.program);
    FoundWindow login = p.WaitLogin();
    ASSERT_TRUE(login.wnd);
    // Checked while the login dialog is still waiting, which shows that the clearing belongs to
    // the start and does not depend on a login.
    EXPECT_FALSE(Exists(temp + L"old.png"));
    EXPECT_FALSE(Exists(copy.program + L"tempfile"));
    TypeAndLogin(login.wnd, kPassword, false);
    EXPECT_EQ(0u, CloseMainWindow(p));
    EXPECT_FALSE(Exists(temp));
}

TEST(PenwellExeTest, NoUserDatabaseInEitherPlaceGivesItsMessage) {
    ProgramCopy copy(false);
    PrepareBook(copy, L"a");
    PenwellProcess p(copy.program);
    FoundWindow box = p.WaitBox(L"系统用户配置文件缺失，请重新安装软件！");
    ASSERT_TRUE(box.wnd);
    CloseBox(box);
    EXPECT_EQ(0u, p.WaitExit());
    // The failed start must not leave a new user database behind in the data folder.
    EXPECT_FALSE(Exists(copy.data + L"UserData.db"));
}

TEST(PenwellExeTest, WrongPasswordIsRefusedTheRightOneLogsInAndUpgradesTheBook) {
    AtLogin run(L"日记本");
    ProgramCopy& copy = run.copy;
    PenwellProcess& p = run.p;
    HWND login = run.login.wnd;
    ASSERT_TRUE(login);
    TypeAndLogin(login, L"wrong", false);
    FoundWindow box = p.WaitBox(L"密码错误，重新输入密码！");
    ASSERT_TRUE(box.wnd);
    CloseBox(box);
    ::Sleep(300);
    // An absent window cannot be waited for, so the short sleep gives a wrongly accepted login
    // time to show its main window.
    EXPECT_FALSE(p.HasMainWindow());
    EXPECT_EQ(std::wstring::npos, LogText(copy).find(L"登录日记本"));
    EXPECT_EQ(L"", ConfGetCurDBFile());
    // Uses the same dialog handle again: a refused password leaves the login open for another try.
    TypeAndLogin(login, kPassword, false);
    ASSERT_TRUE(p.WaitMainWindow());
    // The earlier check looks for the prefix alone, so it would catch a login line for any book.
    // This one also requires the book's name after the colon.
    EXPECT_NE(std::wstring::npos, LogText(copy).find(L"登录日记本：日记本"));
    EXPECT_EQ(L"日记本", ConfGetCurDBFile());
    EXPECT_EQ(0u, CloseMainWindow(p));
    CSqlite book;
    ASSERT_TRUE(book.Open(copy.data + L"日记本.ddb", kPassword));
    // Read from the book file after the program has ended. The value equals the last part of the
    // file version checked in ProgramFileCarriesItsVersion, so the two expectations belong
    // together.
    EXPECT_EQ(L"66", SysConfGet(book, db::key::kVer, nullptr));
}

TEST(PenwellExeTest, RememberedPasswordLogsInAtTheNextStart) {
    AtLogin first(L"a");
    ASSERT_TRUE(first.login.wnd);
    TypeAndLogin(first.login.wnd, kPassword, true);
    // The first run must have ended before the next start, or the second process would only report
    // that the program is already running.
    EXPECT_EQ(0u, CloseMainWindow(first.p));
    PenwellProcess p(first.copy.program);
    FoundWindow login = p.WaitLogin();
    ASSERT_TRUE(login.wnd);
    // No password is typed in this run. The box must come up checked, and the click on OK alone
    // has to log in.
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(::GetDlgItem(login.wnd, 1048), BM_GETCHECK, 0, 0));
    ::PostMessageW(login.wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(p.WaitMainWindow());
    EXPECT_EQ(0u, CloseMainWindow(p));
}

TEST(PenwellExeTest, ProgramFileCarriesItsVersion) {
    int major = 0, minor = 0, build = 0, revision = 0;
    DWORD handle = 0;
    const std::wstring path = ProgramDirFile(L"Penwell.exe");
    // A size of 0 means that the file has no version resource or could not be read.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::string info(size, '\0');
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, &info[0]));
    // Will point into info, so that buffer has to outlive every use of fixed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(::VerQueryValueW(&info[0], L"\\", reinterpret_cast<void**>(&fixed), &len));
    // Each DWORD packs two 16-bit parts, the higher one first: 0x00010001 gives 1 and 1, and
    // 0x00010042 gives 1 and 66.
    major = HIWORD(fixed->dwFileVersionMS);
    minor = LOWORD(fixed->dwFileVersionMS);
    build = HIWORD(fixed->dwFileVersionLS);
    revision = LOWORD(fixed->dwFileVersionLS);
    EXPECT_EQ(1, major);
    EXPECT_EQ(1, minor);
    EXPECT_EQ(1, build);
    EXPECT_EQ(66, revision);
}

}  // namespace

namespace {

// The data-folder dialog: its read-only folder line and its chooser button.
bool IsDataFolderDialog(const FoundWindow& w) {
    // Recognised by its three controls and not by its title, so a wrong title fails the caption
    // check instead of ending as a window that never appeared.
    return ::GetDlgItem(w.wnd, 1014) != nullptr && ::GetDlgItem(w.wnd, 1001) != nullptr &&
           ::GetDlgItem(w.wnd, 1006) != nullptr;
}

TEST(PenwellExeTest, UnusableDataFolderAsksAgainAndCancellingEndsWithoutAMessage) {
    ProgramCopy copy;
    struct Case {
        const wchar_t* label;
        std::wstring folder;
    } cases[] = {
        {L"missing", copy.data + L"gone\\"},
        {L"the program folder", copy.program},
        {L"inside the temporary folder", copy.program + L"KvDataSTemp\\data\\"},
    };
    // The third case's folder has to exist, so that it is refused for its place and not for being
    // missing like the first.
    ASSERT_TRUE(::CreateDirectoryW((copy.program + L"KvDataSTemp").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((copy.program + L"KvDataSTemp\\data").c_str(), nullptr));
    for (const Case& c : cases) {
        ASSERT_TRUE(ConfSetDBDir(c.folder));
        PenwellProcess p(copy.program);
        FoundWindow dialog = p.WaitWindow(IsDataFolderDialog);
        ASSERT_TRUE(dialog.wnd) << c.label;
        wchar_t caption[64] = {};
        ::GetWindowTextW(dialog.wnd, caption, 64);
        EXPECT_STREQ(L"设置数据文件的存放位置...", caption) << c.label;
        ::PostMessageW(dialog.wnd, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, p.WaitExit()) << c.label;
        if (c.folder != copy.program) EXPECT_FALSE(Exists(c.folder + L"UserData.db")) << c.label;
        // Cancelling must leave the refused folder in the settings exactly as it was stored before
        // the start.
        EXPECT_EQ(c.folder, ConfGetDBDir()) << c.label << ": nothing stored";
        // A run may remove the temporary folder, so it is built again for the next case. Finding
        // it still there is fine too, and GetLastError is read only when the creation failed.
        ASSERT_TRUE(::CreateDirectoryW((copy.program + L"KvDataSTemp").c_str(), nullptr) ||
                    ::GetLastError() == ERROR_ALREADY_EXISTS);
        ::CreateDirectoryW((copy.program + L"KvDataSTemp\\data").c_str(), nullptr);
    }
}

}  // namespace

namespace {

// The tray icon's right click as the shell sends it, and "退出" of the menu it opens (run alone: another
// program's window taking the activation would close the menu).
TEST(PenwellTrayExeTest, ExitOfTheTrayMenuEndsTheProgram) {
    AtLogin run(L"a");
    ASSERT_TRUE(run.login.wnd);
    TypeAndLogin(run.login.wnd, kPassword, false);
    HWND main = run.p.WaitMainWindow();
    ASSERT_TRUE(main);
    // The message number has to match the one the program uses for its tray icon: 1024 + 9982 =
    // 11006. The mouse event travels in lParam.
    const UINT trayNotify = WM_USER + 9982;
    // Another program's window taking the activation closes a menu: it is opened again then.
    DWORD code = STILL_ACTIVE;
    // Makes up to five attempts and stops as soon as an exit code other than STILL_ACTIVE arrives.
    for (int attempt = 0; attempt < 5 && code == STILL_ACTIVE; ++attempt) {
        ::PostMessageW(main, trayNotify, 0, WM_LBUTTONUP);  // does nothing
        ::PostMessageW(main, trayNotify, 0, WM_RBUTTONUP);
        // The menu is found by two of its buttons. The wait is kept to five seconds so that a menu
        // closed early costs little before the next attempt.
        FoundWindow menu = run.p.WaitWindow([](const FoundWindow& w) { return ::GetDlgItem(w.wnd, 1005) != nullptr &&
                                                                              ::GetDlgItem(w.wnd, 1002) != nullptr; },
                                            5000);
        if (!menu.wnd) continue;
        wchar_t text[16] = {};
        ::GetWindowTextW(::GetDlgItem(menu.wnd, 1005), text, 16);
        EXPECT_STREQ(L"退出", text);
        ::PostMessageW(menu.wnd, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(menu.wnd, 1005)));
        // Taking down the program's windows under a loaded display can take a while.
        code = run.p.WaitExit(30000);
    }
    // If no attempt ended the program, code is still STILL_ACTIVE and the test fails here.
    EXPECT_EQ(0u, code);
}

}  // namespace
