// Start-up, message loop and stop.
#include "PenwellApp.h"

#include <winsock2.h>
#include <commctrl.h>
#include <ole2.h>

#include "AppFiles.h"
#include "ConfFile.h"
#include "AppInstance.h"
#include "CDlgColorSel.h"
#include "CDlgDBFile.h"
#include "CDlgDiary.h"
#include "CDlgLogin.h"
#include "CurrentBook.h"
#include "Connections.h"
#include "DataFolderChoice.h"
#include "CrashHelper.h"
#include "CWndMain.h"
#include "DiarySchema.h"
#include "FileIo.h"
#include "Log.h"
#include "MsgBox.h"
#include "PagesUserDb.h"
#include "ProgramFolders.h"
#include "StopHooks.h"
#include "ThemeSettings.h"
#include "VantleApi.h"

namespace {

const wchar_t kCaption[] = L"Penwell";
const wchar_t kMainClass[] = L"WndPenwell";
const UINT kAcceleratorTable = 109;

// The class library's plain message box with a string resource.
void ShowStringBox(HINSTANCE module, UINT id) {
    wchar_t text[256] = {};
    ::LoadStringW(module, id, text, 256);
    ::MessageBoxW(nullptr, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
}

std::wstring WithBackslash(std::wstring folder) {
    // Either kind of slash counts as an ending, and an empty folder stays empty rather than
    // becoming the root "\".
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

}  // namespace

CPenwellApp::CPenwellApp() = default;
CPenwellApp::~CPenwellApp() = default;

int CPenwellApp::RunMessageLoop(HWND mainWindow, HACCEL accelerators) {
    MSG msg;
    for (;;) {
        // GetMessageW has three outcomes: 0 for the quit message, -1 for an error, and anything
        // else for a message to handle.
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        // After an error msg holds nothing valid to dispatch, so the loop ends with code 0.
        if (got == -1) return 0;
        // A translated accelerator has already been sent to the main window as a command;
        // dispatching the key as well would handle it twice.
        if (accelerators && mainWindow && ::TranslateAcceleratorW(mainWindow, accelerators, &msg)) continue;
        // The system uses the low four bits of wParam itself, so they are masked off before the
        // comparison: 0xF063 still counts as SC_CLOSE (0xF060). The message is dispatched as well,
        // since the quit message is only returned once the other posted messages are handled.
        if (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE && msg.hwnd == mainWindow)
            ::PostQuitMessage(0);
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool CPenwellApp::EnsureDataFolder() {
    const std::wstring program = GetProgramFolder();
    // Any result but Usable leads to the dialog: a folder that has vanished, the program folder
    // itself, or one inside the temporary folder.
    if (CheckDataFolder(ConfGetDBDir(), program) == DataFolderCheck::Usable) return true;
    // The data-folder dialog until a folder can hold the data; closing it ends the start-up.
    for (;;) {
        // Each turn builds a new dialog, so a refused folder leads to its message and then to a
        // fresh choice.
        CDlgDBFile dialog(nullptr);
        if (dialog.RunModal() != IDOK) return false;
        const std::wstring folder = WithBackslash(dialog.GetFolder());
        const std::wstring refusal = DataFolderRefusal(folder);
        if (refusal.empty()) {
            // A failed save ends the start-up instead of asking again, as its message blames
            // conf.xml and not the chosen folder.
            if (ConfSetDBDir(folder)) return true;
            ShowMsgBox(L"保存数据文件夹设置失败，请检查软件目录中的conf.xml文件是否可写！", kCaption, nullptr,
                       kMsgBoxIconInfo);
            return false;
        }
        ShowMsgBox(refusal, kCaption, nullptr, kMsgBoxIconInfo);
    }
}

bool CPenwellApp::OpenUserDatabase() {
    if (GetUserDataDb().IsOpen()) {
        CDlgColorSel::SetHistoryDb(&GetUserDataDb());  // the colour picker keeps its history there
        SetPagesUserDb(&GetUserDataDb());              // the page windows' settings and paragraph icons
        return true;
    }
    // The message depends on whether the program folder holds its own UserData.db: if so, the copy
    // in the data folder is suspected, otherwise the installation.
    const bool hasTemplate = FileExists(GetProgramFolder() + L"UserData.db");
    ShowMsgBox(hasTemplate ? L"创建用户数据文件错误，请检查存储文件夹中UserData.db文件是否正确！"
                           : L"系统用户配置文件缺失，请重新安装软件！",
               kCaption, ::GetDesktopWindow(), kMsgBoxIconInfo);
    return false;
}

bool CPenwellApp::LoginAndUpgrade() {
    // The dialog object is kept in a member after the login and goes only in StopProgram or with
    // the application object.
    login_.reset(new CDlgLogin(nullptr, Instance()));
    // IDOK alone is not enough; the dialog must also have set its login flag to 1. The schema
    // upgrade therefore runs only on a book that was logged in to, and before any window shows it.
    if (login_->RunModal() != IDOK || login_->LoginFlag() != 1) return false;
    UpgradeDiarySchema();
    return true;
}

bool CPenwellApp::CreateMainWindow() {
    TRegisterClass(kMainClass, Instance(), ::DefWindowProcW);
    main_.reset(new CWndMain);
    if (!main_->CreateWindowed(Instance())) {
        // Leaves main_ empty after a failure, so MainWindowHandle gives null and CreatePageWindow
        // gives false.
        main_.reset();
        return false;
    }
    SetMainWindow(main_.get());
    return true;
}

HWND CPenwellApp::MainWindowHandle() const { return main_ ? main_->Handle() : nullptr; }

bool CPenwellApp::CreatePageWindow() { return main_ && main_->CreatePageWindow(Instance()); }

void CPenwellApp::StopProgram() {
    // Before teardown: the box being edited saves its text while its windows still exist.
    RunStopHooks();
    // The registered pointer is cleared before its object is destroyed, so that nobody picks up a
    // dead window. The order after that is window first, object second. main_ may be empty here.
    SetMainWindow(nullptr);
    if (main_) main_->Destroy();
    main_.reset();
    login_.reset();
    crash_.reset();
}

BOOL CPenwellApp::InitInstance() {
    // The first value is the structure's own size, two DWORDs of 4 bytes.
    INITCOMMONCONTROLSEX icc = {8, 0xFF};
    ::InitCommonControlsEx(&icc);
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        ShowStringBox(Instance(), 103);
        return FALSE;
    }
    // Set only after the start succeeded: ExitInstance reads this flag and oleStarted_ to undo
    // just what was really started.
    socketsStarted_ = true;
    // FAILED lets S_FALSE through, which means that OLE was already initialised on this thread;
    // that too needs its matching OleUninitialize.
    if (FAILED(::OleInitialize(nullptr))) {
        ShowStringBox(Instance(), 100);
        return FALSE;
    }
    oleStarted_ = true;
    g_Log.Write(TLog::Msg, L"\r\n\r\n -------  运行软件！----------------------------------");
    TSubApp(Instance());
    if (CreateAppMutex() == AppMutexResult::AlreadyRunning) {
        ShowMsgBox(L"程序已经启动了！", kCaption, nullptr, kMsgBoxIconInfo);
        g_Log.Write(TLog::Error, L"重复启动软件！");
        return FALSE;
    }
    g_Log.Write(TLog::Msg, L"运行软件成功！");
    RemoveTempFiles(GetProgramFolder());
    TSetAppIcon(Instance(), 132);
    if (!EnsureDataFolder()) return FALSE;
    if (!OpenUserDatabase()) return FALSE;
    // The dump is written to the data folder, so the helper can be made only once EnsureDataFolder
    // has settled that folder.
    crash_.reset(new CCrashHelper(WithBackslash(ConfGetDBDir()) + kCrashDumpName));
    // Needs the open user database, and comes before the login so that the login dialog already
    // has the stored colours and font.
    LoadAppSettings();
    if (!LoginAndUpgrade()) return FALSE;
    if (!CreateMainWindow()) return FALSE;
    if (!CreatePageWindow()) {
        // The main window exists from here on, so this failure takes the full stop path, while the
        // earlier ones simply return.
        StopProgram();
        return FALSE;
    }
    HACCEL accelerators = ::LoadAcceleratorsW(Instance(), MAKEINTRESOURCEW(kAcceleratorTable));
    RunMessageLoop(main_->Handle(), accelerators);
    StopProgram();
    // The loop has already run inside this function, so a normal end returns FALSE just like an
    // early stop.
    return FALSE;
}

int CPenwellApp::ExitInstance() {
    ReleaseAppMutex();
    // After a restart the new instance may already use the temporary folder: it was emptied before it started.
    if (!RestartRequested()) RemoveTempFiles(GetProgramFolder());
    // Undone in the reverse order of InitInstance: OLE first, then the sockets.
    if (oleStarted_) ::OleUninitialize();
    if (socketsStarted_) ::WSACleanup();
    return classlib::App::ExitInstance();
}
