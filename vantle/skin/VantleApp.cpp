// Start and exit steps of the library.
#include "VantleApp.h"

#include "Module.h"
#include "ScrollReplacements.h"
#include "TSub.h"
#include "TextEngine.h"

BOOL CVantleApp::InitInstance() {
    classlib::App::InitInstance();
    // The library's own windows (shadows, grips, tips) are skinned when they are created.
    AddAutoSkinModule(classlib::LibraryModule());
    InstallScrollReplacements();
    return TRUE;
}

int CVantleApp::ExitInstance() {
    RemoveScrollReplacements();
    ExitSubclassing();
    ReleaseTextSurface();
    return classlib::App::ExitInstance();
}
