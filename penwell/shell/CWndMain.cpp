#include "CWndMain.h"

#include <atomic>
#include <memory>

#include "AppFiles.h"
#include "CDlgBase.h"
#include "CDlgDiary.h"
#include "PageMenuShell.h"
#include "CDlgUpdate.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "DbNames.h"
#include "InstallerCheck.h"
#include "ProgramFolders.h"
#include "ThemeSettings.h"
#include "MsgBox.h"
#include "StopHooks.h"
#include "TextUtils.h"
#include "VantleApi.h"
#include "WebAddresses.h"

namespace {

// The class library's private "activate top level" notification.
constexpr UINT kActivateTopLevel = 0x036E;
const wchar_t kCaption[] = L"Penwell";

std::atomic<CWndMain::TrayCall> g_trayCall{nullptr};

BOOL CallTray(DWORD message, NOTIFYICONDATAW* record) {
    CWndMain::TrayCall call = g_trayCall.load();
    return call ? call(message, record) : ::Shell_NotifyIconW(message, record);
}

// An elevated program gets these from the shell only when its message filter lets them through.
void AllowFromShell(HWND wnd, UINT message) {
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    static const auto filter = reinterpret_cast<Filter>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
    if (filter && message) filter(wnd, message, 1 /* MSGFLT_ALLOW */, nullptr);
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

}  // namespace

CWndMain::CWndMain() {
    tray_.cbSize = sizeof(NOTIFYICONDATAW);
    tray_.uID = 0;
    tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray_.uCallbackMessage = WM_PENWELL_TRAYNOTIFY;
    wcscpy_s(tray_.szTip, L"Penwell...");
}

CWndMain::~CWndMain() {
    if (Handle()) Destroy();
}

void CWndMain::SetTrayCallForTest(TrayCall call) { g_trayCall = call; }

bool CWndMain::CreateWindowed(HINSTANCE module) {
    return Create(WS_EX_TOOLWINDOW, L"WndPenwell", L"Orvane", 0x10CF0000, -1, -1, 1, 1, nullptr, nullptr, module);
}

bool CWndMain::AddTrayIcon() {
    tray_.hWnd = Handle();
    tray_.hIcon = icon_.get();
    return CallTray(NIM_ADD, &tray_) != FALSE;
}

int CWndMain::OnCreate(const CREATESTRUCTW* cs) {
    icon_.reset(static_cast<HICON>(::LoadImageW(cs->hInstance ? cs->hInstance : ::GetModuleHandleW(nullptr),
                                                MAKEINTRESOURCEW(kIconId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), 0)));
    AllowFromShell(Handle(), WM_PENWELL_TRAYNOTIFY);
    AddTrayIcon();
    // The daily check: a day other than the stored one (or no valid stored day) starts it.
    SYSTEMTIME stored = {}, today = {};
    ::GetLocalTime(&today);
    if (!ConfGetUpdateDate(&stored) || !SameDay(stored, today)) {
        ConfSetUpdateDate();
        StartCheck();
    }
    taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
    AllowFromShell(Handle(), taskbarCreated_);
    ::SetTimer(Handle(), kTrayTimer, 3000, nullptr);
    return 0;
}

bool CWndMain::CreatePageWindow(HINSTANCE module) {
    PageStores stores;
    stores.book = &OpenDiaryDb(L"", L"");
    stores.user = &GetUserDataDb();
    stores.tempFolder = GetProgramFolder() + kTempFolderName;
    stores.templateIdt = GetDefaultTmpIdt();
    stores.resources = module;
    InstallPageMenuActions();
    diary_.reset(new CDlgDiary(stores));
    if (!diary_->CreateAndShow()) {
        diary_.reset();
        return false;
    }
    // Quit and the session's end save the box being edited while its windows still exist.
    diaryStopHook_ = AddStopHook([this] {
        if (diary_) diary_->EndActiveEdit();
    });
    return true;
}

void CWndMain::DestroyPageWindow() {
    if (diaryStopHook_) RemoveStopHook(diaryStopHook_);
    diaryStopHook_ = 0;
    diary_.reset();
}

void CWndMain::OnDestroy() {
    ::KillTimer(Handle(), kTrayTimer);
    EndCheck(true);
    CallTray(NIM_DELETE, &tray_);
    tray_.hIcon = nullptr;
    icon_.reset();
    DestroyPageWindow();
}

bool CWndMain::OnClose() {
    ::PostQuitMessage(0);
    return true;
}

void CWndMain::StartCheck() {
    if (check_.thread) return;
    StartUpdateCheck(Handle(), check_);
}

void CWndMain::EndCheck(bool wait) {
    if (!check_.thread) return;
    if (wait) {
        // Leaving: the worker is asked to stop and given a moment; one that hangs on the network is left
        // to end with the process, and its late result finds no window.
        check_.cancel->store(true);
        ::WaitForSingleObject(check_.thread, 1500);
        MSG msg;
        while (::PeekMessageW(&msg, Handle(), WM_PENWELL_UPDATERESULT, WM_PENWELL_UPDATERESULT, PM_REMOVE))
            delete reinterpret_cast<UpdateInfo*>(msg.lParam);
    }
    ::CloseHandle(check_.thread);
    check_.thread = nullptr;
    check_.cancel.reset();
}

LRESULT CWndMain::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ENDSESSION:
            // The session ends without a quit message: unsaved text is saved now, while every window exists.
            if (wParam) RunStopHooks();
            break;
        case WM_PENWELL_TRAYNOTIFY:
            OnTrayNotify(static_cast<UINT>(lParam));
            return 0;
        case WM_PENWELL_UPDATERESULT:
            OnUpdateResult(wParam, reinterpret_cast<UpdateInfo*>(lParam));
            return 0;
        case kActivateTopLevel: {
            LRESULT r = classlib::Window::WindowProc(msg, wParam, lParam);
            if (!TIsLayered(Handle())) TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
            return r;
        }
        case WM_PAINT: {
            ::ValidateRect(Handle(), nullptr);
            return 0;
        }
        case WM_GETMINMAXINFO:
            // A captioned window is kept at least the system's tracking size, which would bring the window
            // on screen at the top-left corner: it keeps its one pixel off screen.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{1, 1};
            return 0;
        default:
            if (taskbarCreated_ && msg == taskbarCreated_) {
                AddTrayIcon();  // the shell restarted
                return 0;
            }
            break;
    }
    return classlib::Window::WindowProc(msg, wParam, lParam);
}

bool CWndMain::OnTimer(UINT_PTR id) {
    if (id != kTrayTimer) return false;
    RECT r = {};
    TGetTrayRect(&r, Handle());
    if (::IsRectEmpty(&r))
        AddTrayIcon();  // the notification area was not ready, or its place cannot be found
    else
        ::KillTimer(Handle(), kTrayTimer);
    ::ShowWindow(Handle(), SW_HIDE);
    return true;
}

void CWndMain::OnTrayNotify(UINT mouseMessage) {
    if (mouseMessage != WM_RBUTTONUP) return;
    auto* menu = new CDlgTrayMenu(Handle());  // deletes itself when its window is gone
    menu->SetOwner(::GetDesktopWindow());
    if (!menu->CreateModeless()) {
        delete menu;
        return;
    }
    HWND wnd = menu->Handle();
    ::ShowWindow(wnd, SW_SHOW);
    ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(wnd);
    ::SetActiveWindow(wnd);
}

bool CWndMain::OnCommand(UINT id, UINT, HWND) {
    switch (id) {
        case ID_APP_FEEDBACK:
            OpenWebAddress(FeedbackPageAddress(), Handle());
            return true;
        case ID_APP_MANAGE:
            OpenManager();
            return true;
        case ID_APP_HOMEPAGE:
            OpenWebAddress(HomePageAddress(), Handle());
            return true;
        case ID_APP_CHECKUPDATE:
            automaticCheck_ = false;
            StartCheck();
            return true;
        case ID_APP_RESETLAYOUT:
            ResetLayout();
            return true;
        default:
            return false;
    }
}

void CWndMain::OpenManager() { OpenManagerWindow(g_hDiaryWnd); }

void CWndMain::ResetLayout() {
    // The user database's window positions only; a book's own (the page window's) stay.
    if (ExecSql(GetUserDataDb(), {L"delete from T_WndPos", {}}, nullptr, true))
        ShowMsgBox(L"重置完成！", kCaption, nullptr, kMsgBoxIconInfo);
}

void CWndMain::OnUpdateResult(WPARAM code, UpdateInfo* record) {
    // The worker has posted its one result: its handle is ours to close.
    EndCheck(false);
    if (!record) {
        if (automaticCheck_) return;
        if (code == kUpdateFeedFailed)
            ShowMsgBox(L"无法连接的服务器！", kCaption, ::GetDesktopWindow(), kMsgBoxIconInfo);
        else if (code == kUpdateUpToDate)
            ShowMsgBox(L"当前已是最新版本！", kCaption, ::GetDesktopWindow(), kMsgBoxIconInfo);
        return;
    }
    const UpdateInfo info = *record;
    delete record;
    CSqlite& db = GetUserDataDb();
    const std::wstring skipped = db.IsOpen() ? SysConfGet(db, db::key::kSkipVer, nullptr) : std::wstring();
    if (automaticCheck_ && !skipped.empty() && _wtoi(skipped.c_str()) == info.version) return;
    const int answer = ShowMsgBox(info.notesFile, kCaption, ::GetDesktopWindow(),
                                  kMsgBoxYesNoSkip | kMsgBoxIconQuestion, true);
    if (answer == kMsgBoxResultYes) {
        CDlgUpdate download(::GetDesktopWindow());
        download.AddItem(info.installerAddress, info.installerFile, L"安装程序");
        if (download.RunModal() == IDOK) StartVerifiedInstaller(info.installerFile, Handle());
    } else if (answer == kMsgBoxResultSkip) {
        if (db.IsOpen()) SysConfSet(db, db::key::kSkipVer, IntToText(info.version), Handle());
    }
}
