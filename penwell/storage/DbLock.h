// The process-wide lock that serialises every query, transaction and blob read.
#pragma once
#include <windows.h>

// A re-entrant lock owning one critical section.
class TLock {
public:
    TLock() { ::InitializeCriticalSection(&cs_); }
    ~TLock() { ::DeleteCriticalSection(&cs_); }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;
    void Lock() { ::EnterCriticalSection(&cs_); }
    void Unlock() { ::LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

// Holds a TLock for a scope.
class TLockGuard {
public:
    explicit TLockGuard(TLock& lock) : lock_(lock) { lock_.Lock(); }
    ~TLockGuard() { lock_.Unlock(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    TLock& lock_;
};

extern TLock g_DbLock;
