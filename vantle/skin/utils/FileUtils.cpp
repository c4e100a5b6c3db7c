// Folder deletion and file version reading for the library and the program.
#include <windows.h>

#include <string>
#include <vector>

#include "Raii.h"
#include "FileVersion.h"
#include "VantleApi.h"

void TDeleteDir(const wchar_t* folder, BOOL removeSelf) {
    if (!folder || !*folder) return;
    std::wstring base(folder);
    WIN32_FIND_DATAW fd;
    raii::Find find(::FindFirstFileW((base + L"/*.*").c_str(), &fd));
    if (find) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = base + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A linked folder is removed as a link; what it points at is never emptied.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    ::RemoveDirectoryW(path.c_str());
                else
                    TDeleteDir(path.c_str(), TRUE);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find.get(), &fd));
    }
    find.reset();
    if (removeSelf) ::RemoveDirectoryW(folder);
}

BOOL TGetFileVersion(const wchar_t* path, int* major, int* minor, int* build, int* revision) {
    return ReadFileVersion(path, major, minor, build, revision) ? TRUE : FALSE;
}
