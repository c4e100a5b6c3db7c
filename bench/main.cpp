// Benchmarks of the storage road: inserts in transactions and queries on an encrypted book.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "FileIo.h"
#include "Sqlite.h"
#include <sqlite3.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BenchEncryptedBook() {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    std::wstring path = std::wstring(tmp) + L"penwell_bench.ddb";
    ::DeleteFileW(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open16(path.c_str(), &db);
    sqlite3_close(db);

    CSqlite book;
    book.Open(path, L"bench-password");
    book.Query(L"create table T_PageS(ID integer primary key autoincrement, Idt text, Text text)");
    const int rows = 2000;
    auto start = std::chrono::steady_clock::now();
    std::vector<SqlStatement> batch;
    for (int i = 0; i < rows; ++i)
        batch.push_back({L"insert into T_PageS(Idt, Text) values(?, ?)",
                         {L"page_" + std::to_wstring(i), L"今天天气很好，写一段日记。" + std::to_wstring(i)}});
    book.ExecTransaction(batch);
    std::printf("insert %d rows in one transaction: %.3f s\n", rows, Seconds(start));

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) book.Query(L"select * from T_PageS where Idt = ?", {L"page_" + std::to_wstring(i * 7)});
    std::printf("200 keyed queries: %.3f s\n", Seconds(start));

    start = std::chrono::steady_clock::now();
    book.Query(L"select * from T_PageS where Text like ?", {L"%日记%"});
    std::printf("text search over %zu rows: %.3f s\n", book.Rows().size(), Seconds(start));
    book.Close();
    ::DeleteFileW(path.c_str());
}

}  // namespace

void BenchCompositor();
void BenchPageTurn();

int main() {
    BenchEncryptedBook();
    BenchCompositor();
    BenchPageTurn();
    return 0;
}
