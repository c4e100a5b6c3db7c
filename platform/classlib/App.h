// The class library's application object: start step, the message loop and the exit step of a program or library.
#pragma once
#include <windows.h>

namespace classlib {

class Window;

class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The one application object of this module, or null.
    static App* Current();

    HINSTANCE Instance() const { return instance_; }
    Window* MainWindow() const { return mainWindow_; }
    void SetMainWindow(Window* w) { mainWindow_ = w; }

    // Start step: true to run the message loop. Exit step: the module's exit code.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return exitCode_; }

    // The message loop: runs until the quit message and returns its code.
    virtual int Run();

    // A program's whole life: InitInstance, Run when it said TRUE, ExitInstance; returns the exit code.
    int RunProgram(HINSTANCE instance);
    // A library's start and exit steps, from its entry point.
    BOOL StartLibrary(HINSTANCE instance);
    int StopLibrary();

protected:
    // Offered every message of the loop before it is translated and dispatched; true consumes it.
    virtual bool FilterMessage(MSG& msg) { return false; }

private:
    HINSTANCE instance_ = nullptr;
    Window* mainWindow_ = nullptr;
    int exitCode_ = 0;
};

}  // namespace classlib
