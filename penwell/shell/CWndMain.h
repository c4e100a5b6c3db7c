// The program's hidden main window "WndPenwell": the tray icon and its menus, the application
// commands, the daily update check and the result of every check.
#pragma once
#include <windows.h>

#include <memory>
#include <shellapi.h>

#include <string>

#include "Raii.h"
#include "TrayMenus.h"
#include "UpdateCheck.h"
#include "Window.h"

// The tray icon's mouse events: lParam is the mouse message.
#define WM_PENWELL_TRAYNOTIFY (WM_USER + 9982)

class CDlgDiary;

class CWndMain : public classlib::Window {
public:
    static constexpr UINT_PTR kTrayTimer = 2342;
    static constexpr UINT kIconId = 128;

    CWndMain();
    ~CWndMain() override;

    // The window of class "WndPenwell" (registered by start-up), title "Orvane": a one-pixel tool
    // window off screen, hidden by the first timer tick.
    bool CreateWindowed(HINSTANCE module);
    // The diary page window over the open book, a member of this window: made after login (its
    // resources from `module`), destroyed with this window. Its box being edited is saved by a stop
    // hook at quit and at the session's end. False when it cannot be made.
    bool CreatePageWindow(HINSTANCE module);
    CDlgDiary* PageWindow() const { return diary_.get(); }

    // Adds the tray icon (again); false when the shell refused it.
    bool AddTrayIcon();
    const NOTIFYICONDATAW& TrayRecord() const { return tray_; }
    bool CheckRunning() const { return check_.thread != nullptr; }
    bool AutomaticCheck() const { return automaticCheck_; }
    UINT TaskbarCreatedMessage() const { return taskbarCreated_; }

    // For tests: the tray calls (null restores the shell's).
    using TrayCall = BOOL (*)(DWORD message, NOTIFYICONDATAW* record);
    static void SetTrayCallForTest(TrayCall call);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(const CREATESTRUCTW* cs) override;
    void OnDestroy() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    bool OnTimer(UINT_PTR id) override;
    // Closing ends the program through the quit message; the window goes only at stop, after the hooks.
    bool OnClose() override;

private:
    void OnTrayNotify(UINT mouseMessage);
    void OnUpdateResult(WPARAM code, UpdateInfo* info);
    void StartCheck();
    void EndCheck(bool wait);
    void ResetLayout();
    void OpenManager();
    void DestroyPageWindow();

    NOTIFYICONDATAW tray_ = {};
    raii::Icon icon_;
    UpdateCheckRun check_;
    bool automaticCheck_ = true;
    UINT taskbarCreated_ = 0;
    std::unique_ptr<CDlgDiary> diary_;
    int diaryStopHook_ = 0;
};
