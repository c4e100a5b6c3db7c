// The configuration file "conf.xml" of the program folder: data folder, current book, last update check.
#pragma once
#include <windows.h>

#include <string>

// The program folder with its trailing backslash: the running program's folder unless a test set another.
std::wstring GetProgramFolder();
// For tests only: points the program folder at another folder; an empty text restores the program's own.
void SetProgramFolderForTest(const std::wstring& folder);

// How a read of "conf.xml" went.
enum class ConfStatus {
    Ok,          // read as it stood
    Created,     // missing: started anew as the declaration line alone, written at once
    Repaired,    // damaged: the old file was kept beside it as "conf_damaged_<stamp>.xml" and the
                 // values that could still be read were carried into a new file
    Unreadable,  // exists but cannot be read, or could not be set aside: left untouched, nothing written
};

// Each call reads the file anew; status (when given) tells how the read went. A missing value is "".
std::wstring ConfGetDBDir(ConfStatus* status = nullptr);
std::wstring ConfGetCurDBFile(ConfStatus* status = nullptr);
// The day of the last automatic update check; false when it is empty or no valid date
// (a missing UpdateDate is then added empty and written).
bool ConfGetUpdateDate(SYSTEMTIME* date, ConfStatus* status = nullptr);

// Each setter writes the whole file at once; false when it could not be written.
bool ConfSetDBDir(const std::wstring& folder);
bool ConfSetCurDBFile(const std::wstring& name);
// Today's local date "%Y-%m-%d".
bool ConfSetUpdateDate();
