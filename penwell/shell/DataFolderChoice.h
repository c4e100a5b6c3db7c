// Whether a chosen data folder can hold the data: the start-up and the settings page refuse the same folders.
#pragma once
#include <string>

// The message that refuses the folder, or "" when it can hold the data: it must exist, lie neither in the
// program folder itself nor in its temporary folder, and take a probe file.
std::wstring DataFolderRefusal(const std::wstring& folder);
// True when a new file can be created and written in the folder (it is removed again).
bool CanWriteProbeFile(const std::wstring& folder);
