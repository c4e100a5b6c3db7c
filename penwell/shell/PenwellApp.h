// The application object: the program's whole life from start-up through the message loop to stop.
#pragma once
#include <windows.h>

#include <memory>

#include "App.h"
#include "Window.h"

class CCrashHelper;
class CDlgLogin;
class CWndMain;

class CPenwellApp : public classlib::App {
public:
    CPenwellApp();
    ~CPenwellApp() override;

    // Runs the whole program; returns the quit message's code, or 0 when start-up stopped early.
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The program's own loop: accelerators first, the system close command on the main window
    // becomes the quit message, no idle work. Returns the quit message's code.
    int RunMessageLoop(HWND mainWindow, HACCEL accelerators);

    // The start-up steps after the user database, for tests of the step order: true when the
    // login succeeded and the book is ready for the main window.
    bool LoginAndUpgrade();
    // The main window (the tray window), made the application's main window; false when it cannot be made.
    bool CreateMainWindow();
    HWND MainWindowHandle() const;
    // The diary page window over the open book, held with the main window; its box being edited is
    // saved by a stop hook. False when the window cannot be made.
    bool CreatePageWindow();
    // After the loop: the stop hooks run first (unsaved text is saved), then the windows go.
    void StopProgram();

private:
    // False (after its message) when a folder for the data cannot be had; stores a chosen one.
    bool EnsureDataFolder();
    bool OpenUserDatabase();

    std::unique_ptr<CCrashHelper> crash_;
    std::unique_ptr<CDlgLogin> login_;
    std::unique_ptr<CWndMain> main_;
    bool socketsStarted_ = false;
    bool oleStarted_ = false;
};
