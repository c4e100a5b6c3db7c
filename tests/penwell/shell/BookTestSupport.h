// Support of the book and manager tests: a recording message box, an answerer for modal dialogs and books made
// in the test's own data folder.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ConfFile.h"
#include "Connections.h"
#include "MsgBox.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"
#include "Window.h"

// Takes the place of the program's message box: records every box and answers from a queue (then Yes for
// questions and OK for the rest).
class MsgBoxLog {
public:
    struct Entry {
        std::wstring text, caption;
        HWND owner;
        unsigned flags;
    };
    MsgBoxLog() {
        Entries().clear();
        Answers().clear();
        SetMsgBoxImpl(&Show);
    }
    ~MsgBoxLog() { SetMsgBoxImpl(nullptr); }
    MsgBoxLog(const MsgBoxLog&) = delete;
    MsgBoxLog& operator=(const MsgBoxLog&) = delete;

    static std::vector<Entry>& Entries() {
        static std::vector<Entry> entries;
        return entries;
    }
    static std::deque<int>& Answers() {
        static std::deque<int> answers;
        return answers;
    }
    static std::vector<std::wstring> Texts() {
        std::vector<std::wstring> texts;
        for (const Entry& e : Entries()) texts.push_back(e.text);
        return texts;
    }
    static void Clear() { Entries().clear(); }

private:
    static int Show(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags, bool) {
        Entries().push_back({text, caption, owner, flags});
        if (!Answers().empty()) {
            const int a = Answers().front();
            Answers().pop_front();
            return a;
        }
        return (flags & 0x0F) == kMsgBoxYesNo ? kMsgBoxResultYes : kMsgBoxResultOk;
    }
};

// Acts on the modal dialogs of this thread from a timer: `act` gets each visible window that has an object of
// the class library and returns true when it dealt with it (and ended it).
class ModalAnswerer {
public:
    using Act = std::function<bool(HWND wnd, classlib::Window* object)>;
    explicit ModalAnswerer(Act act) : act_(std::move(act)) {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, 20, &Tick);
    }
    ~ModalAnswerer() {
        ::KillTimer(nullptr, timer_);
        if (current_ == this) current_ = nullptr;
    }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;
    int Handled() const { return handled_; }

private:
    static BOOL CALLBACK Find(HWND wnd, LPARAM) {
        classlib::Window* object = classlib::Window::FromHandle(wnd);
        if (current_ && object && ::IsWindowVisible(wnd) && !current_->busy_) {
            current_->busy_ = true;
            if (current_->act_(wnd, object)) ++current_->handled_;
            current_->busy_ = false;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) ::EnumThreadWindows(::GetCurrentThreadId(), &Find, 0);
    }
    Act act_;
    UINT_PTR timer_ = 0;
    int handled_ = 0;
    bool busy_ = false;
    static inline ModalAnswerer* current_ = nullptr;
};

// A data folder of the test's own, named in "conf.xml", with the user database open.
class BookFolder {
public:
    BookFolder() {
        ConfSetDBDir(folders.data);
        GetUserDataDb();
    }
    ~BookFolder() {
        CloseDiaryDb();
        g_UserDataDb.Close();
        g_SysDataDb.Close();
    }
    BookFolder(const BookFolder&) = delete;
    BookFolder& operator=(const BookFolder&) = delete;

    std::wstring BookPath(const std::wstring& name) const { return folders.DataFile(name + L".ddb"); }
    // A book as the new-book dialog makes it, keyed with the password; "" when that failed.
    std::wstring MakeBook(const std::wstring& name, const std::wstring& password) {
        const std::wstring path = BookPath(name);
        if (!::CopyFileW(folders.ProgramFile(L"DiaryData.db").c_str(), path.c_str(), TRUE)) return L"";
        CSqlite book;
        if (!book.Open(path, L"") || (!password.empty() && !SetDbKey(book, password))) return L"";
        return path;
    }
    // The file names of the data folder, without the user database.
    std::vector<std::wstring> DataFiles() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = ::FindFirstFileW((folders.data + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring n = fd.cFileName;
            if (n != L"." && n != L".." && n.rfind(L"UserData.db", 0) != 0) names.push_back(n);
        } while (::FindNextFileW(h, &fd));
        ::FindClose(h);
        return names;
    }
    bool CoverRow(const std::wstring& name) {
        std::wstring n;
        return QueryValue(GetUserDataDb(), {L"select count(*) from T_TmpS where Idt = ?", {name}}, n, nullptr,
                          false) && n != L"0";
    }

    ShellFolders folders;
};

// Drops a quit message that a restart posted into this thread's queue.
inline bool TakeQuitMessage() {
    MSG m;
    return ::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Runs this thread's messages until `done` or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 3000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (!done()) {
        if (::GetTickCount64() > end) return false;
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(5);
    }
    return true;
}
