// Module lookup by code address.
#include "Module.h"

namespace classlib {

HINSTANCE ModuleOfAddress(const void* address) {
    HMODULE module = nullptr;
    if (!address) return nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

// Out of line so that the return address is the caller's own code.
__attribute__((noinline)) HINSTANCE CallerModule() {
    return ModuleOfAddress(__builtin_return_address(0));
}

HINSTANCE LibraryModule() {
    static const char marker = 0;
    return ModuleOfAddress(&marker);
}

}  // namespace classlib
