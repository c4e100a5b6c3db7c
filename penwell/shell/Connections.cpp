// The three process-wide connections, opened on first use and closed when the process ends.
#include "Connections.h"

#include <windows.h>

#include "ConfFile.h"
#include "FileIo.h"
#include "Log.h"
#include "SecretText.h"
#include "TextUtils.h"

CSqlite g_UserDataDb;
CSqlite g_SysDataDb;
CSqlite g_DiaryDb;

namespace {

const wchar_t kUserDataFile[] = L"UserData.db";
const wchar_t kSysDataFile[] = L"SysData.db";

// The password with which the book was last opened; only in memory, never logged.
std::wstring g_DiaryDbPassword;

void Wipe(std::wstring& text) { WipeTextCapacity(text); }

// Opens a file without a password and proves that it reads as a database; closed again when not.
void OpenReadable(CSqlite& db, const std::wstring& path) {
    if (db.Open(path, L"") && db.CheckKey(L"")) return;
    g_Log.Write(TLog::Error, L"database cannot be opened: %s", path.c_str());
    db.Close();
}

bool g_DiaryDbDamaged = false;

// A book that opened with its password is whole when its file is a whole number of pages and its
// tables and indexes check out: a truncated or partly overwritten book is refused at login, before
// anything is written to it.
bool BookIsWhole(CSqlite& book) {
    std::wstring pageSize, check;
    if (!QueryValue(book, {L"PRAGMA page_size", {}}, pageSize, nullptr, false)) return false;
    const long long page = _wtoi64(pageSize.c_str());
    const long long size = FileSize(book.GetPath());
    if (page <= 0 || size <= 0 || size % page != 0) return false;
    return QueryValue(book, {L"PRAGMA quick_check", {}}, check, nullptr, false) && check == L"ok";
}

}  // namespace

CSqlite& GetUserDataDb() {
    if (g_UserDataDb.IsOpen()) return g_UserDataDb;
    std::wstring folder = ConfGetDBDir();
    // Without a data folder the name alone would land in whatever folder is current.
    if (folder.empty()) return g_UserDataDb;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    const std::wstring path = folder + kUserDataFile;
    if (!FileExists(path)) {
        const std::wstring source = GetProgramFolder() + kUserDataFile;
        if (!::CopyFileW(source.c_str(), path.c_str(), TRUE)) {
            g_Log.Write(TLog::Error, L"user database cannot be created: %s (error %lu)", path.c_str(),
                        ::GetLastError());
            return g_UserDataDb;
        }
    }
    OpenReadable(g_UserDataDb, path);
    return g_UserDataDb;
}

CSqlite& GetSysDataDb() {
    if (!g_SysDataDb.IsOpen()) OpenReadable(g_SysDataDb, GetProgramFolder() + kSysDataFile);
    return g_SysDataDb;
}

CSqlite& OpenDiaryDb(const std::wstring& path, const std::wstring& password) {
    if (path.empty()) return g_DiaryDb;
    const bool newPassword = !password.empty() && password != g_DiaryDbPassword;
    if (g_DiaryDb.IsOpen() && SameTextIgnoringCase(path, g_DiaryDb.GetPath()) && !newPassword) return g_DiaryDb;
    if (g_DiaryDb.IsOpen()) g_DiaryDb.Close();
    std::wstring key = password.empty() ? g_DiaryDbPassword : password;
    g_DiaryDbDamaged = false;
    bool corrupt = false;
    if (OpenAndCheckDiaryDb(path, key, &corrupt)) {
        if (!BookIsWhole(g_DiaryDb)) {
            g_Log.Write(TLog::Error, L"book file is damaged: %s", path.c_str());
            g_DiaryDb.Close();
            g_DiaryDbDamaged = true;
        } else if (newPassword) {
            Wipe(g_DiaryDbPassword);
            g_DiaryDbPassword = key;
        }
    } else if (const long long size = FileSize(path); corrupt || size <= 0 || size % kBookPageSize != 0) {
        // No password reads a file that is not a whole number of pages: it is damaged, not locked.
        g_Log.Write(TLog::Error, L"book file is damaged: %s", path.c_str());
        g_DiaryDbDamaged = true;
    }
    Wipe(key);
    return g_DiaryDb;
}

bool DiaryDbFoundDamaged() { return g_DiaryDbDamaged; }

void CloseDiaryDb() {
    // The book is opened again with the key it had last, also after a change of its password.
    if (g_DiaryDb.IsOpen() && g_DiaryDb.HeldKey() != g_DiaryDbPassword) {
        Wipe(g_DiaryDbPassword);
        g_DiaryDbPassword = g_DiaryDb.HeldKey();
    }
    g_DiaryDb.Close();
}

void SetKeptBookPassword(const std::wstring& password) {
    Wipe(g_DiaryDbPassword);
    g_DiaryDbPassword = password;
}

void WipeKeptBookPassword() {
    WipeTextCapacity(g_DiaryDbPassword);
    g_DiaryDb.WipeHeldKey();
}
