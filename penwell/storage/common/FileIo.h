// Whole-file reads and writes with wide paths.
#pragma once
#include <string>

bool ReadWholeFile(const std::wstring& path, std::string& out);
// Creates or truncates the file and writes every byte; false when any step fails.
bool WriteWholeFile(const std::wstring& path, const void* data, size_t size);
bool FileExists(const std::wstring& path);
// Size in bytes, or -1 when the file cannot be read.
long long FileSize(const std::wstring& path);

// Writes the bytes of a resource of `module` (id, type such as L"PNG") to a file; false when either fails.
bool WriteResourceFile(void* module, unsigned id, const wchar_t* type, const std::wstring& path);
