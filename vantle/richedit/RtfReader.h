// Reads RTF files of the editor's dialect (and standard RTF, best effort) into fonts, colours, runs and paragraphs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RtfFormat.h"

// Result codes of CRtfReader::ParseFile; anything but kRtfOk means the result must not be used.
enum : int {
    kRtfOk = 0,
    kRtfUnbalanced = 1,       // "}" without "{", or a keyword could not be applied
    kRtfGroupTooDeep = 2,     // a group's state could not be saved (nesting too deep)
    kRtfEndInGroup = 3,       // the file ended inside an open group
    kRtfBadHex = 4,           // a character after \' that is no hexadecimal digit
    kRtfEndInKeyword = 7,     // the file ended inside a control word
    kRtfCannotOpen = 8,       // the file could not be read
};

// Character attributes of a run as numbers into the file's tables (-1: none given).
struct TRtfRunFormat {
    int font = -1;          // \f: a number of the font table, else an index into its names
    int textColor = -1;     // colour number: 0 the table's empty entry, k its k-th colour
    int background = -1;    // colour number; 0 or less means no background
    int halfPoints = 0;     // \fs (0: none given)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// One run of text with one formatting, a paragraph break (text "\r") or a picture.
struct TRtfRun {
    int paragraph = 0;            // number of \par before it
    TRtfRunFormat format;
    std::wstring text;            // the run's characters; empty for a picture
    std::string pictureType;      // "pngblip", "jpegblip", "gifblip", "bmpblib", "emfblip", "wmetafile8"; empty for text
    std::string pictureHex;       // the picture's bytes as hexadecimal digits
    int goalWidth = 0;            // \picwgoal, \pichgoal (twips; 0: none given)
    int goalHeight = 0;
    int picWidth = 0;             // \picw, \pich: a metafile's size in hundredths of a millimetre
    int picHeight = 0;
    int iconParagraph = -1;       // paragraph offset when the picture is a paragraph icon
    int rawWidth = 0;             // \initcx, \initcy: raw 32-bit ARGB pixels when both are given
    int rawHeight = 0;

    bool IsPicture() const { return !pictureType.empty(); }
};

struct TRtfColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    uint32_t Argb() const {
        return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    }
};

struct TRtfParagraphState {
    int sl = 240;       // line spacing in twentieths of a point
    int slmult = 1;
};

class CRtfReader {
public:
    // Deepest group nesting accepted; deeper files fail with kRtfGroupTooDeep.
    static constexpr int kMaxGroupDepth = 1000;

    // Reads the whole file in binary mode and parses it.
    int ParseFile(const std::wstring& path);
    // Parses bytes already in memory (a clipboard block, for example).
    int ParseBytes(const std::string& bytes);

    const std::vector<std::wstring>& Fonts() const { return fonts_; }
    // The \f number of each font name (-1 where its entry had none).
    const std::vector<int>& FontNumbers() const { return fontNumbers_; }
    const std::vector<TRtfColor>& Colors() const { return colors_; }
    const std::vector<TRtfRun>& Runs() const { return runs_; }
    // One per \par and one more at the end of the file.
    const std::vector<TRtfParagraphState>& Paragraphs() const { return paragraphs_; }

    // A run's attributes as values: face "宋体" unless a font is named (by its number in the font
    // table; a number the table lacks counts as an index, the last name when too large), size
    // \fs / 2 whole points (12 when the file gives none or 0, at least 1), colours from black
    // followed by the file's colours.
    TRtfCharFormat ResolveFormat(const TRtfRunFormat& format) const;

private:
    enum Dest { kDestNormal, kDestSkip, kDestFontTable, kDestPicture, kDestOwn };
    enum Input { kInNormal, kInBinary, kInHex };
    struct Saved {
        Dest dest;
        Input input;
        int unicodeSkip;
    };

    void Reset();
    int Parse();
    int ParseKeyword();
    // kind -1: a word the reader does not know.
    int TranslateKeyword(int kind, int index, long long number, bool hasNumber, bool negative);
    void ApplyOwnKeyword(int index, int n, bool hasNumber, bool negative);
    int PushState();
    int PopState();
    void EndGroup(int depthBefore);
    void ParseChar(unsigned char byte);
    void TextByte(unsigned char byte);
    void EmitChar(wchar_t c);
    void FlushLead();
    void FlushRun();
    bool InTextDestination() const;

    // Input.
    const std::string* data_ = nullptr;
    size_t pos_ = 0;

    // Result.
    std::vector<std::wstring> fonts_;
    std::vector<int> fontNumbers_;
    std::vector<TRtfColor> colors_;
    std::vector<TRtfRun> runs_;
    std::vector<TRtfParagraphState> paragraphs_;

    // State.
    std::vector<Saved> stack_;
    int depth_ = 0;
    Dest dest_ = kDestNormal;
    Input input_ = kInNormal;
    long long binaryLeft_ = 0;
    int hexDigits_ = 0;
    int hexValue_ = 0;
    bool starPending_ = false;
    std::string named_;
    int namedDepth_ = 0;
    std::wstring fontName_;
    int fontNumber_ = -1;         // \f of the font table entry being read
    std::wstring pending_;
    int lead_ = -1;               // pending lead byte of a double-byte character
    int unicodeCount_ = 1;        // \uc: fallback bytes after each \u
    int unicodeSkip_ = 0;         // fallback bytes still to drop
    int rowPicCounter_ = 0;
    int paragraph_ = 0;
    TRtfRunFormat format_;
    TRtfParagraphState para_;
    TRtfColor channels_;
    std::string pictureType_;
    std::string pictureHex_;
    int goalWidth_ = 0, goalHeight_ = 0, rawWidth_ = 0, rawHeight_ = 0, picWidth_ = 0, picHeight_ = 0;
    int iconParagraph_ = -1;
};
