// The page menu's program actions: a book switch stores the book and restarts through the one restart routine.
#include "PageMenuShell.h"

#include <windows.h>

#include "AppInstance.h"
#include "ConfFile.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "PageMenuActions.h"

namespace {

void SwitchToBook(const std::wstring& name) {
    if (name.empty()) return;
    ConfSetCurDBFile(name);
    RestartProgram();
}

void ExitProgram() {
    ReleaseAppMutex();
    ::PostQuitMessage(0);
}

std::wstring DataFolder() { return ConfGetDBDir(); }

}  // namespace

void InstallPageMenuActions() {
    PageMenuActions actions;
    actions.currentBook = &GetCurrentBook;
    actions.dataFolder = &DataFolder;
    actions.switchToBook = &SwitchToBook;
    actions.exitProgram = &ExitProgram;
    actions.templateCatalogue = [] { return &GetSysDataDb(); };
    SetPageMenuActions(actions);
}
