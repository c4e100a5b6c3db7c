// Picture glyphs: still pictures drawn from the surface's picture cache, animated ones frame by frame.
#pragma once
#include <windows.h>
#include <objidl.h>  // PROPID, IStream: not in the lean Windows headers
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "Glyph.h"

class TGlyphImage : public TGlyph {
public:
    std::wstring path;
    int naturalWidth = 0;
    int naturalHeight = 0;
    int currentFrame = 0;
    int frameCount = 0;              // 0: not loaded; 1: still picture or metafile
    std::vector<UINT> frameStarts;   // milliseconds from the first frame
    std::unique_ptr<Gdiplus::Image> image;  // animated pictures only
    DWORD lastChange = 0;            // tick count of the last frame change; 0 before the first drawing
    UINT duration = 0;               // milliseconds the current frame stays
    UINT timerId = 0;                // unique among the live pictures (AnimationTimerIds)
    int cellX = -1, cellY = -1, cellPage = 0;

    // width, height: the display size.
    TGlyphImage(const std::wstring& path, TView* view, int width, int height);
    ~TGlyphImage() override;
    void SetSize(int w, int h) override;
    void Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) override;
    BOOL IsImage() const override { return TRUE; }
    wchar_t TextUnit() const override { return 0; }
    BOOL HasFile() const override { return TRUE; }
    void GetPictureData(std::string& hex, std::wstring& ext, SIZE& natural, SIZE& display,
                        int& frames) const override;

    // Moves an animated picture to its next frame when the current one is due at `now`.
    void AdvanceFrame(DWORD now);
    // The clock that drawing reads; GetTickCount unless replaced (null restores it).
    static void SetClock(DWORD (*clock)());

private:
    void Load();
    void TakeCell();
};
