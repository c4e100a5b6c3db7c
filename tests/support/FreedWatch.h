// Test objects whose storage becomes inaccessible once they are deleted, so that a later read or write is counted.
#pragma once
#include <windows.h>

#include <cstddef>
#include <new>
#include <vector>

namespace freedwatch {

struct Block {
    BYTE* base;
    SIZE_T size;
};

struct State {
    std::vector<Block> freed;  // storage of deleted objects, kept reserved so that nothing reuses it
    int touches = 0;           // accesses to freed storage
    PVOID handler = nullptr;
};

inline State& Get() {
    static State state;
    return state;
}

// An access to freed storage is counted; the storage is then opened again so that the access completes.
inline LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    auto* at = reinterpret_cast<BYTE*>(r->ExceptionInformation[1]);
    for (const Block& b : Get().freed)
        if (at >= b.base && at < b.base + b.size) {
            ++Get().touches;
            DWORD old = 0;
            ::VirtualProtect(b.base, b.size, PAGE_READWRITE, &old);
            return EXCEPTION_CONTINUE_EXECUTION;
        }
    return EXCEPTION_CONTINUE_SEARCH;
}

inline void* Allocate(size_t size) {
    State& s = Get();
    if (!s.handler) s.handler = ::AddVectoredExceptionHandler(1, OnFault);
    void* p = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    return p;
}

inline void Release(void* p, size_t size) {
    if (!p) return;
    DWORD old = 0;
    ::VirtualProtect(p, size, PAGE_NOACCESS, &old);
    Get().freed.push_back({static_cast<BYTE*>(p), size});
}

// Accesses to freed storage so far.
inline int Touches() { return Get().touches; }

}  // namespace freedwatch

// An object of Base whose storage is watched after its deletion.
template <class Base>
class Watched : public Base {
public:
    using Base::Base;
    static void* operator new(size_t size) { return freedwatch::Allocate(size); }
    static void operator delete(void* p, size_t size) { freedwatch::Release(p, size); }
};
