// Interned character formats (face, size, style, colours) with their line metrics, and the process-wide table.
#pragma once
#include <windows.h>
#include <objidl.h>  // PROPID, IStream: not in the lean Windows headers
#include <gdiplus.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Style bits (the GDI+ font style values).
enum : int { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeout = 8 };
// Units of a format's size.
enum : int { kUnitPixel = 2, kUnitPoint = 3 };
// Apply flags of a derivation: which attributes come from the source format.
enum : int {
    kApplyFace = 0x01,
    kApplySize = 0x02,
    kApplyStyleSet = 0x04,
    kApplyStyleClear = 0x08,
    kApplyUnit = 0x10,
    kApplyTextColor = 0x20,
    kApplyBkColor = 0x40,
    kApplyAll = 0x77,
};

// One interned format; built and owned by TFormatCharTable, never changed after construction.
class TFormatChar {
public:
    std::wstring face;     // as first requested
    float size = 0;        // in the unit below
    float pixelSize = 0;   // the size in pixels
    int style = 0;         // kStyle* bits
    int unit = kUnitPoint;
    DWORD textColor = 0;   // ARGB
    DWORD bkColor = 0;     // ARGB; 0 = no background
    int lineHeight = 0;    // text-metric height + 7
    int ascent = 0;        // text-metric ascent
    int descent = 0;       // text-metric descent + 3

    BOOL IsEqual(const std::wstring& face, float size, int style, int unit, DWORD textColor, DWORD bkColor,
                 BOOL ignoreBk) const;
    BOOL IsEqual(const TFormatChar& other, BOOL ignoreBk) const {
        return IsEqual(other.face, other.size, other.style, other.unit, other.textColor, other.bkColor, ignoreBk);
    }

    // A GDI+ font at the pixel size (unit pixels). A face that GDI+ does not find falls back to
    // "宋体", then "Arial", then the generic sans-serif family, so that text never goes invisible.
    std::unique_ptr<Gdiplus::Font> MakeFont() const;
    // The GDI logical font matching MakeFont(); false when no font could be made.
    bool MakeLogFont(LOGFONTW* lf) const;
    // The GDI logical font of a GDI+ font, taken on a memory context compatible with the desktop's.
    static bool LogFontOf(const Gdiplus::Font& font, LOGFONTW* lf);

private:
    friend class TFormatCharTable;
    TFormatChar(const std::wstring& face, float size, int style, int unit, DWORD textColor, DWORD bkColor);
    // What the font check made of this format for ASCII and for other characters, once asked.
    TFormatChar* checkedAscii_ = nullptr;
    TFormatChar* checkedOther_ = nullptr;
};

// The process-wide table of formats (get-or-create) with the font check of characters.
class TFormatCharTable {
public:
    static TFormatCharTable& Instance();
    ~TFormatCharTable();

    TFormatChar* GetOrCreate(const std::wstring& face, float size, int style, int unit, DWORD textColor,
                             DWORD bkColor);
    // The face is first replaced when it cannot render the character (CheckFont).
    TFormatChar* Get(wchar_t ch, const std::wstring& face, float size, int style, int unit, DWORD textColor,
                     DWORD bkColor);
    // Get with the given format's values, remembered per format.
    TFormatChar* GetForChar(wchar_t ch, TFormatChar* format);
    // The face itself when it can render the character, else "Arial" (below 0x80) or "宋体".
    std::wstring CheckFont(wchar_t ch, const std::wstring& face);
    TFormatChar* Derive(const TFormatChar* base, const TFormatChar* source, int flags);
    TFormatChar* DeriveForChar(wchar_t ch, const TFormatChar* base, const TFormatChar* source, int flags);
    // Frees every format and empties the face sets; at library unload.
    void ReleaseAll();

private:
    TFormatCharTable() = default;
    std::vector<std::unique_ptr<TFormatChar>> formats_;
    std::set<std::wstring> ansiFaces_;
    std::set<std::wstring> gb2312Faces_;
    bool ansiFilled_ = false;
    bool gb2312Filled_ = false;
};

// Fixed faces and the default format of rows and of an empty paragraph's height.
extern const wchar_t kFaceSong[];   // "宋体"
extern const wchar_t kFaceArial[];  // "Arial"
TFormatChar* DefaultRowFormat();    // "宋体" 10 points, black, no background
