// A program folder and a data folder of the test's own, with copies of the shipped files.
#pragma once
#include <windows.h>

#include <string>

#include "ShippedFiles.h"
#include "ConfFile.h"
#include "TempDir.h"

struct ShellFolders {
    // With shipped set, the program folder holds copies of the three shipped databases; the data
    // folder (a Chinese name with a blank) is created but not yet named in "conf.xml".
    explicit ShellFolders(bool shipped = true) {
        SetProgramFolderForTest(program.Path());
        data = root.File(L"日记 数据") + L"\\";
        ::CreateDirectoryW(data.c_str(), nullptr);
        if (shipped)
            for (const wchar_t* name : {L"UserData.db", L"SysData.db", L"DiaryData.db"}) CopyShipped(program, name);
    }
    ~ShellFolders() { SetProgramFolderForTest(L""); }
    ShellFolders(const ShellFolders&) = delete;
    ShellFolders& operator=(const ShellFolders&) = delete;

    std::wstring ProgramFile(const std::wstring& name) const { return program.File(name); }
    std::wstring DataFile(const std::wstring& name) const { return data + name; }

    TempDir program;
    TempDir root;
    std::wstring data;
};
