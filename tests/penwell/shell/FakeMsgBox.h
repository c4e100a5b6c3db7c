// The program's message box replaced by a recorder: every call is kept and answered from a script
// (the last answer repeats; OK when none is given), without any window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "MsgBox.h"

struct FakeMsgBox {
    struct Call {
        std::wstring text;
        std::wstring caption;
        HWND owner;
        unsigned flags;
        bool measureRtf;
    };
    // A recorder made inside another starts a new record; the outermost one removes the fake at its end.
    FakeMsgBox() {
        Clear();
        if (depth()++ == 0) SetMsgBoxImpl(&Show);
    }
    ~FakeMsgBox() {
        if (--depth() == 0) SetMsgBoxImpl(nullptr);
    }
    void Clear() {
        calls().clear();
        answers().clear();
    }
    FakeMsgBox(const FakeMsgBox&) = delete;
    FakeMsgBox& operator=(const FakeMsgBox&) = delete;

    void Answer(std::vector<int> script) { answers() = std::move(script); }
    const std::vector<Call>& Calls() const { return calls(); }
    int Count(const std::wstring& text) const {
        int n = 0;
        for (const Call& c : calls()) n += c.text == text;
        return n;
    }

private:
    static int& depth() {
        static int d = 0;
        return d;
    }
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }
    static std::vector<int>& answers() {
        static std::vector<int> a;
        return a;
    }
    static int Show(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags, bool rtf) {
        calls().push_back({text, caption, owner, flags, rtf});
        auto& script = answers();
        if (script.empty()) return kMsgBoxResultOk;
        const int answer = script.front();
        if (script.size() > 1) script.erase(script.begin());
        return answer;
    }
};
