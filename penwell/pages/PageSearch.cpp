// The page search: an escaped LIKE query over the boxes, grouped into one result per page.
#include "PageSearch.h"

#include <map>

#include "DateTime.h"
#include "SqlFunctions.h"

namespace {

// Counted in UTF-16 units, so a surrogate pair takes two.
constexpr size_t kContext = 10;
const wchar_t kEllipsis[] = L"...";

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::wstring EscapeLikeText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 4);
    for (wchar_t c : text) {
        if (c == L'%' || c == L'_' || c == L'\\') out.push_back(L'\\');
        out.push_back(c);
    }
    return out;
}

size_t FindFoldedAscii(const std::wstring& text, const std::wstring& needle) {
    if (needle.empty()) return 0;
    if (needle.size() > text.size()) return std::wstring::npos;
    // The bound is written as a sum because the sizes are unsigned and a difference could wrap.
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && FoldAscii(text[i + k]) == FoldAscii(needle[k])) ++k;
        if (k == needle.size()) return i;
    }
    return std::wstring::npos;
}

std::wstring MakeSearchSnippet(const std::wstring& text, const std::wstring& needle) {
    size_t p = FindFoldedAscii(text, needle);
    size_t hitLength = needle.size();
    // With position and length both zero, the steps below treat the text as all "after the hit"
    // and show its first ten characters.
    if (p == std::wstring::npos) p = hitLength = 0;  // no place for the hit: the text's beginning
    std::wstring snippet;
    size_t from = 0;
    if (p > kContext) {
        // A hit at 15 starts the snippet at 5. If that unit is the second half of a surrogate
        // pair, the start moves back to 4.
        from = p - kContext;
        if (IsLowSurrogate(text[from]) && from > 0 && IsHighSurrogate(text[from - 1])) --from;
        snippet = kEllipsis;
    }
    snippet.append(text, from, p + hitLength - from);
    const size_t after = p + hitLength;
    const size_t rest = text.size() - after;
    if (rest > kContext) {
        size_t end = after + kContext;
        // Both indexes are valid: more than ten units follow the hit, so end still lies inside the
        // text here.
        if (IsHighSurrogate(text[end - 1]) && IsLowSurrogate(text[end])) ++end;
        snippet.append(text, after, end - after);
        // Tested again because the step for a surrogate pair may have reached the end: with eleven
        // units left and a pair at the cut, all are shown and no dots follow.
        if (end < text.size()) snippet += kEllipsis;
    } else {
        snippet.append(text, after, rest);
    }
    return snippet;
}

// Month and day are written without leading zeros.
std::wstring SearchDateText(const std::wstring& stored) {
    SYSTEMTIME t = {};
    if (!classlib::ParseTime(stored, &t)) return std::wstring();
    return std::to_wstring(t.wYear) + L"年" + std::to_wstring(t.wMonth) + L"月" + std::to_wstring(t.wDay) + L"日";
}

bool SearchPages(CSqlite& book, const std::wstring& text, HWND owner, bool showError,
                 std::vector<PageSearchResult>& out) {
    // Cleared before the query runs, so a failure leaves no results of an earlier search.
    out.clear();
    if (text.empty()) return true;
    SqlRows rows;
    // The row order decides the result order: pages newest first, with the higher rowid first
    // among equal dates, and a page's boxes by ascending rowid.
    const SqlStatement query = {
        L"select p.Idt, p.CreateDateTime, r.Text from T_RichEditS r join T_PageS p on r.IdtPage = p.Idt "
        L"where r.Text like ? escape '\\' order by p.CreateDateTime desc, p.rowid desc, r.rowid asc",
        {L"%" + EscapeLikeText(text) + L"%"}};
    if (!QueryRows(book, query, rows, owner, showError)) return false;
    // Maps a page key to its position in out. Positions stay valid when the vector grows, while
    // pointers to its elements would not.
    std::map<std::wstring, size_t> byPage;
    for (const SqlRow& row : rows) {
        // A row without a page key cannot be grouped and is skipped.
        if (row.size() < 3 || row[0].empty()) continue;
        std::wstring snippet = MakeSearchSnippet(row[2], text);
        auto found = byPage.find(row[0]);
        if (found == byPage.end()) {
            // The size before the push is the index the new result is about to get.
            byPage.emplace(row[0], out.size());
            out.push_back({row[0], SearchDateText(row[1]), {std::move(snippet)}});
        } else {
            out[found->second].snippets.push_back(std::move(snippet));
        }
    }
    return true;
}
