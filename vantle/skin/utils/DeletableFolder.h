// Which folders TDeleteDir may empty: absolute paths below the root of their drive or share.
#pragma once
#include <string>

// The folder as the system resolves it, without a trailing backslash, when it may be emptied:
// an absolute path (drive letter or UNC share, also in the \\?\ form) with at least one folder
// below the root of its drive or share. False for a relative path, a path relative to the
// current drive ("\x", "C:x"), a drive root, a share root (\\server\share with or without its
// backslash), a device or volume root, and a path that resolves to one of those ("C:\x\..").
bool ResolveDeletableFolder(const wchar_t* folder, std::wstring& resolved);
