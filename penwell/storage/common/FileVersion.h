// The four numbers of a file's version resource, shared by the program and the library.
#pragma once
#include <string>

// False when the file has no version information; null out-pointers are skipped.
bool ReadFileVersion(const wchar_t* path, int* major, int* minor, int* build, int* revision);
