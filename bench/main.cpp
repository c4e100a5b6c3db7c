// Benchmarks: the storage road (inserts in transactions and queries on an encrypted book), the
// compositor, RTF loading and saving against riched20, typing, the text exports, the page turn, the
// avatar editor's square, the page search and the start-up.
// Arguments name the groups to run (storage, compositor, rtf, typing, text, pageturn, avatar, search, startup;
// all without arguments); "runs=N" sets the fresh processes per RTF measurement; "profile" prints where the compositor, typing
// and page-curl benchmarks spend their time. A profile of one RTF load: "--rtf-sample KB FILE" writes a sample file,
// "--rtf-editor FILE OUT profile" loads and saves it.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

void BenchCompositor(bool profile);
bool BenchRtfChild(const std::vector<std::wstring>& args, int* exitCode);
void BenchRtf(int runs);
void BenchTyping(bool profile);
void BenchText();
void BenchPageTurn(bool profile);
void BenchAvatar();
void BenchSearch();
void BenchStartup(int runs);

int main() {
    std::vector<std::wstring> args;
    int argc = 0;
    if (wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        ::LocalFree(argv);
    }
    int exitCode = 0;
    if (BenchRtfChild(args, &exitCode)) return exitCode;

    int runs = 5;
    bool profile = false;
    std::vector<std::wstring> groups;
    for (const std::wstring& a : args) {
        if (a.compare(0, 5, L"runs=") == 0)
            runs = std::max(1, _wtoi(a.c_str() + 5));
        else if (a == L"profile")
            profile = true;
        else
            groups.push_back(a);
    }
    auto wanted = [&groups](const wchar_t* name) {
        return groups.empty() || std::find(groups.begin(), groups.end(), name) != groups.end();
    };
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (wanted(L"storage")) BenchEncryptedBook();
    if (wanted(L"compositor")) BenchCompositor(profile);
    if (wanted(L"typing")) BenchTyping(profile);
    if (wanted(L"text")) BenchText();
    if (wanted(L"pageturn")) BenchPageTurn(profile);
    if (wanted(L"rtf")) BenchRtf(runs);
    if (wanted(L"avatar")) BenchAvatar();
    if (wanted(L"search")) BenchSearch();
    if (wanted(L"startup")) BenchStartup(runs);
    return 0;
}
