// The editor's memory drawing surface: a glyph atlas of pre-rendered characters and still pictures in
// 32-bit memory pages, blended to the target; fills; animated pictures with their timers.
#pragma once
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "GlyphFonts.h"
#include "Raii.h"
#include "View.h"

class TViewMem : public TView {
public:
    // One atlas page: pixels in a 32-bit memory context and one occupancy byte per pixel.
    struct Page {
        int width = 0;
        int height = 0;
        std::vector<BYTE> occupancy;  // row by row; 1 used, 0 free
        // Per row: where its free end begins and its longest free run before that, so that finding
        // room skips the rows that cannot hold a cell.
        std::vector<int> freeEnd;
        std::vector<int> innerRun;
        int FreeRun(int y) const { return std::max(innerRun[y], width - freeEnd[y]); }
        raii::SurfaceDc dc;           // at least width x height, transparent where no cell is drawn
        int surfaceWidth = 0;
        int surfaceHeight = 0;
    };

    HWND owner = nullptr;  // receives the animation timers
    std::unordered_map<wchar_t, std::vector<TGlyphCell>> glyphCells;
    std::map<std::wstring, std::vector<TImageCell>> imageCells;
    std::map<UINT, RECT> animationRects;
    int masked = 0;  // non-zero: every character is drawn as "*"
    std::vector<Page> pages;
    int maxPageWidth = 1024;
    int maxPageHeight = 1024;

    TViewMem();
    ~TViewMem() override;
    TViewMem(const TViewMem&) = delete;
    TViewMem& operator=(const TViewMem&) = delete;

    void DrawGlyph(wchar_t ch, TFormatChar* format, const RECT& glyph, const RECT& clip, int destX, int destY,
                   HDC target, int cellX, int cellY, int page) override;
    void FillRect(int x, int y, int width, int height, DWORD argb, const RECT& area, int destX, int destY,
                  HDC target) override;
    void FillSelection(int x, int y, int width, int height, const RECT& area, int destX, int destY,
                       HDC target) override;
    void FillRectColor(DWORD argb, const RECT& rect, const RECT& area, int destX, int destY, HDC target) override;
    void DrawImageCell(const std::wstring& path, const RECT& picture, const RECT& area, int destX, int destY,
                       HDC target, int cellX, int cellY, int page) override;
    void DrawImage(Gdiplus::Image* image, const RECT& picture, const RECT& area, int destX, int destY, HDC target,
                   UINT duration, UINT timerId) override;
    TGlyphCell GetGlyphCell(wchar_t ch, TFormatChar* format) override;
    TImageCell GetImageCell(const std::wstring& path, int width, int height) override;
    void ReleaseImageCell(const std::wstring& path, int width, int height) override;
    void ReleaseGlyphCell(wchar_t, TFormatChar*) override {}

    // The rectangle last drawn for an animated picture's timer; empty for an unknown id.
    RECT GetTimerRect(UINT timerId) const;

private:
    RECT FindRoom(int w, int h, int* page);
    int GrowPage(int page);  // index of the grown page, -1 when no memory
    bool PlaceCell(int w, int h, int* cellX, int* cellY, int* page);
    void MarkCell(int page, int cellX, int cellY, int w, int h, BYTE value);
    void FreeCell(int page, int cellX, int cellY, int w, int h);
    // Draws the character's cell into the 32-bit surface `dc` with its top-left corner at (x, y), where
    // the surface is transparent; false when it could not be drawn.
    bool RenderCell(wchar_t ch, const TGlyphCell& cell, HDC dc, int x, int y);
    // Draws the cell's pixels into its place in the atlas when that has not happened yet.
    void EnsureRendered(wchar_t ch, TGlyphCell& cell);
    TGlyphCell* FindGlyphCell(wchar_t ch, const TFormatChar* format);
    void UpdateFreeRuns(Page& page, int fromRow, int toRow);
    void NoteUsed(Page& page, int y, int x0, int x1);
    void Fill(const RECT& rect, DWORD argb, const RECT& area, int destX, int destY, HDC target);
    int FullPageWidth() const { return (maxPageWidth / 50) * 50; }
    int FullPageHeight() const { return (maxPageHeight / 50) * 50; }

    GlyphFonts fonts_;
    raii::MemDc scratch_;  // selects the bitmap a character is drawn into
};
