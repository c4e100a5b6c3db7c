// Data folder checks of the start-up and the settings page.
#include "DataFolderChoice.h"

#include <windows.h>

#include "AppFiles.h"
#include "ConfFile.h"
#include "ProgramFolders.h"
#include "Raii.h"

// CREATE_NEW never overwrites an existing file. The inner block closes the handle before the
// deletion, which the share mode of 0 would otherwise block.
bool CanWriteProbeFile(const std::wstring& folder) {
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    const std::wstring path = base + MakeUniqueFileName(L"probe", L"", L"", L".tmp");
    bool written = false;
    {
        raii::File file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr));
        if (!file) return false;
        const char probe[] = "Penwell";
        DWORD done = 0;
        // sizeof counts the terminating null, so 8 bytes must arrive; a shorter write, as on a
        // full disk, counts as a failure.
        written = ::WriteFile(file.get(), probe, sizeof probe, &done, nullptr) && done == sizeof probe;
    }
    ::DeleteFileW(path.c_str());
    return written;
}

// The location is judged first, so the probe file is only ever created in a folder that passed
// those checks.
std::wstring DataFolderRefusal(const std::wstring& folder) {
    switch (CheckDataFolder(folder, GetProgramFolder())) {
        case DataFolderCheck::Missing:
            return L"所选文件夹不存在，请重新选择！";
        case DataFolderCheck::InsideTemp:
        case DataFolderCheck::ProgramFolder:
            return L"不能使用软件目录或临时文件夹存储数据，请重新选择！";
        case DataFolderCheck::Usable:
            break;
    }
    if (!CanWriteProbeFile(folder)) return L"所选文件夹不能写入数据，请重新选择！";
    return L"";
}
