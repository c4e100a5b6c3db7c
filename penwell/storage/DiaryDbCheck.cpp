// Opening the diary book's connection with its password and proving the password.
#include "SqlFunctions.h"

// Kept apart from the other SQL functions: it is the only one that names the book's connection.
bool OpenAndCheckDiaryDb(const std::wstring& path, const std::wstring& password) {
    if (!g_DiaryDb.IsOpen()) g_DiaryDb.Open(path, L"");
    bool ok = g_DiaryDb.CheckKey(password);
    if (!ok && g_DiaryDb.IsOpen()) g_DiaryDb.Close();
    return ok;
}
