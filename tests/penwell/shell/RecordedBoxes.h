// Records the program's message boxes instead of showing them and answers each from a queue (OK or Yes
// when the queue is empty), so that dialog tests read texts, captions, owners and flags at once.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "MsgBox.h"

class RecordedBoxes {
public:
    struct Box {
        std::wstring text;
        std::wstring caption;
        HWND owner = nullptr;
        unsigned flags = 0;
    };

    RecordedBoxes() {
        current_ = this;
        SetMsgBoxImpl(&Show);
    }
    ~RecordedBoxes() {
        SetMsgBoxImpl(nullptr);
        current_ = nullptr;
    }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    // The answers of the next boxes, in order.
    void Answer(int result) { answers_.push_back(result); }
    const std::vector<Box>& Seen() const { return seen_; }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const Box& b : seen_) texts.push_back(b.text);
        return texts;
    }
    void Clear() { seen_.clear(); }

private:
    static int Show(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags, bool) {
        RecordedBoxes* self = current_;
        if (!self) return kMsgBoxResultCancel;
        self->seen_.push_back({text, caption, owner, flags});
        if (!self->answers_.empty()) {
            const int r = self->answers_.front();
            self->answers_.pop_front();
            return r;
        }
        return (flags & 0x0F) == kMsgBoxYesNo ? kMsgBoxResultYes : kMsgBoxResultOk;
    }

    std::vector<Box> seen_;
    std::deque<int> answers_;
    static inline RecordedBoxes* current_ = nullptr;
};
