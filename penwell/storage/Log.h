// The daily log: one ANSI text file a day in the folder "LogS" of the program folder.
#pragma once
#include <windows.h>

#include <string>

class TLog {
public:
    enum Level { Msg = 0, Warning = 1, Error = 2 };
    static constexpr unsigned long long kSizeCap = 0x300000;  // a day's file stops growing here
    static constexpr size_t kMaxMessage = 1023;              // longer messages are cut

    // The default folder is GetExeFolder() + "LogS\".
    TLog();
    TLog(const std::wstring& folder, const std::wstring& baseName);

    // Formats the message printf-style and appends its line to today's file.
    void Write(int level, const wchar_t* format, ...);
    // Appends the line of `message` to the file of the day of `localTime`.
    void WriteLine(const SYSTEMTIME& localTime, int level, const std::wstring& message);

    // The day's file: folder + base name + "_YYYY年MM月DD日.log".
    std::wstring FilePath(const SYSTEMTIME& localTime) const;
    // The line without its end: level word, " : ", the time, " : ", the message cut to 1,023 characters.
    static std::wstring FormatLine(const SYSTEMTIME& localTime, int level, const std::wstring& message);

private:
    std::wstring folder_;
    std::wstring baseName_;
};

extern TLog g_Log;
