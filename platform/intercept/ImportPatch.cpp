// Import-address-table patching across all modules of the process, kept up as modules are loaded.
#include "ImportPatch.h"

#include <psapi.h>

#include <algorithm>

namespace intercept {
namespace {

// Looked up out of line: an import's address taken inside an inlined caller could be the
// value of a slot that is about to be rewritten.
__attribute__((noinline)) void* ResolveExport(const char* dll, const char* function) {
    HMODULE module = ::GetModuleHandleA(dll);
    if (!module) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(module, function));
}

const IMAGE_NT_HEADERS* Headers(HMODULE module) {
    auto* base = reinterpret_cast<const BYTE*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
}

struct LoadedModule {
    HMODULE base;
    SIZE_T size;
    DWORD stamp;
    bool Holds(const PatchedSlot& s) const {
        auto* at = reinterpret_cast<const BYTE*>(s.address);
        auto* start = reinterpret_cast<const BYTE*>(base);
        return s.module == base && s.stamp == stamp && at >= start && at + sizeof(void*) <= start + size;
    }
};

std::vector<LoadedModule> LoadedModules() {
    std::vector<HMODULE> handles(256);
    DWORD needed = 0;
    HANDLE process = ::GetCurrentProcess();
    for (;;) {
        DWORD bytes = static_cast<DWORD>(handles.size() * sizeof(HMODULE));
        if (!::EnumProcessModules(process, handles.data(), bytes, &needed)) return {};
        if (needed <= bytes) break;
        handles.resize(needed / sizeof(HMODULE) + 16);
    }
    handles.resize(needed / sizeof(HMODULE));
    std::vector<LoadedModule> out;
    out.reserve(handles.size());
    for (HMODULE h : handles)
        if (const IMAGE_NT_HEADERS* nt = Headers(h))
            out.push_back({h, nt->OptionalHeader.SizeOfImage,
                           nt->FileHeader.TimeDateStamp ^ nt->OptionalHeader.CheckSum ^ nt->OptionalHeader.SizeOfImage});
    return out;
}

// One function to replace: its original address, its replacement and the slots rewritten so far.
struct Target {
    void* original;
    void* replacement;
    std::vector<PatchedSlot>* slots;
};

// Every import slot of the module that holds one of the targets' originals gets that target's replacement.
__attribute__((noinline)) void PatchModule(const LoadedModule& m, const std::vector<Target>& targets) {
    const IMAGE_NT_HEADERS* nt = Headers(m.base);
    if (!nt) return;
    auto* base = reinterpret_cast<BYTE*>(m.base);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress || !dir.Size) return;
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    for (; desc->Name; ++desc) {
        if (!desc->FirstThunk) continue;
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; thunk->u1.Function; ++thunk) {
            void** slot = reinterpret_cast<void**>(&thunk->u1.Function);
            void* value = *static_cast<void* volatile*>(slot);
            for (const Target& t : targets)
                if (value == t.original && WriteSlot(slot, t.replacement)) {
                    // A module loaded again at the same place has the same slots.
                    const PatchedSlot patched = {m.base, m.stamp, slot};
                    if (std::none_of(t.slots->begin(), t.slots->end(), [&](const PatchedSlot& p) {
                            return p.address == slot && p.module == m.base && p.stamp == m.stamp;
                        }))
                        t.slots->push_back(patched);
                    break;
                }
        }
    }
}

// Writes the original back into every slot that still holds the replacement in a module still loaded.
void Restore(std::vector<PatchedSlot>& slots, void* original, void* replacement,
             const std::vector<LoadedModule>& modules) {
    for (const PatchedSlot& s : slots) {
        auto m = std::find_if(modules.begin(), modules.end(), [&](const LoadedModule& lm) { return lm.Holds(s); });
        if (m == modules.end()) continue;  // unloaded since: its slot's page is not ours to touch
        if (*static_cast<void* volatile*>(s.address) == replacement) WriteSlot(s.address, original);
    }
    slots.clear();
}

// Forgets the slots of modules that are gone.
void Prune(std::vector<PatchedSlot>& slots, const std::vector<LoadedModule>& modules) {
    slots.erase(std::remove_if(slots.begin(), slots.end(),
                               [&](const PatchedSlot& s) {
                                   return std::none_of(modules.begin(), modules.end(),
                                                       [&](const LoadedModule& m) { return m.Holds(s); });
                               }),
                slots.end());
}

// The loader functions whose replacements bring the patches into each newly loaded module.
using LoadAFn = HMODULE(WINAPI*)(LPCSTR);
using LoadWFn = HMODULE(WINAPI*)(LPCWSTR);
using LoadExAFn = HMODULE(WINAPI*)(LPCSTR, HANDLE, DWORD);
using LoadExWFn = HMODULE(WINAPI*)(LPCWSTR, HANDLE, DWORD);

struct LoaderHook {
    const char* name;
    void* replacement;
    void* original;  // resolved once and kept: a call may still be under way when the hook is removed
    std::vector<PatchedSlot> slots;
};

enum { kLoadA, kLoadW, kLoadExA, kLoadExW, kLoaderHooks };

void* LoaderOriginal(int which);

// The replacement of one loader function: the system's load, then the patches into whatever it loaded.
template <int Which, typename Fn, typename... Args>
HMODULE WINAPI HookLoad(Args... args) {
    HMODULE m = reinterpret_cast<Fn>(LoaderOriginal(Which))(args...);
    if (m) {
        const DWORD error = ::GetLastError();  // the caller sees the load's own
        PatchNewModules();
        ::SetLastError(error);
    }
    return m;
}

// Everything shared by the patches of this module; the loader functions may be called on any thread.
struct State {
    State() { ::InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::vector<ImportPatch*> patches;
    LoaderHook hooks[kLoaderHooks] = {
        {"LoadLibraryA", reinterpret_cast<void*>(&HookLoad<kLoadA, LoadAFn, LPCSTR>), nullptr, {}},
        {"LoadLibraryW", reinterpret_cast<void*>(&HookLoad<kLoadW, LoadWFn, LPCWSTR>), nullptr, {}},
        {"LoadLibraryExA", reinterpret_cast<void*>(&HookLoad<kLoadExA, LoadExAFn, LPCSTR, HANDLE, DWORD>), nullptr, {}},
        {"LoadLibraryExW", reinterpret_cast<void*>(&HookLoad<kLoadExW, LoadExWFn, LPCWSTR, HANDLE, DWORD>), nullptr, {}},
    };
};

State& St() {
    static State* state = new State;  // outlives every static destructor that may still remove a patch
    return *state;
}

class Locked {
public:
    Locked() { ::EnterCriticalSection(&St().lock); }
    ~Locked() { ::LeaveCriticalSection(&St().lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Outside the lock: the look-up takes the system's loader lock.
void ResolveLoaderHooks() {
    for (LoaderHook& h : St().hooks)
        if (!h.original) h.original = ResolveExport("kernel32.dll", h.name);
}

void* LoaderOriginal(int which) { return St().hooks[which].original; }

}  // namespace

// What the shared scans need of a patch.
struct PatchAccess {
    static Target TargetOf(ImportPatch* p) { return {p->original_, p->replacement_, &p->slots_}; }
    static std::vector<PatchedSlot>& Slots(ImportPatch* p) { return p->slots_; }
};

namespace {

// The targets of every installed patch and, while there is one, of the loader functions. Under the lock.
std::vector<Target> AllTargets() {
    std::vector<Target> targets;
    State& s = St();
    for (ImportPatch* p : s.patches) targets.push_back(PatchAccess::TargetOf(p));
    if (s.patches.empty()) return targets;
    for (LoaderHook& h : s.hooks)
        if (h.original) targets.push_back({h.original, h.replacement, &h.slots});
    return targets;
}

}  // namespace

__attribute__((noinline)) bool WriteSlot(void** slot, void* value) {
    DWORD old = 0;
    if (!::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old)) return false;
    *static_cast<void* volatile*>(slot) = value;
    DWORD ignored = 0;
    ::VirtualProtect(slot, sizeof(void*), old, &ignored);
    ::FlushInstructionCache(::GetCurrentProcess(), slot, sizeof(void*));
    return true;
}

// Every loaded module is looked at: one loaded again at the place of one that was unloaded looks the same
// from outside, and slots that already hold a replacement are left alone.
void PatchNewModules() {
    Locked lock;
    State& s = St();
    if (s.patches.empty()) return;
    const std::vector<LoadedModule> modules = LoadedModules();
    for (ImportPatch* p : s.patches) Prune(PatchAccess::Slots(p), modules);
    for (LoaderHook& h : s.hooks) Prune(h.slots, modules);
    const std::vector<Target> targets = AllTargets();
    for (const LoadedModule& m : modules) PatchModule(m, targets);
}

bool WatchingLoads() {
    Locked lock;
    return !St().patches.empty();
}

bool ImportPatch::Install(const char* dll, const char* function, void* replacement) {
    if (original_ || !replacement) return false;
    void* original = ResolveExport(dll, function);
    if (!original || original == replacement) return false;
    ResolveLoaderHooks();
    Locked lock;
    State& s = St();
    original_ = original;
    replacement_ = replacement;
    s.patches.push_back(this);
    // Every module, for this patch and (when it is the first) the loader functions; slots that already
    // hold a replacement no longer hold an original and are left alone.
    const std::vector<Target> targets = AllTargets();
    for (const LoadedModule& m : LoadedModules()) PatchModule(m, targets);
    return true;
}

void ImportPatch::Remove() {
    if (!original_) return;
    Locked lock;
    State& s = St();
    const std::vector<LoadedModule> modules = LoadedModules();
    Restore(slots_, original_, replacement_, modules);
    s.patches.erase(std::remove(s.patches.begin(), s.patches.end(), this), s.patches.end());
    if (s.patches.empty()) {
        for (LoaderHook& h : s.hooks) Restore(h.slots, h.original, h.replacement, modules);
    }
    original_ = nullptr;
    replacement_ = nullptr;
}

}  // namespace intercept
