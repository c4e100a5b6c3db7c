// Running the calling thread's messages in tests, for a while or until a condition holds.
#pragma once
#include <windows.h>

#include <functional>

// Runs the thread's messages until `done` answers true or the time is up; whether it was done.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        if (done && done()) return true;
        if (::GetTickCount() - start >= ms) return done ? done() : true;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}
inline void Pump(DWORD ms = 0) { PumpUntil(nullptr, ms); }
