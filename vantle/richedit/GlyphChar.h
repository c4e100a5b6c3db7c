// A character glyph: one character in an interned format, drawn from the surface's glyph atlas.
#pragma once
#include <windows.h>

#include <string>

#include "Glyph.h"

// One character (tab, LF, CR or printable) in an interned format, drawn from the surface's atlas.
class TGlyphChar : public TGlyph {
public:
    wchar_t character = 0;
    float a = 0, b = 0, c = 0;  // ABC widths
    TFormatChar* format = nullptr;  // interned, not owned
    int cellX = -1, cellY = -1, cellPage = 0;

    TGlyphChar(wchar_t ch, TFormatChar* format, TView* view);
    ~TGlyphChar() override;
    void SetSize(int w, int h) override;
    void Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) override;
    BOOL IsTab() const override { return character == 9; }
    BOOL IsCR() const override { return character == 13; }
    BOOL IsLF() const override { return character == 10; }
    TFormatChar* GetFormat() const override { return format; }
    void SetFormat(TFormatChar* f) override;
    BOOL ApplyFormat(TFormatChar* source, int flags) override;
    std::wstring GetText() const override { return std::wstring(1, character); }
    wchar_t TextUnit() const override { return character; }
    int LeftBearing() const override { return static_cast<int>(a); }
    int RightBearing() const override { return static_cast<int>(c); }

private:
    void TakeFormat(TFormatChar* f);
};
