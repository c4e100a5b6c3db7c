// Opening the diary book's connection with its password and proving the password.
#include "SqlFunctions.h"

#include <sqlite3.h>

// Kept apart from the other SQL functions: it is the only one that names the book's connection.
bool OpenAndCheckDiaryDb(const std::wstring& path, const std::wstring& password, bool* corrupt) {
    if (!g_DiaryDb.IsOpen()) g_DiaryDb.Open(path, L"");
    bool ok = g_DiaryDb.CheckKey(password);
    // The key read the first page but a later one is missing or broken: damage, not a wrong password.
    if (corrupt) *corrupt = !ok && g_DiaryDb.Handle() && (sqlite3_errcode(g_DiaryDb.Handle()) & 0xFF) == SQLITE_CORRUPT;
    if (!ok && g_DiaryDb.IsOpen()) g_DiaryDb.Close();
    return ok;
}
