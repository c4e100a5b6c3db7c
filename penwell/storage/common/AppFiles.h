// The program folder, unique file names and item keys, and file extensions.
#pragma once
#include <windows.h>

#include <string>

// The full path of the program file.
std::wstring GetExePath();
// The folder of the program file with its trailing backslash.
std::wstring GetExeFolder();

// A file name (without folder) made of a stamp, `name` and `extension`. With a prefix the
// stamp is prefix_YYYYmmdd_HHMMSS_millis_counter; the counter is process-wide and atomic,
// so that names made at the same moment by several threads differ. With a folder, the
// folder is created when missing and the name is varied until no such file exists there.
std::wstring MakeUniqueFileName(const std::wstring& prefix, const std::wstring& folder,
                                const std::wstring& name, const std::wstring& extension);

// The stamp of MakeUniqueFileName for a given local time and counter value.
std::wstring FormatUniqueStamp(const std::wstring& prefix, const SYSTEMTIME& localTime, unsigned counter);

// The extension of the file name of a path from its last dot, the dot included; empty when
// the file name has no dot (dots in folder names do not count).
std::wstring GetFileExt(const std::wstring& path);
