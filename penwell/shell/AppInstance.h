// The single-instance mutex of the program and the one routine that restarts the program.
#pragma once
#include <windows.h>

#include <string>

// The mutex handle, or INVALID_HANDLE_VALUE once it has been released.
extern HANDLE g_hAppMutex;

// "7c41e2d9-3a6b-4f05-9e8d-52b1a0c4f7e3": created unowned, without a namespace prefix.
extern const wchar_t kAppMutexName[];

enum class AppMutexResult {
    Owned,           // this process holds the only instance's mutex
    AlreadyRunning,  // another instance holds it (also when the system refused access to it)
    Failed,          // the mutex could not be made for another reason; start-up goes on without it
};

// Creates the mutex into g_hAppMutex. On AlreadyRunning the handle is already closed again.
AppMutexResult CreateAppMutex();
// Releases and closes the mutex once; later calls do nothing.
void ReleaseAppMutex();

// For tests: another mutex name (empty restores the program's own).
void SetAppMutexNameForTest(const std::wstring& name);

// Starts the program file anew ("open" verb, no parameters, shown normally); false when it did not start.
using ProgramLauncher = bool (*)(const std::wstring& programPath);
// For tests: another launcher (null restores the shell's).
void SetProgramLauncherForTest(ProgramLauncher launcher);

// The restart of the book switch, the data-folder change and the deletion of the open book: releases
// the mutex, empties the temporary files (the new instance must not lose its own), posts the quit
// message and starts the program again. A failed start shows a message; the program still ends.
// True when the new instance was started.
bool RestartProgram();
// True once RestartProgram ran in this process: the exit step then leaves the temporary folder alone.
bool RestartRequested();
