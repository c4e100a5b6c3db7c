// Link detection of a paragraph: web addresses in its text, one rectangle per link character.
#include <algorithm>

#include "GlyphParagraph.h"

namespace {
const wchar_t* const kPrefixes[] = {L"http://", L"https://", L"www."};
const size_t kPrefixLengths[] = {7, 8, 4};

bool EndsLink(wchar_t ch) { return ch == L' ' || ch == 13 || ch == 9; }
}  // namespace

void TGlyphParagraph::DetectLinks() {
    if (!linkDetection) return;
    links.clear();
    TGlyphList glyphs;
    GetAllGlyphs(glyphs);
    while (!glyphs.empty() && (glyphs.back()->IsCR() || glyphs.back()->IsLF())) glyphs.pop_back();
    if (glyphs.empty()) return;

    std::wstring text;
    text.reserve(glyphs.size());
    for (const TGlyph* g : glyphs) {
        std::wstring t = g->GetText();
        wchar_t ch = t.empty() ? L' ' : t[0];
        if (ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + L'a');
        text += ch;
    }

    size_t from = 0;
    size_t pass = 0;
    for (;;) {
        size_t found[3];
        size_t start = std::wstring::npos;
        int which = -1;
        for (int k = 0; k < 3; ++k) {
            found[k] = text.find(kPrefixes[k], from);
            if (found[k] != std::wstring::npos && found[k] < start) {
                start = found[k];
                which = k;
            }
        }
        if (which < 0 || pass > text.size()) break;
        ++pass;
        size_t end = start;
        while (end < text.size() && !EndsLink(text[end])) ++end;
        size_t length = end - start;
        if (length > kPrefixLengths[which]) {
            std::wstring url = text.substr(start, length);
            for (size_t i = start; i < end; ++i) {
                int r = 0, off = 0;
                LocateForward(static_cast<int>(i), &r, &off);
                const TGlyphRow& row = rows[r];
                if (off >= row.Length()) continue;
                const TGlyph* g = row.glyphs[off];
                RECT rc;
                rc.left = g->x + row.x + x;
                rc.right = rc.left + g->width;
                rc.top = row.y + y;
                rc.bottom = rc.top + row.baseline + 2;
                links.push_back(TLinkArea{rc, url});
            }
        }
        from = start + length;
    }
}
