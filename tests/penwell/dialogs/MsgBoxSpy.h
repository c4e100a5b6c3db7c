// Watches the program's message boxes from a timer of the UI thread: records each box as it opens,
// lets a test inspect the live window, then answers it with one command.
#pragma once
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CDlgMsgBox.h"
#include "VantleApi.h"

// A 15 ms thread timer drives the work: Tick goes through the thread's top-level windows, Find
// picks the visible message boxes not handled yet, and Take records, inspects and answers them.
// The timer fires only while the thread dispatches messages, so the loop of a modal box is what
// lets the spy run during a blocking call. One static pointer names the spy in charge, so a newer
// spy takes over from an older one. Create and stop a spy on the thread that shows the boxes.
class MsgBoxSpy {
public:
    struct Box {
        HWND wnd = nullptr;
        std::wstring caption;
        std::vector<std::wstring> texts;  // the body's text
        std::vector<int> buttons;         // ids of the visible buttons
        HWND owner = nullptr;
        RECT rect = {};
    };
    using Inspect = std::function<void(CDlgMsgBox&)>;

    explicit MsgBoxSpy(int press = IDOK, Inspect inspect = {}) : press_(press), inspect_(std::move(inspect)) {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, 15, &Tick);
    }
    ~MsgBoxSpy() { Stop(); }
    MsgBoxSpy(const MsgBoxSpy&) = delete;
    MsgBoxSpy& operator=(const MsgBoxSpy&) = delete;

    void Stop() {
        if (timer_) ::KillTimer(nullptr, timer_);
        timer_ = 0;
        // A newer spy may have replaced this one; its claim must survive.
        if (current_ == this) current_ = nullptr;
    }
    const std::vector<Box>& Seen() const { return seen_; }
    static bool HasText(const Box& box, const std::wstring& text) {
        for (const std::wstring& t : box.texts)
            if (t == text) return true;
        return false;
    }
    // When set, the spy answers only boxes after the first `hold` ones, which stay open.
    int hold = 0;

private:
    static BOOL CALLBACK Find(HWND wnd, LPARAM param) {
        auto* spy = reinterpret_cast<MsgBoxSpy*>(param);
        auto* box = dynamic_cast<CDlgMsgBox*>(classlib::Window::FromHandle(wnd));
        if (box && ::IsWindowVisible(wnd) && !spy->answered_.count(wnd)) spy->Take(*box);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!current_) return;
        // Windows can reuse handle values, so a closed box's handle left in the set could make a
        // new box pass for an answered one.
        for (auto it = current_->answered_.begin(); it != current_->answered_.end();)
            it = ::IsWindow(*it) ? std::next(it) : current_->answered_.erase(it);
        ::EnumThreadWindows(::GetCurrentThreadId(), &Find, reinterpret_cast<LPARAM>(current_));
    }
    void Take(CDlgMsgBox& box) {
        HWND wnd = box.Handle();
        Box b;
        b.wnd = wnd;
        wchar_t caption[256] = {};
        ::GetWindowTextW(wnd, caption, 256);
        b.caption = caption;
        b.texts.push_back(box.Text());
        for (int id : {IDOK, IDYES, IDNO, CDlgMsgBox::kSkip}) {
            HWND button = ::GetDlgItem(wnd, id);
            if (button && ::IsWindowVisible(button)) b.buttons.push_back(id);
        }
        b.owner = ::GetWindow(wnd, GW_OWNER);
        ::GetWindowRect(wnd, &b.rect);
        seen_.push_back(b);
        // Marked before inspect_ runs: an inspector that pumps messages lets Tick fire again,
        // which would otherwise take the same box twice.
        answered_.insert(wnd);
        if (inspect_) inspect_(box);
        // With hold = 1 the first box gives 1 > 1 and stays open, the second gives 2 > 1 and is
        // answered. A press of 0 answers none.
        if (press_ && static_cast<int>(seen_.size()) > hold) ::PostMessageW(wnd, WM_COMMAND, static_cast<WPARAM>(press_), 0);
    }

    int press_;
    Inspect inspect_;
    UINT_PTR timer_ = 0;
    std::vector<Box> seen_;
    std::set<HWND> answered_;
    static inline MsgBoxSpy* current_ = nullptr;
};
