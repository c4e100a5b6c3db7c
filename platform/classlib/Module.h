// Which module holds a piece of code: the "current module" of a caller, for resources and window classes.
#pragma once
#include <windows.h>

namespace classlib {

// The module whose image contains `address`; null when none does.
HINSTANCE ModuleOfAddress(const void* address);

// The module that holds the code calling this function.
HINSTANCE CallerModule();

// The module that holds the class library's own code (each module that links it has its own copy).
HINSTANCE LibraryModule();

}  // namespace classlib
