// Crash reporting: the unhandled-exception filter that wipes passwords, writes a dump and shows the report dialog.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// The dump file's name in the data folder.
extern const wchar_t kCrashDumpName[];

class CCrashHelper {
public:
    // Installs the process's exception filter (it stays installed until the process ends) and sets the dump path.
    explicit CCrashHelper(const std::wstring& dumpPath);
    ~CCrashHelper() = default;
    CCrashHelper(const CCrashHelper&) = delete;
    CCrashHelper& operator=(const CCrashHelper&) = delete;

    // The filter: passes the exception on under a debugger; otherwise wipes the password copies,
    // writes the dump, empties the temporary files and shows the report dialog when the dump was
    // written now. Returns EXCEPTION_EXECUTE_HANDLER then (the process ends).
    static LONG WINAPI Filter(EXCEPTION_POINTERS* exception);
    static const std::wstring& DumpPath();
};

// Edit buffers and other password copies that the program owns register here so that a crash
// wipes them before the dump; false when all slots are taken.
bool RegisterSecretBuffer(void* buffer, size_t bytes);
void UnregisterSecretBuffer(void* buffer);
// Wipes every password copy of the program: login password, kept book password, registered buffers.
void WipePasswordCopies();

// Writes a dump of this process (with data segments) from a helper thread; false when none was written.
bool WriteCrashDump(const std::wstring& path, EXCEPTION_POINTERS* exception);

// For tests: runs instead of the report dialog, with the dump path (null restores the dialog).
using CrashReportSeam = void (*)(const std::wstring& dumpPath);
void SetCrashReportSeamForTest(CrashReportSeam seam);
