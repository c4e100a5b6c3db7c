/*
 * Turns a printf-style message into one line of a daily ANSI log. Write formats the text and takes
 * the local time; WriteLine adds level and time, converts the line and appends it to the file that
 * FilePath names for that day. The file is opened and closed for each line, so a new date starts a
 * new file by itself. A line that cannot be written is dropped without a report.
 */
#include "Log.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

#include "AppFiles.h"
#include "CodePage.h"
#include "Raii.h"
#include "TextUtils.h"

TLog g_Log;

TLog::TLog() : TLog(GetExeFolder() + L"LogS\\", L"diary_log") {}

TLog::TLog(const std::wstring& folder, const std::wstring& baseName) : folder_(folder), baseName_(baseName) {}

std::wstring TLog::FilePath(const SYSTEMTIME& t) const {
    wchar_t name[64];
    std::swprintf(name, 64, L"_%04u\x5E74%02u\x6708%02u\x65E5.log", t.wYear, t.wMonth, t.wDay);  // 年 月 日
    return folder_ + baseName_ + name;
}

std::wstring TLog::FormatLine(const SYSTEMTIME& t, int level, const std::wstring& message) {
    const wchar_t* word = level == Warning ? L"warning" : level == Error ? L"error" : L"msg";
    return std::wstring(word) + L" : " + FormatDateTimeText(t) + L" : " + message.substr(0, kMaxMessage);
}

void TLog::Write(int level, const wchar_t* format, ...) {
    if (!format) return;
    // The platform's own wide formatting: "%s" takes a wide string, as callers expect.
    va_list args;
    va_start(args, format);
    // The first pass only counts characters, without the terminator. It uses up args, hence the
    // second va_start below.
    int length = _vscwprintf(format, args);
    va_end(args);
    std::wstring message;
    // An empty or failed format still logs a line, with no text after the time.
    if (length > 0) {
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
        va_start(args, format);
        int n = _vsnwprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n > 0) message.assign(buffer.data(), static_cast<size_t>(n));
    }
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    WriteLine(now, level, message);
}

void TLog::WriteLine(const SYSTEMTIME& localTime, int level, const std::wstring& message) {
    const std::string line = WideToAnsi(FormatLine(localTime, level, message) + L"\r\n");
    if (::GetFileAttributesW(folder_.c_str()) == INVALID_FILE_ATTRIBUTES) ::CreateDirectoryW(folder_.c_str(), nullptr);
    raii::File file(::CreateFileW(FilePath(localTime).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    LARGE_INTEGER size = {};
    // The size is tested before the append, so the last line may pass the cap: at 3,145,727 bytes
    // one more still goes in.
    if (!::GetFileSizeEx(file.get(), &size) || static_cast<unsigned long long>(size.QuadPart) >= kSizeCap) return;
    LARGE_INTEGER zero = {};
    // OPEN_ALWAYS starts at offset 0; without this move the line would overwrite the day's first
    // entries.
    if (!::SetFilePointerEx(file.get(), zero, nullptr, FILE_END)) return;
    DWORD written = 0;
    ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
