// Makes, reads and re-keys books the way the program does, for a SQLCipher 4 reader outside the program.
//   sqlcipher4_book make BOOK PASSWORD TEXT   a new book from the shipped template, keyed, TEXT stored in it
//   sqlcipher4_book read BOOK PASSWORD TEXT   exit code 0 when the book opens with PASSWORD and holds TEXT
//   sqlcipher4_book rekey BOOK OLD NEW        the book opened with OLD and moved to NEW
// Paths are taken as given (relative ones from the current folder); failures are told on stderr.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AppFiles.h"
#include "CodePage.h"
#include "SqlFunctions.h"
#include "Sqlite.h"

namespace {

const wchar_t kTextKey[] = L"PeerText";

int Fail(const char* what, const CSqlite* db = nullptr) {
    std::fprintf(stderr, "sqlcipher4_book: %s%s%s\n", what, db ? ": " : "", db ? db->LastError().c_str() : "");
    return 1;
}

// Opens the book and proves the password, as the login does.
bool OpenBook(CSqlite& db, const std::wstring& path, const std::wstring& password) {
    return db.Open(path, L"") && db.CheckKey(password);
}

int Make(const std::wstring& path, const std::wstring& password, const std::wstring& text) {
    const std::wstring templ = GetExeFolder() + L"DiaryData.db";
    if (!::CopyFileW(templ.c_str(), path.c_str(), TRUE)) return Fail("the template cannot be copied");
    CSqlite db;
    if (!db.Open(path, L"")) return Fail("the new book cannot be opened", &db);
    if (!SetDbKey(db, password)) return Fail("the new book cannot be keyed", &db);
    if (!ExecSql(db, {L"insert into T_SysConf(Idt, Value) values(?, ?)", {kTextKey, text}}, nullptr, false))
        return Fail("the text cannot be stored", &db);
    return 0;
}

int Read(const std::wstring& path, const std::wstring& password, const std::wstring& text) {
    CSqlite db;
    if (!OpenBook(db, path, password)) return Fail("the book does not open with its password", &db);
    std::wstring value;
    if (!QueryValue(db, {L"select Value from T_SysConf where Idt = ?", {kTextKey}}, value, nullptr, false))
        return Fail("the book holds no text", &db);
    if (value != text) {
        std::fprintf(stderr, "sqlcipher4_book: the book holds \"%s\"\n", WideToUtf8(value).c_str());
        return Fail("the text differs");
    }
    return 0;
}

int Rekey(const std::wstring& path, const std::wstring& oldPassword, const std::wstring& newPassword) {
    CSqlite db;
    if (!OpenBook(db, path, oldPassword)) return Fail("the book does not open with its old password", &db);
    if (!SetDbKey(db, newPassword)) return Fail("the book cannot be re-keyed", &db);
    return 0;
}

}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv, argv + argc);
    ::LocalFree(argv);
    if (args.size() != 5) return Fail("usage: sqlcipher4_book make|read|rekey BOOK PASSWORD TEXT|NEW");
    const std::wstring& command = args[1];
    if (command == L"make") return Make(args[2], args[3], args[4]);
    if (command == L"read") return Read(args[2], args[3], args[4]);
    if (command == L"rekey") return Rekey(args[2], args[3], args[4]);
    return Fail("unknown command");
}
