// Fonts of the formats a surface renders: their GDI+ fonts and the characters' ABC widths, made once.
#pragma once
#include <windows.h>
#include <objidl.h>  // PROPID, IStream: not in the lean Windows headers
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "Raii.h"

class TFormatChar;

// One GDI+ font per format and, shared by the formats that differ only in colour, one GDI font with the
// ABC widths of the characters measured so far: measuring a character costs one font call, once.
class GlyphFonts {
public:
    GlyphFonts() = default;
    GlyphFonts(const GlyphFonts&) = delete;
    GlyphFonts& operator=(const GlyphFonts&) = delete;

    // The format's GDI+ font (TFormatChar::MakeFont); null when none could be made.
    const Gdiplus::Font* FontOf(const TFormatChar* format);
    // ABC widths (GetCharABCWidthsFloatW) of the character in that font; false when there is no font.
    bool AbcWidths(const TFormatChar* format, wchar_t ch, ABCFLOAT* abc);

private:
    struct Face {
        raii::Font gdi;
        std::unordered_map<wchar_t, ABCFLOAT> abc;
    };
    struct Entry {
        std::wstring face;  // the format's identity, checked on every lookup
        float size = 0;
        int style = 0;
        int unit = 0;
        std::unique_ptr<Gdiplus::Font> font;
        Face* metrics = nullptr;  // null when the font has no GDI form
    };
    Entry& EntryOf(const TFormatChar* format);

    std::unordered_map<const TFormatChar*, Entry> formats_;
    std::map<std::wstring, std::unique_ptr<Face>> faces_;  // by the GDI font's description
    raii::MemDc measure_;             // a memory context compatible with the screen
    HFONT selected_ = nullptr;        // the font selected into it
};
