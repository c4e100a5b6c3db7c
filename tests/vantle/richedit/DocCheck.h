// Checks shared by the document tests: the structural invariants of a document and comparable snapshots.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Doc.h"
#include "DocCmd.h"
#include "GlyphImage.h"

// Every paragraph but the last ends with exactly one CR and holds no other; caret and anchor lie inside
// the document and never after a paragraph mark; rows hold each glyph once, stacked without gaps, and fit
// their width when wrapping; the paragraphs share one width and the document's switches and are stacked
// without gaps.
inline ::testing::AssertionResult DocIsSound(const TDoc& doc) {
    if (doc.paragraphs.empty()) return ::testing::AssertionFailure() << "no paragraphs";
    const int n = static_cast<int>(doc.paragraphs.size());
    std::set<const TGlyph*> seen;
    int docY = 0;
    for (int i = 0; i < n; ++i) {
        const TGlyphParagraph& p = doc.paragraphs[i];
        TGlyphList glyphs;
        p.GetAllGlyphs(glyphs);
        int crs = 0;
        for (size_t k = 0; k < glyphs.size(); ++k) {
            if (glyphs[k]->IsCR()) {
                ++crs;
                if (k + 1 != glyphs.size())
                    return ::testing::AssertionFailure() << "paragraph " << i << ": CR at " << k << " of " << glyphs.size();
            }
            if (!seen.insert(glyphs[k]).second)
                return ::testing::AssertionFailure() << "paragraph " << i << ": glyph " << k << " shown twice";
        }
        if (i + 1 < n && crs != 1) return ::testing::AssertionFailure() << "paragraph " << i << " has " << crs << " CR";
        if (i + 1 == n && crs != 0) return ::testing::AssertionFailure() << "the last paragraph ends with a CR";
        int rowY = 0;
        for (size_t r = 0; r < p.rows.size(); ++r) {
            if (p.rows.size() > 1 && p.rows[r].glyphs.empty())
                return ::testing::AssertionFailure() << "paragraph " << i << ": empty row " << r;
            // A row holds more than one visible glyph only when they fit (the CR takes no room).
            size_t visible = p.rows[r].glyphs.size() - (!p.rows[r].glyphs.empty() && p.rows[r].glyphs.back()->IsCR());
            if (p.wrap && visible > 1 && p.rows[r].contentRight > p.rows[r].width)
                return ::testing::AssertionFailure() << "paragraph " << i << " (width " << p.width << ", wrap " << p.wrap << "): row " << r << " overflows: " << p.rows[r].contentRight << " > " << p.rows[r].width << ", row wrap " << p.rows[r].wrap;
            if (p.rows[r].y != rowY) return ::testing::AssertionFailure() << "paragraph " << i << ": row " << r << " at y " << p.rows[r].y;
            rowY += p.rows[r].height;
        }
        if (!p.rows.empty() && p.height != rowY) return ::testing::AssertionFailure() << "paragraph " << i << " height";
        if (p.wrap != doc.wordWrap || p.linkDetection != doc.linkDetection)
            return ::testing::AssertionFailure() << "paragraph " << i << ": wrap or link switch differs from the document's";
        if (p.width != doc.paragraphs[0].width)
            return ::testing::AssertionFailure() << "paragraph " << i << " is " << p.width << " wide, paragraph 0 "
                                                 << doc.paragraphs[0].width;
        if (p.y != docY) return ::testing::AssertionFailure() << "paragraph " << i << " at y " << p.y << ", expected " << docY;
        docY += p.height;
    }
    for (const TDocPos* pos : {&doc.caret, &doc.anchor}) {
        const char* which = pos == &doc.caret ? "caret" : "anchor";
        if (pos->para < 0 || pos->para >= n) return ::testing::AssertionFailure() << which << " paragraph " << pos->para;
        int end = doc.paragraphs[pos->para].ContentEnd();
        if (pos->index < 0 || pos->index > end)
            return ::testing::AssertionFailure() << which << " (" << pos->para << "," << pos->index << ") past " << end;
    }
    return ::testing::AssertionSuccess();
}

// What a document holds, glyph objects included: equal snapshots mean the same text in the same objects
// with the same formats, picture sizes, line heights and icons.
struct DocSnapshot {
    struct Para {
        std::vector<const TGlyph*> glyphs;
        std::vector<const TFormatChar*> formats;
        std::vector<std::pair<int, int>> pictureSizes;
        float factor = 1.0f;
        const TGlyphImage* icon = nullptr;
        bool operator==(const Para& o) const {
            return glyphs == o.glyphs && formats == o.formats && pictureSizes == o.pictureSizes &&
                   factor == o.factor && icon == o.icon;
        }
    };
    std::vector<Para> paragraphs;
    std::wstring text;
    bool operator==(const DocSnapshot& o) const { return paragraphs == o.paragraphs && text == o.text; }
};

inline DocSnapshot Snapshot(TDoc& doc) {
    DocSnapshot s;
    for (const TGlyphParagraph& p : doc.paragraphs) {
        DocSnapshot::Para sp;
        TGlyphList glyphs;
        p.GetAllGlyphs(glyphs);
        for (const TGlyph* g : glyphs) {
            sp.glyphs.push_back(g);
            sp.formats.push_back(g->GetFormat());
            if (g->IsImage()) sp.pictureSizes.emplace_back(g->width, g->height);
        }
        sp.factor = p.factor;
        sp.icon = p.icon;
        s.paragraphs.push_back(sp);
    }
    s.text = doc.GetText();
    return s;
}

// The document's text with CR shown as '|' and pictures as '#', for readable expectations.
inline std::wstring Shown(TDoc& doc) {
    std::wstring s;
    for (const TGlyphParagraph& p : doc.paragraphs) {
        TGlyphList glyphs;
        p.GetAllGlyphs(glyphs);
        for (const TGlyph* g : glyphs) s += g->IsImage() ? L'#' : g->IsCR() ? L'|' : g->GetText()[0];
    }
    return s;
}

// Undo groups above the floor of a new history: the first group of the process can never be undone.
inline void LeaveFirstGroup() {
    if (UndoGroupCounter() < 2) UndoGroupCounter() = 2;
}
