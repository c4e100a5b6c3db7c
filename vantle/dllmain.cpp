// Vantle.dll: entry point of the skinning and rich-text library.
#include <windows.h>

#include "RichEdit.h"
#include "VantleApi.h"
#include "VantleApp.h"

namespace {
CVantleApp theApp;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(instance);
        BindRichEditSkin();  // windows of the class "TRichEdit" become editors
        return theApp.StartLibrary(instance);
    }
    if (reason == DLL_PROCESS_DETACH) theApp.StopLibrary();
    return TRUE;
}

// Version of the library's export table, for the program's start-up check.
int TVantleVersion() { return 1; }
