// Paths of the files that the build puts into the program folder, and private copies of them.
#pragma once
#include "ProgramDir.h"
#include <windows.h>

#include <string>

#include "TempDir.h"

// A copy of a shipped file in the test's own folder, so that tests never change the build's files.
inline std::wstring CopyShipped(const TempDir& dir, const std::wstring& name, const std::wstring& as = L"") {
    std::wstring to = dir.File(as.empty() ? name : as);
    if (!::CopyFileW(ProgramDirFile(name).c_str(), to.c_str(), FALSE)) return std::wstring();
    return to;
}
