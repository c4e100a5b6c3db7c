// Files of the program folder: the folder of the running test program, where the build puts
// the program's files and the tests' fixtures ("testdata").
#pragma once
#include <windows.h>

#include <string>

// The folder of the test program with its trailing backslash.
inline std::wstring ProgramDir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

inline std::wstring ProgramDirFile(const std::wstring& name) { return ProgramDir() + name; }

// A path in the program folder where the build puts no file: for files that must fail to open.
inline std::wstring MissingFile(const std::wstring& name) { return ProgramDir() + L"missing\\" + name; }
