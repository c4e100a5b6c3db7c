// Replaces a function that modules import from a DLL by rewriting the import-address tables of every loaded module.
#pragma once
#include <windows.h>

#include <vector>

namespace intercept {

// An import slot that holds a replacement, and the module it belongs to.
struct PatchedSlot {
    HMODULE module;
    DWORD stamp;  // tells the module from another one loaded later at the same place
    void** address;
};

struct PatchAccess;

// One replaced import. Install patches every slot of every loaded module that holds the
// function's address; Remove writes the original back into the slots that still hold the
// replacement. While any patch is installed, the loader functions (LoadLibraryA/W/ExA/ExW) are
// replaced too, so that modules loaded later get every installed patch as soon as they are loaded.
// The replacement reaches the system's function through Original(), never by its import name
// (which would lead back to itself in a patched module).
class ImportPatch {
public:
    ImportPatch() = default;
    ~ImportPatch() { Remove(); }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    // dll: the exporting module ("user32.dll"), function: its export name. False when the
    // function cannot be found or a patch is already installed.
    bool Install(const char* dll, const char* function, void* replacement);
    void Remove();

    bool Installed() const { return original_ != nullptr; }
    void* Original() const { return original_; }
    // Number of import slots that were rewritten.
    size_t PatchedSlots() const { return slots_.size(); }

private:
    friend struct PatchAccess;
    void* original_ = nullptr;
    void* replacement_ = nullptr;
    std::vector<PatchedSlot> slots_;
};

// Rewrites one import slot; false when its page cannot be made writable.
bool WriteSlot(void** slot, void* value);

// Brings every installed patch into the modules loaded since the last look (the loader functions'
// replacements call it after each successful load).
void PatchNewModules();

// True while the loader functions are replaced (some patch is installed).
bool WatchingLoads();

}  // namespace intercept
