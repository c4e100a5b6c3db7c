// A small value-record document for the RTF tests: writes it as the editor's documents are written
// and flattens both it and a reading result into comparable characters, pictures and paragraphs.
#pragma once
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RtfReader.h"
#include "RtfWriter.h"

struct TestItem {
    TRtfCharFormat format;
    std::wstring text;         // one run of text; empty for a picture
    TRtfPictureData picture;
};

struct TestParagraph {
    float factor = 1.0f;
    TRtfPictureData icon;      // empty hex: no icon
    std::vector<TestItem> items;
};

struct TestDoc {
    std::vector<TestParagraph> paragraphs;
};

// Bytes as two lower-case hexadecimal digits each, as pictures travel in the files.
inline std::string BytesToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

inline TestItem Text(const std::wstring& text, const TRtfCharFormat& format = TRtfCharFormat()) {
    TestItem i;
    i.format = format;
    i.text = text;
    return i;
}

inline TestItem Picture(const TRtfPictureData& p) {
    TestItem i;
    i.picture = p;
    return i;
}

inline TRtfCharFormat Format(const std::wstring& face, float size, int style, uint32_t color, uint32_t background) {
    TRtfCharFormat f;
    f.face = face;
    f.size = size;
    f.style = style;
    f.textColor = color;
    f.background = background;
    return f;
}

// Faces and colours sorted, every character written as a run of its own, paragraphs separated by \par.
inline bool WriteTestDoc(const std::wstring& path, const TestDoc& doc) {
    CRtfWriter w;
    if (!w.Open(path)) return false;
    w.SetResolution(96, 96);
    std::set<std::wstring> faces;
    std::set<uint32_t> colors;
    for (const TestParagraph& p : doc.paragraphs) {
        for (const TestItem& i : p.items) {
            if (i.text.empty()) continue;
            faces.insert(i.format.face);
            colors.insert(i.format.textColor);
            colors.insert(i.format.background);
        }
    }
    w.WriteHeader();
    w.WriteFontTable(std::vector<std::wstring>(faces.begin(), faces.end()));
    w.WriteColorTable(std::vector<uint32_t>(colors.begin(), colors.end()));
    for (size_t n = 0; n < doc.paragraphs.size(); ++n) {
        const TestParagraph& p = doc.paragraphs[n];
        if (n > 0) w.WriteParagraphBreak();
        w.BeginParagraph(p.factor);
        if (!p.icon.hex.empty()) w.WritePicture(p.icon, static_cast<int>(n));
        for (const TestItem& i : p.items) {
            if (i.text.empty()) {
                w.WritePicture(i.picture, -1);
                continue;
            }
            for (wchar_t c : i.text) w.WriteRun(i.format, std::wstring(1, c));
        }
    }
    w.WriteEnd();
    return w.Depth() == 0;
}

// What a document or a reading result comes to: text with "\r" between paragraphs, the format of
// every other character, the pictures in order, and the paragraphs' line spacings.
struct Flat {
    std::wstring text;
    std::vector<TRtfCharFormat> formats;
    std::vector<std::string> pictures;  // "type hex goalW goalH icon"
    std::vector<int> spacings;
};

inline std::string PictureKey(const std::string& type, const std::string& hex, int gw, int gh, int icon) {
    return type + " " + hex + " " + std::to_string(gw) + " " + std::to_string(gh) + " " + std::to_string(icon);
}

inline Flat FlattenDoc(const TestDoc& doc) {
    Flat f;
    for (size_t n = 0; n < doc.paragraphs.size(); ++n) {
        const TestParagraph& p = doc.paragraphs[n];
        if (n > 0) f.text += L'\r';
        f.spacings.push_back(static_cast<int>(p.factor * 240));
        auto pic = [&](const TRtfPictureData& d, int icon) {
            std::string type = RtfPictureTypeForExtension(d.extension);
            if (type.empty()) type = RtfPictureTypeForData(d.hex);
            f.pictures.push_back(PictureKey(type, d.hex, d.displayWidth * 15, d.displayHeight * 15, icon));
        };
        if (!p.icon.hex.empty()) pic(p.icon, static_cast<int>(n));
        for (const TestItem& i : p.items) {
            if (i.text.empty()) {
                pic(i.picture, -1);
                continue;
            }
            for (wchar_t c : i.text) {
                f.text += c;
                TRtfCharFormat fmt = i.format;
                fmt.size = static_cast<float>(static_cast<int>(fmt.size));
                f.formats.push_back(fmt);
            }
        }
    }
    return f;
}

inline Flat FlattenReading(const CRtfReader& r) {
    Flat f;
    for (const TRtfRun& run : r.Runs()) {
        if (run.IsPicture()) {
            f.pictures.push_back(PictureKey(run.pictureType, run.pictureHex, run.goalWidth, run.goalHeight, run.iconParagraph));
            continue;
        }
        f.text += run.text;
        if (run.text == L"\r") continue;
        for (size_t i = 0; i < run.text.size(); ++i) f.formats.push_back(r.ResolveFormat(run.format));
    }
    for (const TRtfParagraphState& p : r.Paragraphs()) f.spacings.push_back(p.sl);
    return f;
}
