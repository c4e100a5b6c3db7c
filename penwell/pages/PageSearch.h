// Finding the pages of a book by the text of their boxes: the query, the snippets around each hit and the dates.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CSqlite;

// One page found: its key, its creation date as shown, and one snippet per matching box in query order.
struct PageSearchResult {
    std::wstring pageIdt;
    std::wstring date;
    std::vector<std::wstring> snippets;
};

// The text as a LIKE operand with '\' as escape character: '%', '_' and '\' match only themselves.
std::wstring EscapeLikeText(const std::wstring& text);
// First position of `needle` in `text` with ASCII letters folded, as LIKE compares; npos when absent.
size_t FindFoldedAscii(const std::wstring& text, const std::wstring& needle);
// Up to ten characters before the hit (after "..." when more precede it), the hit as the text has it, up to
// ten characters after it (then "..." when more follow). A text without the hit starts the snippet at its
// beginning. A surrogate pair at either cut is kept whole.
std::wstring MakeSearchSnippet(const std::wstring& text, const std::wstring& needle);
// "2024年1月31日" of a stored "YYYY-MM-DD[ HH:MM:SS]"; empty when the text is no date.
std::wstring SearchDateText(const std::wstring& stored);
// Every page of the book with a box containing `text`, newest page first; false when the query failed
// (its message shown with `owner` when showError is set). An empty text finds nothing.
bool SearchPages(CSqlite& book, const std::wstring& text, HWND owner, bool showError,
                 std::vector<PageSearchResult>& out);
