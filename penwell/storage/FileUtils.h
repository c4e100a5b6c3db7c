// Files of a folder by pattern and the version numbers of a file.
#pragma once
#include <string>
#include <vector>

// Appends the full paths of the files (not folders) of `folder` that match `pattern`.
void ListFiles(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& list);

// The four numbers of the file's fixed version; false when the file has no version resource.
bool QueryFileVersion(const std::wstring& path, int* major, int* minor, int* build, int* revision);
