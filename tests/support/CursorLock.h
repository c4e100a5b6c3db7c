// A lock that the test processes of one run share while they move or read the real mouse cursor.
#pragma once
#include <windows.h>

#include "Raii.h"

class CursorLock {
public:
    // Test processes of a run share one Wine prefix, so a named mutex is seen by all of them.
    CursorLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"PenwellTestCursorLock")) {
        if (mutex_) held_ = ::WaitForSingleObject(mutex_.get(), 240000) != WAIT_TIMEOUT;
    }
    ~CursorLock() {
        if (held_) ::ReleaseMutex(mutex_.get());
    }
    CursorLock(const CursorLock&) = delete;
    CursorLock& operator=(const CursorLock&) = delete;
    bool held() const { return held_; }

private:
    raii::Handle mutex_;
    bool held_ = false;
};
