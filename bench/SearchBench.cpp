// The page search on a book of 5,000 pages with two boxes each: a word on few pages and one on many.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "PageSearch.h"
#include "Sqlite.h"
#include <sqlite3.h>

namespace {

// The page number drives everything in the made book: page id, dates, box ids and which boxes
// carry the rare word. With the fixed random seed, the plain and the encrypted book get the same
// content, so their times can be compared.
constexpr int kPages = 5000;
// A page counts as rare when p % 1000 is 7, so 5,000 pages give five: 7, 1007, 2007, 3007 and
// 4007.
constexpr int kRareEvery = 1000;  // pages carrying the rare word: few hits

// Runs the same search seven times and returns the median in seconds, so one slow run, such as a
// first one on cold caches, does not move the result. The two counts come from the results left by
// the last run.
double TimeSearch(CSqlite& book, const std::wstring& text, size_t* pages, size_t* snippets) {
    std::vector<double> times;
    std::vector<PageSearchResult> results;
    for (int run = 0; run < 7; ++run) {
        const auto start = bench::Clock::now();
        SearchPages(book, text, nullptr, false, results);
        times.push_back(bench::Seconds(start));
    }
    *pages = results.size();
    *snippets = 0;
    for (const PageSearchResult& r : results) *snippets += r.snippets.size();
    return bench::Median(times);
}

void BenchSearchBook(const std::wstring& password) {
    bench::TempFolder folder;
    const std::wstring path = folder.File(L"search.ddb");
    const char* kind = password.empty() ? "plain" : "encrypted";
    // sqlite3_open16 creates the missing file, and closing it at once leaves an empty one for the
    // wrapper to open with or without a password.
    sqlite3* created = nullptr;  // the wrapper opens existing files only
    sqlite3_open16(path.c_str(), &created);
    sqlite3_close(created);
    CSqlite book;
    if (!book.Open(path, password)) {
        std::printf("search: the %s book could not be made\n", kind);
        return;
    }
    book.Query(L"CREATE TABLE \"T_PageS\" (\"Idt\" TEXT, \"CreateDateTime\" TEXT, \"UpdateDateTime\" TEXT, "
               L"\"ImageExt\" TEXT, \"ImageShot\" BLOB)");
    // Both indexes exist before the rows go in, so the time printed for making the book includes
    // keeping them up to date.
    book.Query(L"CREATE INDEX \"IX_PageS_Idt\" ON \"T_PageS\" (\"Idt\")");
    book.Query(L"CREATE TABLE \"T_RichEditS\" (\"Idt\" TEXT, \"IdtPage\" TEXT, \"x\" INTEGER, \"y\" INTEGER, "
               L"\"width\" INTEGER, \"height\" INTEGER, \"Alpha\" INTEGER, \"AutoChangeLine\" INTEGER, "
               L"\"AutoExternWH\" INTEGER, \"IsEnableUrl\" INTEGER, \"Text\" TEXT, \"UpdateDateTime\" TEXT, "
               L"\"RtfData\" BLOB)");
    book.Query(L"CREATE INDEX \"IX_RichEditS_IdtPage\" ON \"T_RichEditS\" (\"IdtPage\")");
    bench::Random random(30);
    std::vector<SqlStatement> batch;
    for (int p = 0; p < kPages; ++p) {
        const std::wstring idt = L"idt_page" + std::to_wstring(p);
        wchar_t when[32];
        // The day stays within 1 to 28, so the date is valid in every month. Page 4999 gives
        // 2023-11-16 10:23:19. Year and month advance separately, so dates do not follow page
        // order: page 335 is 2010-12-28 and page 336 is 2010-01-01.
        std::swprintf(when, 32, L"20%02d-%02d-%02d 10:%02d:%02d", 10 + p / 365 % 20, 1 + p / 28 % 12, 1 + p % 28,
                      p / 60 % 60, p % 60);
        batch.push_back({L"insert into T_PageS (Idt, CreateDateTime, UpdateDateTime) values (?, ?, ?)",
                         {idt, when, when}});
        for (int b = 0; b < 2; ++b) {
            std::wstring text = bench::SampleText(random, 300);
            // Only the second box gets the word, so a rare page has it in one box. The insert
            // needs a text of at least 120 characters, or it throws.
            if (b == 1 && p % kRareEvery == 7) text.insert(120, L"萤火虫");
            batch.push_back({L"insert into T_RichEditS (Idt, IdtPage, Text, UpdateDateTime) values (?, ?, ?, ?)",
                             {idt + L"_box" + std::to_wstring(b), idt, text, when}});
        }
    }
    // The clock starts after the 15,000 statements are built, so only the transaction is timed,
    // not the making of the sample text.
    const auto start = bench::Clock::now();
    book.ExecTransaction(batch);
    std::printf("search, %s book of %d pages, %d boxes made in %.2f s\n", kind, kPages, kPages * 2, bench::Seconds(start));
    size_t pages = 0, snippets = 0;
    double t = TimeSearch(book, L"萤火虫", &pages, &snippets);
    std::printf("search %s, few hits (%zu pages, %zu snippets): %.1f ms (goal < 200 ms)\n", kind, pages, snippets, t * 1000);
    t = TimeSearch(book, L"diary", &pages, &snippets);
    std::printf("search %s, many hits (%zu pages, %zu snippets): %.1f ms\n", kind, pages, snippets, t * 1000);
    t = TimeSearch(book, L"no such words", &pages, &snippets);
    std::printf("search %s, no hit: %.1f ms\n", kind, t * 1000);
    book.Close();
}

}  // namespace

void BenchSearch() {
    BenchSearchBook(L"");
    BenchSearchBook(L"bench-password");
}
