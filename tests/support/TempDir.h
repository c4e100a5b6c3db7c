// A fresh temporary folder per test, removed with everything in it at the end.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <string>

// Removes a folder with everything in it, silently.
inline void RemoveTree(const std::wstring& folder) {
    std::wstring from = folder + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> counter{0};
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        // Process ids are reused between the test processes of one run: only a folder this call
        // created itself counts, never one that a finished process left behind.
        do {
            path_ = std::wstring(base) + L"pwtest_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                    std::to_wstring(::GetTickCount64()) + L"_" + std::to_wstring(counter++);
        } while (!::CreateDirectoryW(path_.c_str(), nullptr) && ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    ~TempDir() { RemoveTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};
