// The program folder's temporary files and the checks that a data folder may be used.
#pragma once
#include <string>

// The temporary folder "KvDataSTemp\" and the file "tempfile" of the program folder.
extern const wchar_t kTempFolderName[];
extern const wchar_t kTempFileName[];

// Removes the temporary folder with everything in it (a folder that is a link is removed as the
// link only) and the file "tempfile". programFolder ends with a backslash.
void RemoveTempFiles(const std::wstring& programFolder);

// Why a data folder may not be used.
enum class DataFolderCheck {
    Usable,
    Missing,         // empty or no existing folder
    InsideTemp,      // the temporary folder or a folder inside it: emptied at every start and stop
    ProgramFolder,   // the program folder itself
};
// Checks the stored or chosen data folder against the program folder (both may end with a backslash).
DataFolderCheck CheckDataFolder(const std::wstring& folder, const std::wstring& programFolder);
