// Start and exit steps of the library.
#include "VantleApp.h"

#include "ScrollReplacements.h"

BOOL CVantleApp::InitInstance() {
    classlib::App::InitInstance();
    InstallScrollReplacements();
    return TRUE;
}

int CVantleApp::ExitInstance() {
    RemoveScrollReplacements();
    return classlib::App::ExitInstance();
}
