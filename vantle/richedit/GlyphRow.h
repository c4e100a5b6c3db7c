// One laid-out line of a paragraph: glyph pointers, tab stops, bearings, alignment, baseline and hit tests.
#pragma once
#include <windows.h>

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "Glyph.h"

class TFormatChar;

using TGlyphList = std::vector<TGlyph*>;
// Glyphs waiting for a row: taken from the front, further glyphs joining at the back.
using TGlyphQueue = std::deque<TGlyph*>;
using TGlyphSet = std::set<const TGlyph*>;
using TFormatMap = std::map<TGlyph*, TFormatChar*>;

// Distance of the tab stops in pixels.
extern const int kTabStop;

class TGlyphRow : public TGlyph {
public:
    TGlyphList glyphs;  // not owned
    int wrap = 1;
    float factor = 1.0f;
    int alignment = 0;  // 0 left, 1 centre, 2 right
    int maxDescent = 0;
    int baseline = 0;
    int minDescent = 0;
    int contentRight = 0;

    explicit TGlyphRow(TView* view = nullptr);
    SIZE GetSize() const override;
    void Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) override;
    int Length() const override { return static_cast<int>(glyphs.size()); }
    BOOL HitTest(int px, int py, int* index, BOOL half) const override;

    // Inserts the pending glyphs at insertPos (-1: end) and keeps what fits; the rest goes back to pending.
    // A CR glyph of hardBreaks ends the row after itself and sets *hit. Returns the final x.
    int Fill(TGlyphList& pending, const TGlyphSet& hardBreaks, int* hit, int xOffset, int insertPos);
    // The same pass over the row's glyphs followed by the queue: glyphs that fit are taken from its front,
    // the row's own glyphs that no longer fit go back to its front. Costs what the row keeps, not what waits.
    int FillFrom(TGlyphQueue& pending, const TGlyphSet& hardBreaks, int* hit, int xOffset);
    // Trial pass of pending + the row's glyphs without width limit, up to the first hard break;
    // the glyphs after it become pending. Returns the row's x + the final x.
    int MeasureUnbounded(TGlyphList& pending, const TGlyphSet& hardBreaks, int xOffset) const;
    // Height, baseline, descents and glyph positions.
    void Measure();
    BOOL RemoveGlyphs(int start, int* count, TGlyphList& removed);
    void AppendGlyphsTo(TGlyphList& list) const { list.insert(list.end(), glyphs.begin(), glyphs.end()); }
    void CopyGlyphs(int start, int* count, TGlyphList& list) const;
    POINT CaretPoint(int index) const;
    SIZE GlyphSizeAt(int index) const;
    TFormatChar* FormatAt(int* index) const;
    void ApplyFormatRange(TFormatChar* source, int flags, int start, int* count, TFormatMap& oldFormats);
    void RestoreFormats(const TFormatMap& oldFormats, int start, int* count);
    BOOL GlyphRect(int index, RECT* rect) const;
    BOOL ResizeGlyph(int index, int w, int h);
    void DrawSelection(TView* view, HDC target, int dx, int dy, const RECT& clip, int destX, int destY, int start,
                       int* count) const;

    // Shift of a glyph with left bearing a after a glyph with right bearing c.
    static int BearingAdjust(int a, int c);
};
