// Shows a file or folder selected in the explorer of the Windows folder, through one replaceable launcher.
#pragma once
#include <windows.h>

#include <string>

// The explorer of the Windows folder (never one found through the search path).
std::wstring ExplorerPath();
// "/select," and the path in quotes; a folder's trailing backslash is left off (a drive root keeps it).
std::wstring ExplorerSelectParameters(const std::wstring& path);

// Starts a program with parameters; for tests, so that no explorer starts (null: the shell's "open").
using ExplorerLauncher = bool (*)(const std::wstring& program, const std::wstring& parameters);
void SetExplorerLauncherForTest(ExplorerLauncher launcher);

// Runs the explorer with the path selected ("open", owner and show state as given); false when it did not start.
bool ShowInExplorer(const std::wstring& path, HWND owner, int show);
