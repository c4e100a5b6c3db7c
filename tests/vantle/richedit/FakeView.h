// A drawing surface with fixed metrics for layout tests: every character is 10 pixels wide unless set
// otherwise, CR is 0; draw calls are recorded instead of painted.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FormatChar.h"
#include "GlyphChar.h"
#include "GlyphImage.h"
#include "GlyphRow.h"
#include "ProgramDir.h"
#include "View.h"

// Stands in for a real drawing surface so that layout can be checked with exact numbers and no
// fonts. GlyphStore builds glyphs against a view and hands out lists of raw pointers to them. The
// view answers size queries from its width and bearing tables, so a test fills those before making
// glyphs, and it appends drawing requests to vectors that the test reads afterwards. The RECT
// comparison and printer are in the global namespace, where RECT itself lives, so that
// argument-dependent lookup finds them from GoogleTest.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

class FakeView : public TView {
public:
    struct GlyphDraw {
        wchar_t ch;
        RECT glyph, clip;
        int destX, destY;
    };
    std::map<wchar_t, int> widths;
    std::map<wchar_t, std::pair<float, float>> bearings;  // A and C
    // The records pile up across draws, since the view does not clear them; a test that draws
    // twice must clear them itself to see the second pass alone.
    std::vector<GlyphDraw> glyphDraws;
    std::vector<RECT> fills;
    std::vector<RECT> selections;
    int released = 0;

    TGlyphCell GetGlyphCell(wchar_t ch, TFormatChar* format) override {
        TGlyphCell cell;
        cell.format = format;
        auto w = widths.find(ch);
        // CR is tested before the table, so an entry for 13 in widths has no effect.
        int width = ch == 13 ? 0 : (w == widths.end() ? 10 : w->second);
        auto b = bearings.find(ch);
        cell.a = b == bearings.end() ? 0.0f : b->second.first;
        cell.c = b == bearings.end() ? 0.0f : b->second.second;
        // Bearings do not change the advance: with A = -2 and C = -1 a default character still has
        // b and advance of 10.
        cell.b = static_cast<float>(width);
        cell.advance = width;
        cell.cellWidth = width;
        cell.cellHeight = cell.lineHeight = format->lineHeight;
        cell.cellX = cell.cellY = 0;
        return cell;
    }
    TImageCell GetImageCell(const std::wstring& path, int width, int height) override {
        TImageCell cell;
        cell.width = width;
        cell.height = height;
        cell.path = path;
        // The natural size is twice the requested one, so a 20 x 20 request reports 40 x 40 and a
        // test can tell the two apart.
        cell.naturalWidth = width * 2;
        cell.naturalHeight = height * 2;
        cell.cellX = cell.cellY = 0;
        return cell;
    }
    void ReleaseImageCell(const std::wstring&, int, int) override { ++released; }
    void DrawGlyph(wchar_t ch, TFormatChar*, const RECT& glyph, const RECT& clip, int destX, int destY, HDC, int, int,
                   int) override {
        glyphDraws.push_back(GlyphDraw{ch, glyph, clip, destX, destY});
    }
    void FillRect(int x, int y, int w, int h, DWORD, const RECT&, int, int, HDC) override {
        // Stored as edges, not sizes: x = 5, w = 10 is recorded as left 5, right 15.
        fills.push_back(RECT{x, y, x + w, y + h});
    }
    void FillSelection(int x, int y, int w, int h, const RECT&, int, int, HDC) override {
        selections.push_back(RECT{x, y, x + w, y + h});
    }
};

// The test's default format: "宋体" 9 points, black.
inline TFormatChar* TestFormat() {
    return TFormatCharTable::Instance().GetOrCreate(L"宋体", 9.0f, 0, kUnitPoint, 0xFF000000, 0);
}

// Glyphs of a text, owned by the test. '\x01' in the text stands for a 20 x 20 picture.
class GlyphStore {
public:
    explicit GlyphStore(TView* view) : view_(view) {}
    // The returned pointers stay valid while the store lives: growth of owned_ moves the
    // unique_ptrs, not the glyphs, so earlier lists survive later calls.
    TGlyphList Make(const std::wstring& text, TFormatChar* format = nullptr) {
        TGlyphList list;
        for (wchar_t ch : text) {
            if (ch == 1)
                owned_.emplace_back(new TGlyphImage(MissingFile(L"no\\such\\picture.png"), view_, 20, 20));
            else
                owned_.emplace_back(new TGlyphChar(ch, format ? format : TestFormat(), view_));
            list.push_back(owned_.back().get());
        }
        return list;
    }

private:
    TView* view_;
    std::vector<std::unique_ptr<TGlyph>> owned_;
};

// The text of a glyph list, a picture shown as '\x01'.
inline std::wstring TextOf(const TGlyphList& list) {
    std::wstring s;
    for (const TGlyph* g : list) s += g->IsImage() ? L'\x01' : g->GetText()[0];
    return s;
}
