// The data-folder dialog run modally, driven from a timer of the UI thread through the folder chooser's
// seam, and the checks that the start-up and the settings page share.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CDlgDBFile.h"
#include "ConfFile.h"
#include "DataFolderChoice.h"
#include "BookTestSupport.h"
#include "SelectFolderDlg.h"
#include "ShellFolders.h"

namespace {

// Drives the real data-folder dialog with a scripted chooser in place of the system's folder
// picker. The chooser is a plain function pointer, so its answer and the record of its last call
// live in globals that the tests and the dialog's command handling share. A test fills a Script,
// and Run sends its commands from inside the dialog's own modal loop, then returns the modal
// result for the test to compare. The last two tests need no modal loop: one inspects a modeless
// dialog, the other calls the folder check directly.
std::wstring g_next;  // what the chooser answers next
int g_chooserCalls = 0;
std::wstring g_chooserTitle;
HWND g_chooserOwner = nullptr;

std::wstring Chooser(const std::wstring& title, HWND owner) {
    ++g_chooserCalls;
    g_chooserTitle = title;
    g_chooserOwner = owner;
    return g_next;
}

// Steps run on the modal dialog once it shows: each sets the chooser's answer and sends a command; then
// `atEnd` looks at the dialog, which is cancelled unless a step ended it.
struct Script {
    // Pairs of a button's control id and the chooser's answer for that step. An empty answer
    // stands for a cancelled chooser, and buttons that open no chooser leave it unused.
    std::vector<std::pair<int, std::wstring>> steps;
    std::function<void(HWND)> atEnd;
    // Filled in by Run, so a test can compare owner windows after the dialog has ended.
    HWND dialog = nullptr;
};

class DataFolderDialogTest : public testing::Test {
protected:
    void SetUp() override {
        CSelectFolderDlg::SetChooserForTest(&Chooser);
        // The counter is a global and would otherwise carry over from the test before. g_next is
        // not reset here, so a test that presses the choose button sets it first.
        g_chooserCalls = 0;
    }
    void TearDown() override { CSelectFolderDlg::SetChooserForTest(nullptr); }
    INT_PTR Run(CDlgDBFile& dialog, Script& script) {
        ModalAnswerer answerer([&](HWND wnd, classlib::Window* object) {
            // Other windows are turned down, so the script runs on the dialog under test and not
            // on a message box it may show.
            if (object != &dialog) return false;
            script.dialog = wnd;
            for (const auto& step : script.steps) {
                // Must be set before the command goes out: SendMessageW returns only after the
                // dialog has handled the click, chooser call included.
                g_next = step.second;
                ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(step.first, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(wnd, step.first)));
                // A step such as an accepted OK ends the dialog. Sending further steps or a cancel
                // to it would then reach a closed window, so the script stops here.
                if (!::IsWindow(wnd) || !::IsWindowVisible(wnd)) return true;
            }
            // Looks at the dialog while it is still open; the cancel after it is only posted, so
            // it is handled after this callback has returned and the modal loop runs on.
            if (script.atEnd) script.atEnd(wnd);
            ::PostMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        return dialog.RunModal();
    }
    std::wstring EditText(HWND dialog) {
        wchar_t text[MAX_PATH] = {};
        ::GetDlgItemTextW(dialog, CDlgDBFile::kFolderEdit, text, MAX_PATH);
        return text;
    }
    ShellFolders folders_;
    MsgBoxLog boxes_;
};

TEST_F(DataFolderDialogTest, OkWithoutAFolderShowsItsMessageAndStays) {
    CDlgDBFile dialog(nullptr);
    bool alive = false;
    // Two presses of OK: the second can add a message only if the first left the dialog open,
    // hence the two entries expected below.
    Script script{{{IDOK, L""}, {IDOK, L""}}, [&](HWND wnd) { alive = ::IsWindow(wnd) != FALSE; }};
    EXPECT_EQ(IDCANCEL, Run(dialog, script));
    EXPECT_TRUE(alive);
    ASSERT_EQ(2u, boxes_.Entries().size());
    EXPECT_EQ(L"请设置数据文件夹或者选择备份数据的文件夹！", boxes_.Entries()[0].text);
    EXPECT_EQ(L"Penwell", boxes_.Entries()[0].caption);
    EXPECT_EQ(0x40u, boxes_.Entries()[0].flags);
    EXPECT_EQ(script.dialog, boxes_.Entries()[0].owner);
    EXPECT_EQ(L"", dialog.GetFolder());
}

TEST_F(DataFolderDialogTest, ChosenFolderEndsTheDialogWithItsBackslashAndTheSecondChoiceCounts) {
    const std::wstring first = folders_.root.File(L"first");
    const std::wstring second = folders_.root.File(L"第二 文件夹");
    CDlgDBFile dialog(nullptr);
    std::wstring shown;
    // Choose twice, cancel a third chooser (nothing changes), then OK.
    Script script{{{CDlgDBFile::kChooseButton, first},
                   {CDlgDBFile::kChooseButton, second},
                   {CDlgDBFile::kChooseButton, L""},
                   {IDOK, L""}},
                  nullptr};
    EXPECT_EQ(IDOK, Run(dialog, script));
    EXPECT_TRUE(boxes_.Entries().empty());
    // The second choice replaced the first, and the empty third answer did not clear it. The
    // chooser's path came without a trailing backslash, so the dialog added it.
    EXPECT_EQ(second + L"\\", dialog.GetFolder());
    // Two choices and one cancelled call make three; OK opens no chooser.
    EXPECT_EQ(3, g_chooserCalls);
    EXPECT_EQ(L"设置数据文件夹...", g_chooserTitle);
    EXPECT_EQ(script.dialog, g_chooserOwner);
}

TEST_F(DataFolderDialogTest, TemplateHasItsCaptionTextsAndAReadOnlyEdit) {
    CDlgDBFile dialog(nullptr);
    // Modeless, so the test keeps control and can read the controls line by line without a modal
    // loop.
    ASSERT_TRUE(dialog.CreateModeless());
    HWND wnd = dialog.Handle();
    wchar_t text[256] = {};
    ::GetWindowTextW(wnd, text, 256);
    EXPECT_STREQ(L"设置数据文件的存放位置...", text);
    ::GetDlgItemTextW(wnd, CDlgDBFile::kChooseButton, text, 256);
    EXPECT_STREQ(L"设置数据文件夹...", text);
    EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(wnd, CDlgDBFile::kFolderEdit), GWL_STYLE) & ES_READONLY);
    // Typing changes nothing: the folder comes only from the chooser.
    ::SendMessageW(::GetDlgItem(wnd, CDlgDBFile::kFolderEdit), WM_CHAR, L'x', 0);
    EXPECT_EQ(L"", EditText(wnd));
    // This path already ends in a backslash, unlike the folders of the test above, and must not
    // get a second one.
    g_next = L"C:\\";
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(CDlgDBFile::kChooseButton, BN_CLICKED), 0);
    EXPECT_EQ(L"C:\\", EditText(wnd)) << "a drive root keeps its single backslash";
    EXPECT_EQ(L"C:\\", dialog.GetFolder());
    dialog.EndModal(IDCANCEL);
}

TEST_F(DataFolderDialogTest, RefusalsOfTheSharedCheck) {
    const std::wstring temp = folders_.program.File(L"KvDataSTemp");
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
    // An empty refusal means the folder is accepted. The last case expects the write refusal
    // rather than the missing one, so it relies on a Z: drive whose proc folder exists but takes
    // no files.
    struct Case {
        std::wstring folder;
        const wchar_t* refusal;
    } cases[] = {
        {folders_.data, L""},
        {folders_.root.Path(), L""},
        {temp + L"\\", L"不能使用软件目录或临时文件夹存储数据，请重新选择！"},
        {folders_.program.Path() + L"\\", L"不能使用软件目录或临时文件夹存储数据，请重新选择！"},
        {folders_.root.File(L"missing"), L"所选文件夹不存在，请重新选择！"},
        {L"", L"所选文件夹不存在，请重新选择！"},
        {L"Z:\\proc\\", L"所选文件夹不能写入数据，请重新选择！"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.refusal, DataFolderRefusal(c.folder)) << c.folder;
    EXPECT_TRUE(CanWriteProbeFile(folders_.data));
    // The probe leaves nothing behind.
    WIN32_FIND_DATAW found;
    // The pattern is joined straight to the folder, so it looks inside only when that path ends in
    // a backslash. INVALID_HANDLE_VALUE means that no file matched.
    HANDLE h = ::FindFirstFileW((folders_.data + L"*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE) ::FindClose(h);
}

}  // namespace
