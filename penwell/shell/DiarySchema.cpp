// Schema upgrade of the open book.
#include "DiarySchema.h"

#include <cwchar>
#include <string>

#include "AppFiles.h"
#include "DbNames.h"
#include "FileVersion.h"
#include "Log.h"
#include "SqlFunctions.h"

namespace {

// "VER" as a decimal number; absent or not a number: 0.
int StoredVersion(CSqlite& book) {
    const std::wstring text = SysConfGet(book, db::key::kVer, nullptr);
    if (text.empty()) return 0;
    wchar_t* end = nullptr;
    long value = std::wcstol(text.c_str(), &end, 10);
    // The whole text must be a number: "12" gives 12, while "12a", "abc" and "-3" give 0, which
    // makes the book older than any positive revision.
    if (end == text.c_str() || *end != L'\0' || value < 0) return 0;
    return static_cast<int>(value);
}

// IF NOT EXISTS lets the step be repeated on a book that already has the table, without touching
// its rows.
const wchar_t kCreateWndPosIfMissing[] =
    L"CREATE TABLE IF NOT EXISTS \"T_WndPos\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"Idt\" TEXT, "
    L"\"x\" INTEGER, \"y\" INTEGER, \"width\" INTEGER, \"height\" INTEGER)";

bool HasWndPosTable(CSqlite& book) {
    std::wstring name;
    return QueryValue(book,
                      SqlStatement{L"SELECT name FROM sqlite_master WHERE type='table' AND name=?", {db::kWndPos}},
                      name, nullptr, false) &&
           name == db::kWndPos;
}

}  // namespace

// The table comes first and "VER" last, so a failure in between leaves the old number and the next
// call tries again. With revision 5, a book at 3 gets the table and then "5"; a book at 7 gets at
// most the missing table and keeps 7.
bool UpgradeDiarySchema(CSqlite& book, int revision) {
    if (!book.IsOpen()) return false;
    const bool current = StoredVersion(book) >= revision;
    // A book at the revision that lacks the table (a failed earlier step) gets it too; "VER" stays.
    if (current && HasWndPosTable(book)) return true;
    if (!ExecSql(book, SqlStatement{kCreateWndPosIfMissing, {}}, nullptr, false)) {
        g_Log.Write(TLog::Error, L"日记本升级失败：%s", book.GetPath().c_str());
        return false;
    }
    // Reached by a book that only lacked the table; writing "VER" here could lower a newer book's
    // number.
    if (current) return true;
    if (!SysConfSet(book, db::key::kVer, std::to_wstring(revision), nullptr)) {
        g_Log.Write(TLog::Error, L"日记本版本写入失败：%s", book.GetPath().c_str());
        return false;
    }
    return true;
}

// Without a readable program version the book is left as it is. The result of the upgrade is not
// passed on; failures show only in the log.
void UpgradeDiarySchema() {
    const std::wstring path = GetExePath();
    int major = 0, minor = 0, build = 0, revision = 0;
    if (path.empty() || !ReadFileVersion(path.c_str(), &major, &minor, &build, &revision)) return;
    UpgradeDiarySchema(g_DiaryDb, revision);
}
