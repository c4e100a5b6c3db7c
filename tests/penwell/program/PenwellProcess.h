// The real Penwell.exe started from a program folder of the test's own: its windows found and driven
// from outside, the process ended only by its own id.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ConfFile.h"
#include "ProgramDir.h"
#include "TempDir.h"

// Asks `check` every 50 ms until it holds or `ms` have passed; its last answer.
template <class Check>
bool WaitFor(Check check, DWORD ms = 15000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    do {
        if (check()) return true;
        ::Sleep(50);
    } while (::GetTickCount64() < end);
    return check();
}

// A copy of the program folder (program, library, shipped databases) and a data folder.
struct ProgramCopy {
    explicit ProgramCopy(bool withUserTemplate = true) {
        program = folder.Path() + L"\\";
        data = dataRoot.File(L"日记 数据") + L"\\";
        ::CreateDirectoryW(data.c_str(), nullptr);
        for (const wchar_t* name : {L"Penwell.exe", L"Vantle.dll", L"UserData.db", L"SysData.db", L"DiaryData.db"}) {
            if (!withUserTemplate && std::wstring(name) == L"UserData.db") continue;
            ::CopyFileW(ProgramDirFile(name).c_str(), (program + name).c_str(), FALSE);
        }
        SetProgramFolderForTest(program);
        ConfSetUpdateDate();  // today's update check counts as done: the copy never asks the maker's server
    }
    ~ProgramCopy() { SetProgramFolderForTest(L""); }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    TempDir folder;
    TempDir dataRoot;
    std::wstring program;  // with its backslash
    std::wstring data;     // with its backslash
};

// A window of the process: a message box, the login dialog or the main window.
struct FoundWindow {
    HWND wnd = nullptr;
    std::vector<std::wstring> texts;  // texts of its static controls
};

class PenwellProcess {
public:
    explicit PenwellProcess(const std::wstring& programFolder) {
        std::wstring command = L"\"" + programFolder + L"Penwell.exe\"";
        STARTUPINFOW si = {sizeof(si)};
        started_ = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, programFolder.c_str(),
                                    &si, &pi_) != FALSE;
    }
    ~PenwellProcess() {
        if (!started_) return;
        if (::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi_.hProcess, 99);
        ::WaitForSingleObject(pi_.hProcess, 10000);
        ::CloseHandle(pi_.hThread);
        ::CloseHandle(pi_.hProcess);
    }
    PenwellProcess(const PenwellProcess&) = delete;
    PenwellProcess& operator=(const PenwellProcess&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return pi_.dwProcessId; }
    HANDLE Process() const { return pi_.hProcess; }

    // Waits for the process to end; its exit code, or STILL_ACTIVE after the time.
    DWORD WaitExit(DWORD ms = 30000) {
        ::WaitForSingleObject(pi_.hProcess, ms);
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }
    bool Running() { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

    // The first visible dialog-class window of the process for which `accept` holds.
    template <class Accept>
    FoundWindow WaitWindow(Accept accept, DWORD ms = 30000) {
        const ULONGLONG end = ::GetTickCount64() + ms;
        do {
            for (HWND wnd : TopWindows(L"#32770")) {
                FoundWindow found{wnd, StaticTexts(wnd)};
                if (accept(found)) return found;
            }
            if (!Running()) break;
            ::Sleep(50);
        } while (::GetTickCount64() < end);
        return FoundWindow{};
    }
    // The login dialog: the one with the password edit.
    FoundWindow WaitLogin(DWORD ms = 30000) {
        return WaitWindow([](const FoundWindow& w) { return ::GetDlgItem(w.wnd, 1037) != nullptr; }, ms);
    }
    // A message box with this text.
    FoundWindow WaitBox(const std::wstring& text, DWORD ms = 30000) {
        return WaitWindow(
            [&](const FoundWindow& w) {
                for (const std::wstring& t : w.texts)
                    if (t == text) return true;
                return false;
            },
            ms);
    }
    // The main window "Orvane" of class "WndPenwell".
    HWND WaitMainWindow(DWORD ms = 30000) {
        const ULONGLONG end = ::GetTickCount64() + ms;
        do {
            for (HWND wnd : TopWindows(L"WndPenwell")) return wnd;
            if (!Running()) break;
            ::Sleep(50);
        } while (::GetTickCount64() < end);
        return nullptr;
    }
    bool HasMainWindow() { return !TopWindows(L"WndPenwell").empty(); }

    // The first shown dialog of the program with a control of this id, or null.
    HWND ShownDialogWith(int id) {
        for (HWND w : TopWindows(L"#32770"))
            if (::GetDlgItem(w, id) && ::IsWindowVisible(w)) return w;
        return nullptr;
    }
    // The program's top-level windows of a class (the shown ones only for dialogs), or of every class.
    std::vector<HWND> TopWindows(const std::wstring& cls) {
        struct Search {
            DWORD pid;
            std::wstring cls;
            std::vector<HWND> found;
        } search{pi_.dwProcessId, cls, {}};
        ::EnumWindows(
            [](HWND wnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(wnd, &pid);
                wchar_t name[64] = {};
                ::GetClassNameW(wnd, name, 64);
                if (pid == s->pid && (s->cls.empty() || s->cls == name) && (s->cls != L"#32770" || ::IsWindowVisible(wnd)))
                    s->found.push_back(wnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

private:
    static std::vector<std::wstring> StaticTexts(HWND wnd) {
        std::vector<std::wstring> texts;
        ::EnumChildWindows(
            wnd,
            [](HWND child, LPARAM param) -> BOOL {
                wchar_t cls[16] = {};
                ::GetClassNameW(child, cls, 16);
                if ((::CompareStringOrdinal(cls, -1, L"Static", -1, TRUE) == CSTR_EQUAL ||
             ::CompareStringOrdinal(cls, -1, L"TRichEdit", -1, TRUE) == CSTR_EQUAL)) {
                    wchar_t text[512] = {};
                    ::GetWindowTextW(child, text, 512);
                    if (text[0]) reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&texts));
        return texts;
    }

    bool started_ = false;
    PROCESS_INFORMATION pi_ = {};
};
