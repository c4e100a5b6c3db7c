// Watches for system dialog boxes (#32770) of this process, records their texts and buttons and closes
// each by the command of one button (IDOK unless told otherwise).
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A background thread polls the top-level windows, and on finding a visible dialog box of this
// process it copies the box's details into a shared list, posts the chosen button's command and
// waits until the box is gone before looking again. Construction starts the watch, and Stop or the
// destructor ends it by setting a flag and joining the thread. The test's thread and the watching
// thread share the list of seen boxes under a mutex.
class BoxWatcher {
public:
    struct Box {
        std::wstring caption;
        std::vector<std::wstring> texts;  // texts of the box's static controls
        std::vector<int> buttons;         // ids of its buttons
        HWND owner = nullptr;
        RECT rect = {};
    };

    explicit BoxWatcher(int press = IDOK) : press_(press), thread_([this] { Run(); }) {}
    ~BoxWatcher() { Stop(); }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // Ends the watch; boxes seen so far stay readable.
    void Stop() {
        // The flag is read once per round, so a box already found is still recorded and sent its
        // command before the join returns.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::vector<Box> Seen() {
        // Returns a copy made under the lock, so the caller can go through it while the thread
        // adds more boxes.
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    static bool HasText(const Box& box, const std::wstring& text) {
        for (const std::wstring& t : box.texts)
            if (t == text) return true;
        return false;
    }

private:
    static BOOL CALLBACK FindBox(HWND wnd, LPARAM param) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(wnd, &pid);
        wchar_t cls[16] = {};
        ::GetClassNameW(wnd, cls, 16);
        if (pid == ::GetCurrentProcessId() && std::wstring(cls) == L"#32770" && ::IsWindowVisible(wnd)) {
            *reinterpret_cast<HWND*>(param) = wnd;
            // FALSE ends the enumeration at the first match; further boxes are left for later
            // rounds.
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK CollectChild(HWND wnd, LPARAM param) {
        wchar_t cls[16] = {};
        ::GetClassNameW(wnd, cls, 16);
        if (::CompareStringOrdinal(cls, -1, L"Button", -1, TRUE) == CSTR_EQUAL && ::IsWindowVisible(wnd))
            reinterpret_cast<Box*>(param)->buttons.push_back(::GetDlgCtrlID(wnd));
        // TRichEdit children count as text too. Up to 511 characters are kept and empty texts are
        // skipped.
        if ((::CompareStringOrdinal(cls, -1, L"Static", -1, TRUE) == CSTR_EQUAL ||
             ::CompareStringOrdinal(cls, -1, L"TRichEdit", -1, TRUE) == CSTR_EQUAL)) {
            wchar_t text[512] = {};
            ::GetWindowTextW(wnd, text, 512);
            if (text[0]) reinterpret_cast<Box*>(param)->texts.push_back(text);
        }
        return TRUE;
    }
    void Run() {
        while (!stop_) {
            HWND found = nullptr;
            ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&found));
            if (!found) {
                ::Sleep(10);
                continue;
            }
            Box box;
            wchar_t caption[256] = {};
            ::GetWindowTextW(found, caption, 256);
            box.caption = caption;
            box.owner = ::GetWindow(found, GW_OWNER);
            ::GetWindowRect(found, &box.rect);
            ::EnumChildWindows(found, CollectChild, reinterpret_cast<LPARAM>(&box));
            {
                // Recorded before the command is posted, so a test whose box has been closed by it
                // already finds that box in Seen().
                std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(box);
            }
            ::PostMessageW(found, WM_COMMAND, static_cast<WPARAM>(press_), 0);
            while (::IsWindow(found) && ::IsWindowVisible(found)) ::Sleep(10);
        }
    }

    int press_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Box> seen_;
    // Declared last because the constructor starts the thread at once, and Run() uses the members
    // above, which must be initialised by then.
    std::thread thread_;
};
