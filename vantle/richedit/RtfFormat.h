// Value records and helpers shared by the editor's RTF writer and reader.
#pragma once
#include <cstdint>
#include <string>

// Text bytes of the editor's RTF files are always in this code page, whatever the system's is.
constexpr unsigned kRtfCodePage = 936;

// Character attributes of a run as a document holds them (the identity of a character format).
struct TRtfCharFormat {
    std::wstring face = L"宋体";
    float size = 9.0f;              // points
    int style = 0;                  // 1 bold, 2 italic, 4 underline, 8 strike-out
    uint32_t textColor = 0xFF000000;
    uint32_t background = 0;        // ARGB; 0 means no background

    bool operator==(const TRtfCharFormat& o) const {
        return face == o.face && size == o.size && style == o.style && textColor == o.textColor &&
               background == o.background;
    }
    bool operator!=(const TRtfCharFormat& o) const { return !(*this == o); }
};

enum : int { kRtfBold = 1, kRtfItalic = 2, kRtfUnderline = 4, kRtfStrike = 8 };

// A picture as a picture glyph hands it to the writer.
struct TRtfPictureData {
    std::string hex;           // the file's bytes, two lower-case hexadecimal digits each
    std::wstring extension;    // text after the file name's last "."
    int naturalWidth = 0;      // the picture's own pixel size
    int naturalHeight = 0;
    int displayWidth = 0;      // the size it is shown at, in pixels
    int displayHeight = 0;
};

// Picture-type control word for a file extension (any case); empty when the dialect has none.
// Enhanced metafiles are "emfblip", Windows metafiles "wmetafile8".
std::string RtfPictureTypeForExtension(const std::wstring& extension);
// Picture-type control word found from the first bytes of the hexadecimal data (the format's
// signature); empty when unknown. A Windows metafile, with or without its placeable header, is
// "wmetafile8", an enhanced metafile "emfblip".
std::string RtfPictureTypeForData(const std::string& hex);
// Hexadecimal digits of a placeable header in front of a Windows metafile (44), else 0.
size_t RtfPlaceableHeaderDigits(const std::string& hex);
// File extension (without the dot) for a picture-type control word as the reader reports it.
std::wstring RtfExtensionForPictureType(const std::string& type);
// Decodes hexadecimal text pair by pair: a pair that does not start with a digit gives 0, an odd last digit is dropped.
std::string RtfHexToBytes(const std::string& hex);
