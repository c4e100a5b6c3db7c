// A program that crashes on purpose with a password in every copy that the program keeps, for the
// crash report tests: crash_child.exe <data folder> <program folder> <book file>, folders without
// their trailing backslash.
#include <windows.h>

#include <cstdint>
#include <string>
#include <thread>

#include "ConfFile.h"
#include "Connections.h"
#include "CrashHelper.h"
#include "CurrentBook.h"
#include "FileIo.h"
#include "SecretText.h"

namespace {

// The password is made at run time, so that no constant of this program holds it: each character
// of the seed moved one code point up.
std::wstring MakePassword() {
    std::wstring password = L"Ov6abcW";
    for (wchar_t& c : password) ++c;
    return password;
}

wchar_t g_ownedEditBuffer[64];


// Records the crash dialog's report address beside the dump and closes the dialog.
void WatchForReportDialog(std::wstring addressFile) {
    for (int i = 0; i < 3000; ++i) {
        HWND box = nullptr;
        ::EnumWindows(
            [](HWND wnd, LPARAM param) -> BOOL {
                DWORD pid = 0;
                ::GetWindowThreadProcessId(wnd, &pid);
                wchar_t cls[16] = {};
                ::GetClassNameW(wnd, cls, 16);
                if (pid == ::GetCurrentProcessId() && std::wstring(cls) == L"#32770" && ::GetDlgItem(wnd, 1010)) {
                    *reinterpret_cast<HWND*>(param) = wnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (box) {
            ::Sleep(100);
            wchar_t text[128] = {};
            ::GetDlgItemTextW(box, 1010, text, 128);
            wchar_t caption[64] = {};
            ::GetWindowTextW(box, caption, 64);
            const std::wstring line = std::wstring(caption) + L"\n" + text;
            WriteWholeFile(addressFile, line.data(), line.size() * sizeof(wchar_t));
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        ::Sleep(10);
    }
}

__attribute__((noinline)) void Crash() {
    // An address in the never-mapped first page, read at run time so that the store is kept.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 7;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring data = std::wstring(argv[1]) + L"\\";
    const std::wstring program = std::wstring(argv[2]) + L"\\";
    SetProgramFolderForTest(program);
    {
        std::wstring password = MakePassword();
        SetLoginPassword(password);
        if (std::wstring(argv[3]) != L"-" && !OpenDiaryDb(argv[3], password).IsOpen()) return 3;
        password.copy(g_ownedEditBuffer, password.size());
        RegisterSecretBuffer(g_ownedEditBuffer, sizeof(g_ownedEditBuffer));
        WipeTextCapacity(password);
    }
    const std::wstring temp = program + L"KvDataSTemp";
    ::CreateDirectoryW(temp.c_str(), nullptr);
    WriteWholeFile(temp + L"\\avatar.png", "x", 1);
    WriteWholeFile(program + L"tempfile", "x", 1);
    // On the crashing thread's stack, which every dump holds: the tests find it there.
    volatile wchar_t stackMarker[16];
    const wchar_t* marker = L"PwStackMarker";
    for (int i = 0; i < 14; ++i) stackMarker[i] = marker[i];
    CCrashHelper crash(data + L"崩溃错误报告.dmp");
    std::thread watcher(WatchForReportDialog, data + L"address.txt");
    watcher.detach();
    Crash();
    return stackMarker[0] == 0 ? 4 : 0;
}
