// The editor's abstract drawing surface: glyph and picture cells, fills and picture drawing.
#pragma once
#include <windows.h>
#include <objidl.h>  // PROPID, IStream: not in the lean Windows headers
#include <gdiplus.h>

#include <string>

class TFormatChar;

// A character rendered in one format: its cell in the atlas and its widths.
struct TGlyphCell {
    int cellWidth = 0;
    int cellHeight = 0;
    int cellX = -1;
    int cellY = -1;
    int useCount = 1;
    int page = 0;
    float a = 0, b = 0, c = 0;  // ABC widths
    TFormatChar* format = nullptr;
    int advance = 0;
    int lineHeight = 0;
    bool rendered = false;  // the cell's pixels are drawn, on the cell's first use
};

// A picture file scaled to one display size: its cell in the atlas and its own size.
struct TImageCell {
    int width = 0;
    int height = 0;
    int cellX = -1;
    int cellY = -1;
    int useCount = 1;
    int page = 0;
    std::wstring path;
    int naturalWidth = 0;
    int naturalHeight = 0;
};

// Every drawing call receives an area in document coordinates and the point (destX, destY) of the
// target where the area's top-left corner lands; nothing outside the area is painted.
// The base surface draws nothing and hands out default records.
class TView {
public:
    virtual ~TView() = default;
    virtual void DrawGlyph(wchar_t ch, TFormatChar* format, const RECT& glyph, const RECT& clip, int destX, int destY,
                           HDC target, int cellX, int cellY, int page) {}
    virtual void FillRect(int x, int y, int width, int height, DWORD argb, const RECT& area, int destX, int destY,
                          HDC target) {}
    virtual void FillSelection(int x, int y, int width, int height, const RECT& area, int destX, int destY,
                               HDC target) {}
    virtual void FillRectColor(DWORD argb, const RECT& rect, const RECT& area, int destX, int destY, HDC target) {}
    virtual void DrawImageCell(const std::wstring& path, const RECT& picture, const RECT& area, int destX, int destY,
                               HDC target, int cellX, int cellY, int page) {}
    // Draws the image's active frame; arms the owner's timer for the duration when it is not 0.
    virtual void DrawImage(Gdiplus::Image* image, const RECT& picture, const RECT& area, int destX, int destY,
                           HDC target, UINT duration, UINT timerId) {}
    virtual TGlyphCell GetGlyphCell(wchar_t ch, TFormatChar* format);
    virtual TImageCell GetImageCell(const std::wstring& path, int width, int height) { return TImageCell(); }
    virtual void ReleaseImageCell(const std::wstring& path, int width, int height) {}
    virtual void ReleaseGlyphCell(wchar_t ch, TFormatChar* format) {}
};
