// The program's three database connections: user database, system database and the open diary book.
#pragma once
#include <string>

#include "SqlFunctions.h"
#include "Sqlite.h"

extern CSqlite g_UserDataDb;  // "UserData.db" of the data folder
extern CSqlite g_SysDataDb;   // "SysData.db" of the program folder
// g_DiaryDb, the open book ("<name>.ddb" of the data folder), is declared with the SQL functions.

// Opens the user database on first use, copied from the program folder's template when missing.
// Callers test the handle: it stays closed when no data folder is set or the file cannot be made or read.
CSqlite& GetUserDataDb();
// Opens the system database of the program folder on first use; callers test the handle.
CSqlite& GetSysDataDb();

// The open book's connection. An empty path returns it as it is. The path of the open book (in any
// letter case) returns it unchanged unless a different password is given, which is proved anew.
// Any other path closes the open book and opens that one; an empty password means the one the book
// was last opened with. A password is kept only once it opened the book. Callers test the handle:
// a wrong password leaves it closed.
// A book that opened with its password but is truncated or damaged is closed again and refused.
CSqlite& OpenDiaryDb(const std::wstring& path, const std::wstring& password);
// Whether the last OpenDiaryDb that opened a file refused it as damaged (rather than for its password).
bool DiaryDbFoundDamaged();
// Closes the open book (before its file is deleted or renamed); its path and its current password are kept.
void CloseDiaryDb();
// Replaces the kept book password after the open book's key was changed to it (the empty password
// too, which OpenDiaryDb cannot take: there it means "the kept one"); the old one is wiped.
void SetKeptBookPassword(const std::wstring& password);
// Wipes the kept book password and the connection's copy of it (crash handling; the book stays open).
void WipeKeptBookPassword();
