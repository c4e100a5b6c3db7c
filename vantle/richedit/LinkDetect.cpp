// Link detection of a paragraph: web addresses in its text, one rectangle per link character, each with
// the link as it was typed.
#include <algorithm>

#include "GlyphParagraph.h"

namespace {
const wchar_t* const kPrefixes[] = {L"http://", L"https://", L"www."};
const size_t kPrefixLengths[] = {7, 8, 4};

bool EndsLink(wchar_t ch) { return ch == L' ' || ch == 13 || ch == 9; }
}  // namespace

void TGlyphParagraph::DetectLinks() {
    if (!linkDetection) {
        linksFresh_ = false;  // the areas stay as they are, but the text may change meanwhile
        return;
    }
    links.clear();
    linksFresh_ = true;
    linkOrigin_ = POINT{x, y};

    // The lower-cased text, one unit per glyph (a picture counts as a space), without the trailing CR and
    // LF glyphs. The buffer is kept: a long paragraph is scanned again after every keystroke.
    static thread_local std::wstring lower;
    size_t n = 0;
    for (const TGlyphRow& r : rows) n += r.glyphs.size();
    lower.resize(n);
    wchar_t* out = &lower[0];
    for (const TGlyphRow& r : rows)
        for (const TGlyph* g : r.glyphs) {
            wchar_t ch = g->TextUnit();
            *out++ = !ch ? L' ' : ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
        }
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        auto g = r->glyphs.rbegin();
        while (g != r->glyphs.rend() && ((*g)->IsCR() || (*g)->IsLF())) {
            --n;
            ++g;
        }
        if (g != r->glyphs.rend()) break;
    }
    lower.resize(n);
    if (lower.empty()) return;

    size_t from = 0;
    size_t pass = 0;
    // Row of the glyphs, walked forward with the links (glyph indices only grow).
    size_t row = 0, rowStart = 0;
    std::vector<std::pair<const TGlyph*, const TGlyphRow*>> found;
    for (;;) {
        size_t start = std::wstring::npos;
        int which = -1;
        for (int k = 0; k < 3; ++k) {
            size_t at = lower.find(kPrefixes[k], from);
            if (at != std::wstring::npos && at < start) {
                start = at;
                which = k;
            }
        }
        if (which < 0 || pass > lower.size()) break;
        ++pass;
        size_t end = start;
        while (end < lower.size() && !EndsLink(lower[end])) ++end;
        size_t length = end - start;
        if (length > kPrefixLengths[which]) {
            // The link's glyphs, and its text as they show it.
            found.clear();
            std::wstring url;
            for (size_t i = start; i < end; ++i) {
                while (row < rows.size() && i >= rowStart + rows[row].glyphs.size()) rowStart += rows[row++].glyphs.size();
                if (row >= rows.size()) break;
                const TGlyph* g = rows[row].glyphs[i - rowStart];
                found.emplace_back(g, &rows[row]);
                url += g->TextUnit();
            }
            for (const auto& f : found) {
                RECT rc;
                rc.left = f.first->x + f.second->x + x;
                rc.right = rc.left + f.first->width;
                rc.top = f.second->y + y;
                rc.bottom = rc.top + f.second->baseline + 2;
                links.push_back(TLinkArea{rc, url});
            }
        }
        from = start + length;
    }
}

void TGlyphParagraph::FollowLinks() {
    if (!linkDetection) return;
    if (!linksFresh_) {
        DetectLinks();
        return;
    }
    const int dx = x - linkOrigin_.x, dy = y - linkOrigin_.y;
    if (dx == 0 && dy == 0) return;
    for (TLinkArea& l : links) ::OffsetRect(&l.rect, dx, dy);
    linkOrigin_ = POINT{x, y};
}
