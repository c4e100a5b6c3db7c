// Sampling profiler of the benchmarks: stacks by unwinding the suspended thread (64-bit only), names
// from the debugging information through DbgHelp, loaded at run time.
#include "Profiler.h"

#include <dbghelp.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace bench {

namespace {
// Bounds the buffer on the sampler's stack. A deeper stack loses its outermost callers, which then
// miss that sample in the "with callees" list.
const int kMaxFrames = 48;
const size_t kTop = 70;

using SymInitializeFn = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
using SymFromAddrFn = BOOL(WINAPI*)(HANDLE, DWORD64, PDWORD64, PSYMBOL_INFO);
using SymSetOptionsFn = DWORD(WINAPI*)(DWORD);
}  // namespace

// GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate is a
// real handle, by which the sampler can suspend the thread that created this object.
SamplingProfiler::SamplingProfiler() {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &target_, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    // Started last, since Run uses the handle at once.
    sampler_ = std::thread([this] { Run(); });
}

// The stacks have no lock: the sampler alone writes them until the join, and Report reads them
// only after it.
SamplingProfiler::~SamplingProfiler() {
    stop_ = true;
    sampler_.join();
    Report();
    ::CloseHandle(target_);
}

void SamplingProfiler::Run() {
    while (!stop_) {
        ::Sleep(1);
        Sample();
    }
}

void SamplingProfiler::Sample() {
#ifdef _WIN64
    // Nothing that allocates runs while the thread is suspended: it may hold the heap's lock.
    DWORD64 frames[kMaxFrames];
    int count = 0;
    if (::SuspendThread(target_) == static_cast<DWORD>(-1)) return;
    // The full context carries the integer registers too, which unwinding needs to restore each
    // caller's state.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    if (::GetThreadContext(target_, &context)) {
        // Each turn records one address and moves the context to the caller; an address of zero
        // ends the stack.
        while (count < kMaxFrames && context.Rip) {
            frames[count++] = context.Rip;
            DWORD64 base = 0;
            PRUNTIME_FUNCTION entry = ::RtlLookupFunctionEntry(context.Rip, &base, nullptr);
            if (!entry) {  // a leaf function: the return address is on top of the stack
                context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
                context.Rsp += 8;
                continue;
            }
            // The unwinding call requires these two outputs; nothing reads them.
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, entry, &context, &handlerData, &establisher,
                               nullptr);
        }
    }
    ::ResumeThread(target_);
    // Storing allocates, so it waits until the thread runs again. If the context could not be
    // read, the stack is empty: Report skips it but still counts it in the total.
    stacks_.emplace_back(frames, frames + count);
#endif
}

void SamplingProfiler::Report() {
    if (stacks_.empty()) return;
    HMODULE dbghelp = ::LoadLibraryW(L"dbghelp.dll");
    auto init = dbghelp ? reinterpret_cast<SymInitializeFn>(::GetProcAddress(dbghelp, "SymInitialize")) : nullptr;
    auto fromAddr = dbghelp ? reinterpret_cast<SymFromAddrFn>(::GetProcAddress(dbghelp, "SymFromAddr")) : nullptr;
    auto options = dbghelp ? reinterpret_cast<SymSetOptionsFn>(::GetProcAddress(dbghelp, "SymSetOptions")) : nullptr;
    HANDLE process = ::GetCurrentProcess();
    bool symbols = init && fromAddr && init(process, nullptr, TRUE);
    if (symbols && options) options(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
    std::map<DWORD64, std::string> names;
    // Looks each address up once. The returned reference stays valid while names are added,
    // because a map does not move its elements.
    auto nameOf = [&](DWORD64 address) -> const std::string& {
        auto it = names.find(address);
        if (it != names.end()) return it->second;
        // The symbol's name is written behind the structure, so the buffer has room for it there;
        // 511 leaves a place for the terminator.
        char buffer[sizeof(SYMBOL_INFO) + 512] = {};
        auto* info = reinterpret_cast<SYMBOL_INFO*>(buffer);
        info->SizeOfStruct = sizeof(SYMBOL_INFO);
        info->MaxNameLen = 511;
        DWORD64 displacement = 0;
        char fallback[32];
        std::snprintf(fallback, sizeof(fallback), "0x%llx", static_cast<unsigned long long>(address));
        std::string name = symbols && fromAddr(process, address, &displacement, info) ? info->Name : fallback;
        return names.emplace(address, name).first->second;
    };
    std::map<std::string, int> self, inclusive;
    for (const auto& stack : stacks_) {
        if (stack.empty()) continue;
        // The innermost address is where the thread was executing, so it alone earns own time.
        ++self[nameOf(stack[0])];
        // A function counts once per sample even when it recurses: for the stack A, B, A the
        // sample adds one to A and one to B. Otherwise a share could exceed 100%.
        std::set<std::string> seen;
        for (DWORD64 a : stack)
            if (seen.insert(nameOf(a)).second) ++inclusive[nameOf(a)];
    }
    auto print = [this](const char* title, const std::map<std::string, int>& counts) {
        std::vector<std::pair<int, std::string>> order;
        for (const auto& c : counts) order.emplace_back(c.second, c.first);
        // Sorting through reverse iterators puts the highest counts first.
        std::sort(order.rbegin(), order.rend());
        std::printf("  %s (of %zu samples):\n", title, stacks_.size());
        for (size_t i = 0; i < order.size() && i < kTop; ++i)
            std::printf("    %5.1f%%  %s\n", 100.0 * order[i].first / stacks_.size(), order[i].second.c_str());
    };
    print("own time", self);
    print("with callees", inclusive);
}

}  // namespace bench
