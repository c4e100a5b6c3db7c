// The data-folder dialog run modally, driven from a timer of the UI thread through the folder chooser's
// seam, and the checks that the start-up and the settings page share.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "CDlgDBFile.h"
#include "ConfFile.h"
#include "DataFolderChoice.h"
#include "RecordedBoxes.h"
#include "SelectFolderDlg.h"
#include "ShellFolders.h"

namespace {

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

// The commands that a timer sends to the running dialog, one per tick; then it looks at the dialog.
struct Script {
    std::vector<std::pair<int, std::wstring>> steps;  // command and the chooser's answer before it
    std::function<void(HWND)> atEnd;
    size_t next = 0;
    HWND dialog = nullptr;
};
Script* g_script = nullptr;

BOOL CALLBACK FindDialog(HWND wnd, LPARAM) {
    if (dynamic_cast<CDlgDBFile*>(classlib::Window::FromHandle(wnd))) g_script->dialog = wnd;
    return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    if (!g_script) return;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, 0);
    HWND dialog = g_script->dialog;
    if (!dialog || !::IsWindow(dialog)) return;
    if (g_script->next < g_script->steps.size()) {
        const auto& step = g_script->steps[g_script->next++];
        g_next = step.second;
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(step.first, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, step.first)));
        return;
    }
    if (g_script->atEnd) g_script->atEnd(dialog);
    g_script->atEnd = nullptr;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

class DataFolderDialogTest : public testing::Test {
protected:
    void SetUp() override {
        CSelectFolderDlg::SetChooserForTest(&Chooser);
        g_chooserCalls = 0;
    }
    void TearDown() override {
        CSelectFolderDlg::SetChooserForTest(nullptr);
        g_script = nullptr;
    }
    INT_PTR Run(CDlgDBFile& dialog, Script& script) {
        g_script = &script;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &Tick);
        const INT_PTR result = dialog.RunModal();
        ::KillTimer(nullptr, timer);
        g_script = nullptr;
        return result;
    }
    std::wstring EditText(HWND dialog) {
        wchar_t text[MAX_PATH] = {};
        ::GetDlgItemTextW(dialog, CDlgDBFile::kFolderEdit, text, MAX_PATH);
        return text;
    }
    ShellFolders folders_;
    RecordedBoxes boxes_;
};

TEST_F(DataFolderDialogTest, OkWithoutAFolderShowsItsMessageAndStays) {
    CDlgDBFile dialog(nullptr);
    bool alive = false;
    Script script{{{IDOK, L""}, {IDOK, L""}}, [&](HWND wnd) { alive = ::IsWindow(wnd) != FALSE; }};
    EXPECT_EQ(IDCANCEL, Run(dialog, script));
    EXPECT_TRUE(alive);
    ASSERT_EQ(2u, boxes_.Seen().size());
    EXPECT_EQ(L"请设置数据文件夹或者选择备份数据的文件夹！", boxes_.Seen()[0].text);
    EXPECT_EQ(L"Penwell", boxes_.Seen()[0].caption);
    EXPECT_EQ(0x40u, boxes_.Seen()[0].flags);
    EXPECT_EQ(script.dialog, boxes_.Seen()[0].owner);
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
    EXPECT_TRUE(boxes_.Seen().empty());
    EXPECT_EQ(second + L"\\", dialog.GetFolder());
    EXPECT_EQ(3, g_chooserCalls);
    EXPECT_EQ(L"设置数据文件夹...", g_chooserTitle);
    EXPECT_EQ(script.dialog, g_chooserOwner);
}

TEST_F(DataFolderDialogTest, TemplateHasItsCaptionTextsAndAReadOnlyEdit) {
    CDlgDBFile dialog(nullptr);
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
    g_next = L"C:\\";
    ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(CDlgDBFile::kChooseButton, BN_CLICKED), 0);
    EXPECT_EQ(L"C:\\", EditText(wnd)) << "a drive root keeps its single backslash";
    EXPECT_EQ(L"C:\\", dialog.GetFolder());
    dialog.EndModal(IDCANCEL);
}

TEST_F(DataFolderDialogTest, RefusalsOfTheSharedCheck) {
    const std::wstring temp = folders_.program.File(L"KvDataSTemp");
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));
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
    HANDLE h = ::FindFirstFileW((folders_.data + L"*.tmp").c_str(), &found);
    EXPECT_EQ(INVALID_HANDLE_VALUE, h);
    if (h != INVALID_HANDLE_VALUE) ::FindClose(h);
}

}  // namespace
