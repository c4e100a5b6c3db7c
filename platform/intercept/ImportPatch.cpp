// Import-address-table patching across all modules of the process.
#include "ImportPatch.h"

#include <psapi.h>

namespace intercept {
namespace {

// Looked up out of line: an import's address taken inside an inlined caller could be the
// value of a slot that is about to be rewritten.
__attribute__((noinline)) void* ResolveExport(const char* dll, const char* function) {
    HMODULE module = ::GetModuleHandleA(dll);
    if (!module) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(module, function));
}

std::vector<HMODULE> LoadedModules() {
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    HANDLE process = ::GetCurrentProcess();
    for (;;) {
        DWORD bytes = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!::EnumProcessModules(process, modules.data(), bytes, &needed)) return {};
        if (needed <= bytes) break;
        modules.resize(needed / sizeof(HMODULE) + 16);
    }
    modules.resize(needed / sizeof(HMODULE));
    return modules;
}

// Every import slot of a module that currently holds `target`.
__attribute__((noinline)) void CollectSlots(HMODULE module, void* target, std::vector<void**>& out) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress || !dir.Size) return;
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    for (; desc->Name; ++desc) {
        if (!desc->FirstThunk) continue;
        auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; thunk->u1.Function; ++thunk) {
            void** slot = reinterpret_cast<void**>(&thunk->u1.Function);
            if (*slot == target) out.push_back(slot);
        }
    }
}

bool SameModule(HMODULE module, const void* address) {
    HMODULE owner = nullptr;
    return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                static_cast<LPCWSTR>(address), &owner) &&
           owner == module;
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

bool ImportPatch::Install(const char* dll, const char* function, void* replacement) {
    if (original_ || !replacement) return false;
    void* original = ResolveExport(dll, function);
    if (!original || original == replacement) return false;
    for (HMODULE module : LoadedModules()) {
        std::vector<void**> found;
        CollectSlots(module, original, found);
        for (void** slot : found)
            if (WriteSlot(slot, replacement)) slots_.push_back({module, slot});
    }
    original_ = original;
    replacement_ = replacement;
    return true;
}

void ImportPatch::Remove() {
    if (!original_) return;
    for (const Slot& s : slots_) {
        // A module unloaded since the patch no longer owns the slot's page: leave it alone.
        if (!SameModule(s.module, s.address)) continue;
        if (*static_cast<void* volatile*>(s.address) == replacement_) WriteSlot(s.address, original_);
    }
    slots_.clear();
    original_ = nullptr;
    replacement_ = nullptr;
}

}  // namespace intercept
