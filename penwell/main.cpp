// Penwell.exe: the program's entry point; the application object runs the whole program.
#include <windows.h>

#include "CDlgMsgBox.h"
#include "PenwellApp.h"
#include "VantleApi.h"

namespace {
CPenwellApp theApp;
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    if (TVantleVersion() < 1) return 1;
    InstallMsgBox();  // the program's own message box answers ShowMsgBox from here on
    return theApp.RunProgram(inst);
}
