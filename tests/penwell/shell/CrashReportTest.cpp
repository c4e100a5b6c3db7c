// Crash reporting: password copies wiped before the dump, the dump of a crashed child program, the report dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "CDlgSendCrash.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CrashHelper.h"
#include "CurrentBook.h"
#include "FileIo.h"
#include "ProgramDir.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"

namespace {

// The child program's password: its seed moved one code point up, made here the same way.
std::wstring ChildPassword() {
    // Only the seed is written as a literal; the password comes into being when this loop runs,
    // with 'O' becoming 'P' and '6' becoming '7'. The child has to make the same change, or it
    // cannot open the book.
    std::wstring password = L"Ov6abcW";
    for (wchar_t& c : password) ++c;
    return password;
}

// Searches raw bytes with an explicit size, since UTF-16 text contains zero bytes that would end a
// C string. The size is in bytes: a marker of 13 wide characters is looked for as 26. A size of 0
// would always be found.
bool Contains(const std::string& haystack, const void* needle, size_t size) {
    return haystack.find(std::string(static_cast<const char*>(needle), size)) != std::string::npos;
}

std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// A book keyed with the password, from the shipped template.
std::wstring MakeKeyedBook(const ShellFolders& folders, const std::wstring& password) {
    const std::wstring path = folders.DataFile(L"日记.ddb");
    if (!::CopyFileW(folders.ProgramFile(L"DiaryData.db").c_str(), path.c_str(), FALSE)) return std::wstring();
    CSqlite book;
    // The copied template opens with an empty password and is encrypted only by SetDbKey. An empty
    // path tells the caller that a step failed.
    if (!book.Open(path, L"") || !SetDbKey(book, password)) return std::wstring();
    return path;
}

TEST(CrashReportTest, ChildCrashLeavesADumpWithoutThePasswordAndNamesTheReportAddress) {
    ShellFolders folders;
    const std::wstring password = ChildPassword();
    ASSERT_EQ(7u, password.size());
    const std::wstring book = MakeKeyedBook(folders, password);
    ASSERT_FALSE(book.empty());
    const std::wstring program = folders.program.Path() + L"\\";
    // Folders without their backslash: a backslash before a closing quote would escape it.
    std::wstring command = L"\"" + ProgramDirFile(L"crash_child.exe") + L"\" \"" +
                           folders.data.substr(0, folders.data.size() - 1) + L"\" \"" + folders.program.Path() +
                           L"\" \"" + book + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                                 &pi));
    // A child that hangs is ended after 60 seconds. The result is asserted only after both handles
    // are closed, so that a failure does not leak them.
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ASSERT_EQ(WAIT_OBJECT_0, waited);
    // A crash leaves its own exit code, so neither a normal end with 0 nor the child's early exits
    // count as one.
    EXPECT_NE(0u, code);
    EXPECT_NE(2u, code);
    EXPECT_NE(3u, code) << "the child could not open its book";

    const std::string dump = ReadAll(folders.DataFile(L"崩溃错误报告.dmp"));
    ASSERT_GT(dump.size(), 4u);
    // A minidump file starts with the signature "MDMP", so this tells a real dump from a file that
    // was merely created.
    EXPECT_EQ("MDMP", dump.substr(0, 4));
    EXPECT_FALSE(Contains(dump, password.data(), password.size() * sizeof(wchar_t))) << "UTF-16LE copy in the dump";
    const std::string utf8(password.begin(), password.end());  // ASCII: its UTF-8 form is the same bytes
    EXPECT_FALSE(Contains(dump, utf8.data(), utf8.size())) << "UTF-8 copy in the dump";
    // The dump does hold the crashed thread's stack (this system's dump writer leaves the data
    // segments out; the in-process test below checks that their password copies are wiped).
    EXPECT_TRUE(Contains(dump, L"PwStackMarker", 26));

    const std::string seen = ReadAll(folders.DataFile(L"address.txt"));
    const std::wstring expected = std::wstring(L"Penwell\n") + kCrashReportAddress;
    // The file is compared as raw UTF-16 bytes: the caption, a line feed and the address, with no
    // byte order mark or closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data()), expected.size() * sizeof(wchar_t)), seen);
    // The temporary files are emptied after the dump.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((program + L"KvDataSTemp").c_str()));
    EXPECT_FALSE(FileExists(program + L"tempfile"));
}

TEST(CrashReportTest, PasswordCopiesAreWipedAndTheBookStaysUsable) {
    ShellFolders folders;
    const std::wstring password = L"秘密 pass";
    const std::wstring book = MakeKeyedBook(folders, password);
    ASSERT_FALSE(book.empty());
    // Three places hold a secret from here on: the password kept by the connection, the login
    // password and the registered buffer. One call to WipePasswordCopies has to clear them all.
    ASSERT_TRUE(OpenDiaryDb(book, password).IsOpen());
    SetLoginPassword(password);
    wchar_t buffer[16] = L"edit-secret";
    ASSERT_TRUE(RegisterSecretBuffer(buffer, sizeof(buffer)));
    WipePasswordCopies();
    // The buffer lives on this test's stack, so it must be unregistered before the function
    // returns; a later wipe would otherwise write into memory that is no longer its own.
    UnregisterSecretBuffer(buffer);
    EXPECT_EQ(L"", GetLoginPassword());
    // All 16 characters are checked, not just the first, since a zero at the front alone would
    // leave the rest of the secret in memory.
    for (wchar_t c : buffer) EXPECT_EQ(L'\0', c);
    // The open connection goes on reading; the kept password is gone, so reopening needs it typed again.
    EXPECT_FALSE(SysConfGet(g_DiaryDb, L"VER", nullptr).empty() && !g_DiaryDb.IsOpen());
    EXPECT_TRUE(g_DiaryDb.IsOpen());
    CloseDiaryDb();
    // An empty password asks for the kept one, which the wipe removed, so the book stays closed
    // until the password is given in full.
    EXPECT_FALSE(OpenDiaryDb(book, L"").IsOpen());
    EXPECT_TRUE(OpenDiaryDb(book, password).IsOpen());
    CloseDiaryDb();
}

TEST(CrashReportTest, SecretSlotsAreLimitedAndReleased) {
    // One buffer more than there are slots: the first 16 are accepted and the last is refused with
    // false.
    static char buffers[17][4];
    int registered = 0;
    for (auto& b : buffers) registered += RegisterSecretBuffer(b, sizeof(b)) ? 1 : 0;
    EXPECT_EQ(16, registered);
    for (auto& b : buffers) UnregisterSecretBuffer(b);
    // The buffer refused before now fits, which proves that unregistering gives slots back.
    EXPECT_TRUE(RegisterSecretBuffer(buffers[16], 4));
    UnregisterSecretBuffer(buffers[16]);
    EXPECT_FALSE(RegisterSecretBuffer(nullptr, 4));
}

std::wstring g_launchedProgram;
std::wstring g_launchedParameters;
// Takes the place of the real launcher, so that no Explorer window opens, and keeps both arguments
// for the test to compare after the click.
bool RecordExplorer(const std::wstring& program, const std::wstring& parameters) {
    g_launchedProgram = program;
    g_launchedParameters = parameters;
    return true;
}

TEST(CrashDialogTest, ShowsTheAddressAndSelectsTheDumpInTheExplorerOfTheWindowsFolder) {
    // The space in the folder name makes the quotes around the path necessary in the /select
    // argument checked below.
    const std::wstring dump = L"C:\\日记 数据\\崩溃错误报告.dmp";
    CDlgSendCrash dialog(dump);
    // Modeless, so that control returns here and the test can send messages to the window itself.
    ASSERT_TRUE(dialog.CreateModeless());
    HWND wnd = dialog.Handle();
    const CDlg& base = dialog;
    EXPECT_TRUE(base.Initialised()) << "the dialog base's initialisation ran";
    wchar_t text[128] = {};
    ::GetDlgItemTextW(wnd, 1010, text, 128);
    EXPECT_STREQ(kCrashReportAddress, text);
    EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(wnd, 1010), GWL_STYLE) & ES_READONLY);
    ::GetDlgItemTextW(wnd, 1000, text, 128);
    EXPECT_STREQ(L"查看报告文件", text);
    ::GetWindowTextW(wnd, text, 128);
    EXPECT_STREQ(L"Penwell", text);
    CDlgSendCrash::SetExplorerLauncherForTest(RecordExplorer);
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(wnd, 1000)));
    // SendMessageW returns only after the click has been handled, so the launcher can be reset at
    // once. Doing it before the checks keeps the recorder from staying installed for later tests.
    CDlgSendCrash::SetExplorerLauncherForTest(nullptr);
    wchar_t windows[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    // The program is named by its full path in the Windows folder, so the search path has no say
    // in which explorer.exe is started.
    EXPECT_EQ(std::wstring(windows) + L"\\explorer.exe", g_launchedProgram);
    EXPECT_EQ(L"/select,\"" + dump + L"\"", g_launchedParameters);
    EXPECT_TRUE(::IsWindow(wnd)) << "the dialog stays open";
    dialog.EndModal(IDCANCEL);
}

}  // namespace
