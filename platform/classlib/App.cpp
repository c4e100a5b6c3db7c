// Application object and message loop.
#include "App.h"

#include "Window.h"

namespace classlib {

namespace {
// Registers the first application object constructed and drives its life: RunProgram goes from
// InitInstance through the message loop to ExitInstance, while StartLibrary and StopLibrary run
// the outer steps without a loop.
App* g_app = nullptr;
}

App::App() {
    if (!g_app) g_app = this;
    instance_ = ::GetModuleHandleW(nullptr);
}

App::~App() {
    if (g_app == this) g_app = nullptr;
}

App* App::Current() { return g_app; }

int App::Run() {
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            exitCode_ = static_cast<int>(msg.wParam);
            return exitCode_;
        }
        // GetMessageW returns -1 on failure, which a plain truth test would take for a message.
        if (got == -1) return exitCode_;
        if (FilterMessage(msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

int App::RunProgram(HINSTANCE instance) {
    if (instance) instance_ = instance;
    // ExitInstance runs even when InitInstance refused.
    if (InitInstance()) Run();
    return ExitInstance();
}

BOOL App::StartLibrary(HINSTANCE instance) {
    if (instance) instance_ = instance;
    return InitInstance();
}

int App::StopLibrary() { return ExitInstance(); }

}  // namespace classlib
