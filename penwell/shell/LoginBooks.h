// The login's book list: book names of the data folder, the preselected entry and a book's file.
#pragma once
#include <string>
#include <vector>

// The book names of the folder's files whose extension is exactly ".ddb" (letter case ignored):
// each file name without the part from its last "."; empty names are skipped. Sorted as the list shows them.
std::vector<std::wstring> ListBookNames(const std::wstring& dataFolder);

// The entry to select: the one equal to `remembered` (letter case ignored), else the first; -1 for an empty list.
int PreselectBook(const std::vector<std::wstring>& names, const std::wstring& remembered);

// The book's file: the data folder (a backslash added when missing), the name and ".ddb". Empty
// for a name that is not a plain file title (empty, a path separator, a drive colon, "." or "..").
std::wstring BookFilePath(const std::wstring& dataFolder, const std::wstring& name);

// The password as it is used and remembered: leading and trailing white space removed.
std::wstring TrimPassword(const std::wstring& text);
