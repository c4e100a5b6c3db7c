// Temporary files of the program folder and data folder checks.
#include "ProgramFolders.h"

#include "TextUtils.h"

#include <windows.h>

#include "VantleApi.h"

// The closing backslash is part of the name: RemoveTempFiles cuts exactly one character to get the
// bare folder path.
const wchar_t kTempFolderName[] = L"KvDataSTemp\\";
const wchar_t kTempFileName[] = L"tempfile";

namespace {

// The full path without trailing backslashes, for comparing folders.
std::wstring NormalFolder(const std::wstring& folder) {
    if (folder.empty()) return folder;
    wchar_t buffer[MAX_PATH * 2];
    // Resolves relative parts and ".." without needing the folder to exist. When the buffer is too
    // small the result is the size needed, so such a path is compared as it was given.
    DWORD n = ::GetFullPathNameW(folder.c_str(), MAX_PATH * 2, buffer, nullptr);
    std::wstring full = (n > 0 && n < MAX_PATH * 2) ? std::wstring(buffer, n) : folder;
    // After this "D:/Data/" and "D:\Data" both become "D:\Data". Trimming stops at three
    // characters, so that a root such as "C:\" keeps its backslash.
    for (wchar_t& c : full)
        if (c == L'/') c = L'\\';
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    return full;
}

}  // namespace

void RemoveTempFiles(const std::wstring& programFolder) {
    const std::wstring temp = programFolder + kTempFolderName;
    // Without the closing backslash the path names the entry itself, so a link reports its own
    // reparse attribute and not its target's.
    const std::wstring folder = temp.substr(0, temp.size() - 1);
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A link: what it points at is never emptied.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            ::RemoveDirectoryW(folder.c_str());
        else
            TDeleteDir(temp.c_str(), TRUE);
    }
    const std::wstring file = programFolder + kTempFileName;
    attributes = ::GetFileAttributesW(file.c_str());
    // A folder that happens to be called "tempfile" is left alone.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW(file.c_str());
}

DataFolderCheck CheckDataFolder(const std::wstring& folder, const std::wstring& programFolder) {
    if (folder.empty()) return DataFolderCheck::Missing;
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return DataFolderCheck::Missing;
    const std::wstring data = NormalFolder(folder);
    const std::wstring program = NormalFolder(programFolder);
    // Only the program folder itself is refused here; a folder below it stays usable unless it
    // belongs to the temporary folder.
    if (SameTextIgnoringCase(data, program)) return DataFolderCheck::ProgramFolder;
    const std::wstring temp = NormalFolder(programFolder + kTempFolderName);
    if (SameTextIgnoringCase(data, temp)) return DataFolderCheck::InsideTemp;
    // The backslash after the matching part is required: "KvDataSTemp\a" lies inside, while
    // "KvDataSTemp2" is merely a similar name. The size test comes first so that the index is
    // valid.
    if (data.size() > temp.size() && data[temp.size()] == L'\\' && SameTextIgnoringCase(data.substr(0, temp.size()), temp))
        return DataFolderCheck::InsideTemp;
    return DataFolderCheck::Usable;
}
