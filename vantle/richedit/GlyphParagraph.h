// A paragraph: glyphs up to and including its paragraph mark, laid out in rows, with icon and link areas.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "GlyphRow.h"

class TGlyphImage;

// One character of a detected link: its rectangle in document coordinates and the whole link as typed.
struct TLinkArea {
    RECT rect;
    std::wstring url;
};

class TGlyphParagraph : public TGlyph {
public:
    std::vector<TGlyphRow> rows;
    TGlyphImage* icon = nullptr;  // not owned
    int wrap = 1;
    float factor = 1.0f;
    int alignment = 0;
    std::vector<TLinkArea> links;
    int linkDetection = 1;

    TGlyphParagraph(int width, TView* view);
    SIZE GetSize() const override;
    void Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) override;
    int Length() const override;
    std::wstring GetText() const override;

    // Row and offset of a glyph index; on a row border the hint decides between the two rows.
    void Locate(int index, int* row, int* offset, int hint) const;
    // The same, a border always going to the later row.
    void LocateForward(int index, int* row, int* offset) const;
    // Inserts glyphs at index; paragraphs split off after inserted CR glyphs go to splits.
    void InsertGlyphs(int index, std::vector<TGlyphParagraph>& splits, const TGlyphList& list);
    // Removes count glyphs from index into removed (not destroyed) and re-fills the rows.
    void RemoveGlyphs(int index, int count, TGlyphList& removed);
    void Reflow();
    void ReflowWithSettings();
    void Layout();
    int NaturalWidth() const;
    BOOL HitTestPoint(int* index, int* rowHint, BOOL half, int px, int py) const;
    POINT CaretPoint(int index, int rowHint) const;
    SIZE CaretSize(int index, int rowHint = 0) const;
    int RowHeightAt(int index, int rowHint) const;
    BOOL GlyphRectAt(int index, int rowHint, RECT* rect) const;
    TGlyph* GlyphAt(int index) const;
    void GetAllGlyphs(TGlyphList& list) const;
    void CopyGlyphRange(int start, int count, TGlyphList& list) const;
    BOOL IsEmpty() const;
    int ContentEnd() const;
    BOOL IsCRAt(int index) const;
    TFormatChar* FormatAt(int index, int rowHint = 0) const;
    void ApplyFormatRange(int start, TFormatChar* source, int flags, int count, TFormatMap& oldFormats);
    void RestoreFormats(int start, const TFormatMap& oldFormats, int count);
    BOOL ResizeGlyphAt(int index, int rowHint, int w, int h);
    void SetWrap(int flag, int newWidth);
    void SetWrapFlag(int flag);
    BOOL SetLineHeight(float f);
    BOOL SetAlignment(int a);
    BOOL SetIcon(TGlyphImage* image);
    void AppendRowsOf(const TGlyphParagraph& other);
    void DrawSelection(TView* view, HDC target, const RECT& clip, int destX, int destY, int start, int count) const;
    // Recomputes the link areas from the text (when link detection is on).
    void DetectLinks();
    // The same after the paragraph moved: areas found for its content since its last change only move
    // with it; otherwise they are found again.
    void FollowLinks();

private:
    // Where the link areas were found, while they still match the rows.
    bool linksFresh_ = false;
    POINT linkOrigin_ = {0, 0};
    TGlyphRow NewRow() const;
    int Indent() const;
};
