// The fuzz program: feeds mutated inputs to the RTF reader, the XML parser and the clipboard bitmap
// reader, each with a time limit per input. Inputs follow from (seed, target, index), so a fault is
// reported by its index and made again with "repro".
//
//   penwell_fuzz [rtf|xml|dib ...] [count=N] [seed=S] [timeout=MS]   mutate and run (all targets, 100000 each;
//                                                                  an input running over 20 s counts as a hang)
//   penwell_fuzz replay DIR                                          run DIR\<target>\* once each
//   penwell_fuzz repro TARGET index=I [seed=S] out=FILE              write one generated input
//   penwell_fuzz seeds DIR                                           write the seed corpus
// Exit codes: 0 no fault, 2 bad arguments, 3 crash, 4 hang, 5 C++ exception.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "AppFiles.h"
#include "FileIo.h"
#include "FileUtils.h"
#include "Mutator.h"
#include "Raii.h"
#include "Targets.h"

namespace {

using Clock = std::chrono::steady_clock;

// What runs now, for the crash filter and the watchdog.
struct Current {
    const char* target = "";
    std::atomic<long long> index{-1};
    std::atomic<long long> startMs{0};
    const std::string* input = nullptr;
    std::atomic<bool> busy{false};
};
Current g_current;
std::wstring g_faultFolder;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Writes the running input beside the program and says where; only plain system calls, so that it also
// works from the crash filter.
void SaveFaultInput(const char* kind) {
    wchar_t name[160];
    swprintf(name, 160, L"fuzz-%hs-%hs-%lld.bin", kind, g_current.target, g_current.index.load());
    const std::wstring path = g_faultFolder + name;
    if (g_current.input) {
        raii::File file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        if (file)
            ::WriteFile(file.get(), g_current.input->data(), static_cast<DWORD>(g_current.input->size()), &written,
                        nullptr);
    }
    std::fprintf(stderr, "FAULT %s in %s at input %lld, kept as %ls\n", kind, g_current.target,
                 g_current.index.load(), path.c_str());
    std::fflush(stderr);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "exception 0x%08lx at %p\n", info->ExceptionRecord->ExceptionCode,
                 info->ExceptionRecord->ExceptionAddress);
    SaveFaultInput("crash");
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnTerminate() {
    SaveFaultInput("abort");
    ::TerminateProcess(::GetCurrentProcess(), 3);
}

// Ends the process when one input runs longer than the limit: a hang or a runaway loop.
void Watchdog(long long limitMs) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (g_current.busy && NowMs() - g_current.startMs > limitMs) {
            SaveFaultInput("hang");
            ::TerminateProcess(::GetCurrentProcess(), 4);
        }
    }
}

std::string Generate(const fuzz::Target& target, size_t targetNumber, unsigned long long seed, long long index) {
    fuzz::Random random(seed * 1000003ull + static_cast<unsigned long long>(index) * 7919ull + targetNumber);
    std::string input = fuzz::Mutate(target.seeds[random.Below(target.seeds.size())], random, target.tokens);
    if (random.Below(4) == 0) input = fuzz::Mutate(input, random, target.tokens);
    return input;
}

// Runs one input under the watchdog; false after a C++ exception (reported).
bool RunOne(const fuzz::Target& target, long long index, const std::string& input) {
    g_current.target = target.name;
    g_current.index = index;
    g_current.input = &input;
    g_current.startMs = NowMs();
    g_current.busy = true;
    bool ok = true;
    try {
        target.run(input);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "exception: %s\n", e.what());
        SaveFaultInput("exception");
        ok = false;
    } catch (...) {
        SaveFaultInput("exception");
        ok = false;
    }
    g_current.busy = false;
    return ok;
}

std::wstring Arg(const std::vector<std::wstring>& args, const wchar_t* key, const std::wstring& fallback) {
    const std::wstring prefix = std::wstring(key) + L"=";
    for (const std::wstring& a : args)
        if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
    return fallback;
}

const fuzz::Target* Find(const std::vector<fuzz::Target>& targets, const std::wstring& name) {
    for (const fuzz::Target& t : targets)
        if (name == std::wstring(t.name, t.name + strlen(t.name))) return &t;
    return nullptr;
}

std::wstring WithSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

int Replay(const std::vector<fuzz::Target>& targets, const std::wstring& folder) {
    int files = 0;
    for (const fuzz::Target& t : targets) {
        std::vector<std::wstring> list;
        ListFiles(WithSlash(folder) + std::wstring(t.name, t.name + strlen(t.name)), L"*", list);
        for (size_t i = 0; i < list.size(); ++i) {
            std::string input;
            if (!ReadWholeFile(list[i], input)) continue;
            std::printf("%s: %ls\n", t.name, list[i].c_str());
            std::fflush(stdout);
            if (!RunOne(t, static_cast<long long>(i), input)) return 5;
            fuzz::CleanWorkFiles();
            ++files;
        }
    }
    std::printf("replayed %d files without a fault\n", files);
    return 0;
}

int Fuzz(const std::vector<fuzz::Target>& targets, const std::vector<std::wstring>& names, long long count,
         unsigned long long seed) {
    for (size_t n = 0; n < targets.size(); ++n) {
        const fuzz::Target& t = targets[n];
        bool chosen = names.empty();
        for (const std::wstring& name : names) chosen = chosen || Find(targets, name) == &t;
        if (!chosen) continue;
        const auto start = Clock::now();
        long long slowest = 0, slowestIndex = 0;
        for (long long i = 0; i < count; ++i) {
            const std::string input = Generate(t, n, seed, i);
            const long long before = NowMs();
            if (!RunOne(t, i, input)) return 5;
            const long long took = NowMs() - before;
            if (took > slowest) {
                slowest = took;
                slowestIndex = i;
            }
            if (i % 200 == 199) fuzz::CleanWorkFiles();
            if (i % 10000 == 9999) {
                std::printf("%s: %lld inputs\n", t.name, i + 1);
                std::fflush(stdout);
            }
        }
        fuzz::CleanWorkFiles();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%s: %lld inputs from %zu seeds in %.1f s, no fault; slowest input %lld took %lld ms\n", t.name,
                    count, t.seeds.size(), seconds, slowestIndex, slowest);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(CrashFilter);
    std::set_terminate(OnTerminate);

    // The run's own folder under the program folder: inputs are written there, and the readers' own
    // temporary files go to the program folder's temporary folder, which this program does not share.
    const std::wstring work = GetExeFolder() + L"fuzzwork\\";
    ::CreateDirectoryW(work.c_str(), nullptr);
    g_faultFolder = GetExeFolder();
    std::vector<fuzz::Target> targets = fuzz::MakeTargets(work);
    for (const fuzz::Target& t : targets) {
        if (t.seeds.empty()) {
            std::fprintf(stderr, "no seeds for %s\n", t.name);
            return 2;
        }
    }

    const unsigned long long seed = std::wcstoull(Arg(args, L"seed", L"1").c_str(), nullptr, 10);
    std::thread(Watchdog, std::wcstoll(Arg(args, L"timeout", L"20000").c_str(), nullptr, 10)).detach();

    if (!args.empty() && args[0] == L"replay") {
        if (args.size() < 2) return 2;
        return Replay(targets, args[1]);
    }
    if (!args.empty() && args[0] == L"repro") {
        const fuzz::Target* t = args.size() > 1 ? Find(targets, args[1]) : nullptr;
        const std::wstring out = Arg(args, L"out", L"");
        if (!t || out.empty()) return 2;
        const long long index = std::wcstoll(Arg(args, L"index", L"0").c_str(), nullptr, 10);
        const std::string input = Generate(*t, static_cast<size_t>(t - targets.data()), seed, index);
        return WriteWholeFile(out, input.data(), input.size()) ? 0 : 1;
    }
    if (!args.empty() && args[0] == L"seeds") {
        if (args.size() < 2) return 2;
        for (const fuzz::Target& t : targets) {
            const std::wstring folder = WithSlash(args[1]) + std::wstring(t.name, t.name + strlen(t.name)) + L"\\";
            ::CreateDirectoryW(WithSlash(args[1]).c_str(), nullptr);
            ::CreateDirectoryW(folder.c_str(), nullptr);
            for (size_t i = 0; i < t.seeds.size(); ++i)
                WriteWholeFile(folder + L"seed" + std::to_wstring(i), t.seeds[i].data(), t.seeds[i].size());
        }
        return 0;
    }

    std::vector<std::wstring> names;
    for (const std::wstring& a : args)
        if (a.find(L'=') == std::wstring::npos) {
            if (!Find(targets, a)) {
                std::fprintf(stderr, "unknown target %ls\n", a.c_str());
                return 2;
            }
            names.push_back(a);
        }
    const long long count = std::wcstoll(Arg(args, L"count", L"100000").c_str(), nullptr, 10);
    return Fuzz(targets, names, count, seed);
}
