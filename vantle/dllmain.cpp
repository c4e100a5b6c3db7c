// Vantle.dll: entry point of the skinning and rich-text library.
#include <windows.h>

#include "VantleApi.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Version of the library's export table, for the program's start-up check.
int TVantleVersion() { return 1; }
