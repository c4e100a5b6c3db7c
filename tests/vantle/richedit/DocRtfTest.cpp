// Documents saved as RTF and loaded back: round trips of text, formats, line heights, icons and
// pictures, selections, insertion at the caret with one undo step, and damaged files.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "AppFiles.h"
#include "CodePage.h"
#include "Doc.h"
#include "FileIo.h"
#include "FormatChar.h"
#include "GlyphChar.h"
#include "GlyphImage.h"
#include "PictureFiles.h"
#include "RtfReader.h"
#include "TempDir.h"
#include "ViewMem.h"

namespace {

struct Piece {
    std::wstring text;  // empty: the picture below
    const wchar_t* face = L"宋体";
    float size = 9;
    int style = 0;
    DWORD color = 0xFF000000;
    DWORD background = 0;
    int picture = -1;  // index into the test's picture files
};

struct Para {
    float factor = 1.0f;
    int icon = -1;  // index into the test's picture files
    std::vector<Piece> pieces;
};

struct DocCase {
    const char* name;
    std::vector<Para> paras;
};

Piece T(const std::wstring& text, const wchar_t* face = L"宋体", float size = 9, int style = 0,
        DWORD color = 0xFF000000, DWORD background = 0) {
    Piece p;
    p.text = text;
    p.face = face;
    p.size = size;
    p.style = style;
    p.color = color;
    p.background = background;
    return p;
}

Piece Pic(int index) {
    Piece p;
    p.picture = index;
    return p;
}

Para P(std::vector<Piece> pieces, float factor = 1.0f, int icon = -1) {
    Para p;
    p.pieces = std::move(pieces);
    p.factor = factor;
    p.icon = icon;
    return p;
}

// A document, a window-less memory surface and the picture files the cases use.
class DocRtfTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner_);
        view_.owner = owner_;
        ASSERT_TRUE(WriteSolidPng(pictures_[0] = dir_.File(L"red.png"), 20, 10, 0xFFFF0000));
        ASSERT_TRUE(WriteSolidPng(pictures_[1] = dir_.File(L"icon.png"), 18, 18, 0xFF00FF00));
        std::string gif = BuildGif(8, 8, {0, 1}, {10, 20});
        ASSERT_TRUE(WriteWholeFile(pictures_[2] = dir_.File(L"anim.gif"), gif.data(), gif.size()));
    }
    void TearDown() override {
        // The picture files that the loads made in the temporary folder; the documents are gone.
        for (const std::wstring& f : created_) ::DeleteFileW(f.c_str());
        if (owner_) ::DestroyWindow(owner_);
    }

    static std::wstring TempFolder() { return GetExeFolder() + L"KvDataSTemp\\"; }
    // Remembers the document's picture files that lie in the temporary folder.
    void Track(const TDoc& doc) {
        auto keep = [this](const TGlyph* g) {
            auto* image = dynamic_cast<const TGlyphImage*>(g);
            if (image && image->path.compare(0, TempFolder().size(), TempFolder()) == 0) created_.insert(image->path);
        };
        for (const TGlyphParagraph& p : doc.paragraphs) {
            keep(p.icon);
            TGlyphList glyphs;
            p.GetAllGlyphs(glyphs);
            for (const TGlyph* g : glyphs) keep(g);
        }
    }

    void Build(TDoc& doc, const DocCase& c) {
        for (size_t n = 0; n < c.paras.size(); ++n) {
            const Para& p = c.paras[n];
            if (n > 0) doc.InsertString(L"\r", &view_);
            for (const Piece& piece : p.pieces) {
                if (piece.picture >= 0) {
                    doc.InsertImage(pictures_[piece.picture], &view_, 30, 15);
                    continue;
                }
                doc.format = TFormatCharTable::Instance().GetOrCreate(piece.face, piece.size, piece.style, kUnitPoint,
                                                                      piece.color, piece.background);
                doc.InsertString(piece.text, &view_);
            }
        }
        for (size_t n = 0; n < c.paras.size(); ++n) {
            const Para& p = c.paras[n];
            doc.SetParagraphLineHeight(static_cast<int>(n), p.factor, FALSE);
            if (p.icon >= 0) {
                doc.caret.para = static_cast<int>(n);
                doc.caret.index = 0;
                doc.SetLineIcon(pictures_[p.icon], &view_, TRUE);
            }
        }
        doc.Restack();
    }

    TempDir dir_;
    HWND owner_ = nullptr;
    TViewMem view_;
    std::wstring pictures_[3];
    std::set<std::wstring> created_;
};

std::string PictureKey(const TGlyph* g) {
    std::string hex;
    std::wstring ext;
    SIZE natural, display;
    int frames = 0;
    g->GetPictureData(hex, ext, natural, display, frames);
    return hex + " " + std::to_string(display.cx) + "x" + std::to_string(display.cy);
}

// Everything a document shows: per paragraph its line height, icon, and each glyph with its format.
std::vector<std::string> Snapshot(const TDoc& doc) {
    std::vector<std::string> out;
    for (const TGlyphParagraph& p : doc.paragraphs) {
        out.push_back("para " + std::to_string(p.factor) + " icon " + (p.icon ? PictureKey(p.icon) : "-"));
        TGlyphList glyphs;
        p.GetAllGlyphs(glyphs);
        for (const TGlyph* g : glyphs) {
            if (g->IsImage()) {
                out.push_back("pic " + PictureKey(g));
                continue;
            }
            std::wstring t = g->GetText();
            const TFormatChar* f = g->GetFormat();
            std::string line = "char " + std::to_string(t.empty() ? -1 : static_cast<int>(t[0]));
            if (f)
                line += " " + WideToUtf8(f->face) + " " + std::to_string(f->size) + " " + std::to_string(f->style) +
                        " " + std::to_string(f->textColor) + " " + std::to_string(f->bkColor);
            out.push_back(line);
        }
    }
    return out;
}

std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

const DocCase kCases[] = {
    {"Chinese", {P({T(L"你好，世界。中文日记")})}},
    {"Ascii", {P({T(L"Hello, world! {braces} \\back\\ and\ttab 0123")})}},
    {"EuroSign", {P({T(L"price € 5 and €€")})}},
    {"OutsideCodePage", {P({T(L"emoji 😀 😺, é ß ñ, 한국어, Ελλάδα, ☃")})}},
    {"MixedFormats",
     {P({T(L"bold ", L"Arial", 14, kStyleBold, 0xFFFF0000), T(L"italic", L"宋体", 12, kStyleItalic, 0xFF0000FF),
         T(L" under", L"Arial", 9, kStyleUnderline, 0xFF000000, 0xFFFFFF00),
         T(L"strike1", L"Arial", 20, kStyleStrikeout, 0x80102030),
         T(L"all", L"宋体", 11, kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeout, 0xFF00FF00,
           0xFF123456),
         T(L"0plain9")})}},
    {"EmptyParagraphs", {P({T(L"a")}, 1.5f), P({}), P({}, 2.0f), P({T(L"b")}), P({})}},
    {"PictureInsideText", {P({T(L"ab"), Pic(0), T(L"cd"), Pic(2)}), P({Pic(0)})}},
    {"Icons", {P({T(L"first")}), P({T(L"second")}, 1.25f, 1), P({T(L"third")}, 1.0f, 0)}},
    {"Everything",
     {P({T(L"日记 ", L"宋体", 16, kStyleBold, 0xFF800000)}, 1.5f, 1),
      P({T(L"€😀", L"Arial", 10), Pic(0), T(L"x", L"Arial", 10, kStyleStrikeout)}), P({}, 3.0f),
      P({T(L"end", L"宋体", 9, 0, 0xFF000000, 0xFFEEEEEE)}, 1.0f, 0)}},
};

}  // namespace

TEST_F(DocRtfTest, RoundTripKeepsEverything) {
    for (const DocCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TDoc original(&view_);
        Build(original, c);
        std::wstring file = dir_.File(L"doc.rtf");
        original.SaveRtf(file);
        ASSERT_TRUE(FileExists(file));

        TDoc loaded(&view_);
        ASSERT_EQ(0, loaded.LoadRtf(&view_, file));
        Track(loaded);
        EXPECT_EQ(Snapshot(original), Snapshot(loaded));
        EXPECT_EQ(original.GetText(), loaded.GetText());

        // Saving the loaded document gives the same file.
        std::wstring again = dir_.File(L"again.rtf");
        loaded.SaveRtf(again);
        EXPECT_EQ(ReadAll(file), ReadAll(again));
    }
}

TEST_F(DocRtfTest, EmptyDocumentSavesTheBareFile) {
    TDoc doc(&view_);
    std::wstring file = dir_.File(L"empty.rtf");
    doc.SaveRtf(file);
    EXPECT_EQ("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl}{\\colortbl;}\\sl240\\slmult1 }", ReadAll(file));
    TDoc loaded(&view_);
    EXPECT_EQ(0, loaded.LoadRtf(&view_, file));
    EXPECT_EQ(1u, loaded.paragraphs.size());
    EXPECT_EQ(L"", loaded.GetText());
    EXPECT_FALSE(loaded.Undo()) << "nothing was inserted";
}

TEST_F(DocRtfTest, IconOnTheSecondParagraphIsNumberedFromTheFirstWritten) {
    TDoc doc(&view_);
    Build(doc, kCases[7]);
    std::wstring file = dir_.File(L"icon.rtf");
    doc.SaveRtf(file);
    std::string bytes = ReadAll(file);
    EXPECT_NE(std::string::npos, bytes.find("\\picon1\\pngblip"));
    EXPECT_NE(std::string::npos, bytes.find("\\picon2\\pngblip"));

    // Only the last two paragraphs: their icons are numbered 0 and 1.
    TDocPos start{1, 0, 0}, end{2, doc.paragraphs[2].Length(), 0};
    doc.WriteRtf(file, start, end);
    bytes = ReadAll(file);
    EXPECT_NE(std::string::npos, bytes.find("\\picon0\\pngblip"));
    EXPECT_NE(std::string::npos, bytes.find("\\picon1\\pngblip"));
    EXPECT_EQ(std::string::npos, bytes.find("\\picon2"));
}

TEST_F(DocRtfTest, SelectionSavesOnlyTheSelection) {
    TDoc doc(&view_);
    Build(doc, kCases[8]);
    struct Sel {
        TDocPos anchor, caret;
    } sels[] = {
        {{0, 1, 0}, {0, 2, 0}},  // one character
        {{0, 1, 0}, {1, 3, 0}},  // across a paragraph break, picture included
        {{3, 2, 0}, {1, 1, 0}},  // backwards
        {{2, 0, 0}, {2, 0, 0}},  // empty
    };
    for (const Sel& s : sels) {
        doc.anchor = s.anchor;
        doc.caret = s.caret;
        std::wstring path = doc.WriteSelectionRtf();
        SCOPED_TRACE(WideToUtf8(path));
        EXPECT_EQ(0u, path.find(GetExeFolder() + L"KvDataSTemp\\cc_rtf_"));
        EXPECT_EQ(path.size() - 7, path.rfind(L"tmp.rtf"));
        ASSERT_TRUE(FileExists(path));

        TDoc loaded(&view_);
        EXPECT_EQ(0, loaded.LoadRtf(&view_, path));
        Track(loaded);
        EXPECT_EQ(doc.GetSelText(), loaded.GetText());
        ::DeleteFileW(path.c_str());
    }
}

TEST_F(DocRtfTest, LoadInsertsAtTheCaretAsOneUndoStep) {
    TDoc source(&view_);
    Build(source, kCases[7]);  // three paragraphs, icons on the second and third
    std::wstring file = dir_.File(L"part.rtf");
    source.SaveRtf(file);
    const std::wstring text = source.GetText();

    TDoc doc(&view_);
    doc.InsertString(L"AB", &view_);
    doc.caret = TDocPos{0, 1, 0};
    doc.anchor = doc.caret;
    ASSERT_EQ(0, doc.LoadRtf(&view_, file));
    Track(doc);
    EXPECT_EQ(L"A" + text + L"B", doc.GetText());
    EXPECT_EQ(2, doc.caret.para);
    ASSERT_EQ(3u, doc.paragraphs.size());
    EXPECT_EQ(nullptr, doc.paragraphs[0].icon);
    EXPECT_NE(nullptr, doc.paragraphs[1].icon);
    EXPECT_NE(nullptr, doc.paragraphs[2].icon);
    EXPECT_FLOAT_EQ(1.25f, doc.paragraphs[1].factor);

    // Loading again at the caret inserts a second copy; one undo removes it, one more the first.
    ASSERT_EQ(0, doc.LoadRtf(&view_, file));
    Track(doc);
    EXPECT_EQ(L"A" + text + text + L"B", doc.GetText());
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(L"A" + text + L"B", doc.GetText());
    EXPECT_NE(nullptr, doc.paragraphs[2].icon);
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(L"AB", doc.GetText());
    EXPECT_EQ(1u, doc.paragraphs.size());
    EXPECT_EQ(nullptr, doc.paragraphs[0].icon);
    EXPECT_FLOAT_EQ(1.0f, doc.paragraphs[0].factor);
    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(L"A" + text + L"B", doc.GetText());
}

TEST_F(DocRtfTest, ForeignValuesAreReadWithinBounds) {
    struct Case {
        const char* name;
        std::string rtf;
        std::wstring text;
        float size;
        float factor;
    } cases[] = {
        {"HalfPoint", "{\\rtf1\\fs21 x}", L"x", 10, 1.0f},
        {"NoFontKeepsStyle", "{\\rtf1\\b\\i\\ul\\strike\\fs20 ab}", L"ab", 10, 1.0f},
        {"HugeSize", "{\\rtf1\\fs2147483647 x}", L"x", 1638, 1.0f},
        {"HugeLineHeight", "{\\rtf1\\sl2147483647\\slmult1\\fs18 x}", L"x", 9, 10.0f},
        {"HugePicture", "{\\rtf1\\fs18 a{\\pict\\pngblip\\picwgoal2147483647\\pichgoal2147483647 0000}b}", L"ab", 9,
         1.0f},
        {"HugeRawPicture", "{\\rtf1\\fs18 a{\\pict\\pngblip\\initcx2147483647\\initcy2147483647 00}b}", L"ab", 9, 1.0f},
        {"HugeIconOffset", "{\\rtf1\\fs18 a{\\pict\\picon2147483647\\pngblip\\picwgoal10\\pichgoal10 00}}", L"a", 9,
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring file = dir_.File(L"foreign.rtf");
        ASSERT_TRUE(WriteWholeFile(file, c.rtf.data(), c.rtf.size()));
        TDoc doc(&view_);
        ASSERT_EQ(0, doc.LoadRtf(&view_, file));
        Track(doc);
        EXPECT_EQ(c.text, doc.GetText());
        ASSERT_NE(nullptr, doc.format);
        EXPECT_FLOAT_EQ(c.size, doc.format->size);
        EXPECT_FLOAT_EQ(c.factor, doc.paragraphs[0].factor);
        EXPECT_EQ(nullptr, doc.paragraphs[0].icon);
    }
    std::wstring file = dir_.File(L"style.rtf");
    std::string rtf = "{\\rtf1\\b\\i\\ul\\strike\\fs20 ab}";
    ASSERT_TRUE(WriteWholeFile(file, rtf.data(), rtf.size()));
    TDoc doc(&view_);
    ASSERT_EQ(0, doc.LoadRtf(&view_, file));
    EXPECT_EQ(kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeout, doc.format->style);
    EXPECT_EQ(L"宋体", doc.format->face);
}

TEST_F(DocRtfTest, DamagedFilesLoadWithoutHarm) {
    TDoc source(&view_);
    Build(source, kCases[8]);
    std::wstring file = dir_.File(L"whole.rtf");
    source.SaveRtf(file);
    const std::string whole = ReadAll(file);
    ASSERT_GT(whole.size(), 100u);

    std::vector<std::string> variants;
    for (size_t n = 0; n < whole.size(); n += std::max<size_t>(1, whole.size() / 150)) variants.push_back(whole.substr(0, n));
    std::mt19937 random(20261219);
    for (int v = 0; v < 150; ++v) {
        std::string bytes = whole;
        int changes = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < changes; ++k) {
            size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<char>(random() % 256); break;
            case 1: bytes.erase(at, 1 + random() % 16); break;
            default: bytes.insert(at, 1, "{}\\0123'a-"[random() % 10]); break;
            }
            if (bytes.empty()) bytes = "{";
        }
        variants.push_back(bytes);
    }
    {
        TDoc doc(&view_);
        doc.InsertString(L"keep", &view_);
        EXPECT_EQ(kRtfCannotOpen, doc.LoadRtf(&view_, dir_.File(L"missing.rtf")));
        EXPECT_EQ(L"keep", doc.GetText());
    }
    int read = 0;
    for (size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(WriteWholeFile(file, variants[v].data(), variants[v].size()));
        TDoc doc(&view_);
        doc.InsertString(L"keep", &view_);
        int rc = doc.LoadRtf(&view_, file);
        if (rc != 0) {
            EXPECT_EQ(L"keep", doc.GetText());
            EXPECT_EQ(1u, doc.paragraphs.size());
            continue;
        }
        ++read;
        Track(doc);
        // Consistently loaded: one undo step takes the load back.
        if (doc.GetText() != L"keep" || doc.paragraphs.size() != 1) {
            EXPECT_TRUE(doc.Undo());
        }
        EXPECT_EQ(L"keep", doc.GetText());
    }
    EXPECT_GT(read, 0);
}

TEST_F(DocRtfTest, RawPixelsBecomeAPngPicture) {
    // Two pixels, opaque red then half-transparent blue, as 32-bit ARGB in memory order (B, G, R, A).
    std::string rtf = "{\\rtf1\\fs18 a{\\pict\\pngblip\\initcx2\\initcy1\\picwgoal30\\pichgoal15 0000ffffff000080}b}";
    std::wstring file = dir_.File(L"raw.rtf");
    ASSERT_TRUE(WriteWholeFile(file, rtf.data(), rtf.size()));
    TDoc doc(&view_);
    ASSERT_EQ(0, doc.LoadRtf(&view_, file));
    Track(doc);
    EXPECT_EQ(L"ab", doc.GetText());
    const TGlyph* g = doc.paragraphs[0].GlyphAt(1);
    ASSERT_NE(nullptr, g);
    ASSERT_TRUE(g->IsImage());
    auto* image = static_cast<const TGlyphImage*>(g);
    EXPECT_EQ(L".png", image->path.substr(image->path.size() - 4));
    EXPECT_EQ(2, image->naturalWidth);
    EXPECT_EQ(1, image->naturalHeight);
    EXPECT_EQ(2, image->width);
    EXPECT_EQ(1, image->height);
    Gdiplus::Bitmap png(image->path.c_str());
    Gdiplus::Color c0, c1;
    ASSERT_EQ(Gdiplus::Ok, png.GetPixel(0, 0, &c0));
    ASSERT_EQ(Gdiplus::Ok, png.GetPixel(1, 0, &c1));
    EXPECT_EQ(0xFFFF0000u, c0.GetValue());
    EXPECT_EQ(0x800000FFu, c1.GetValue());

    // Too few bytes for the raw size: no picture, the text stays.
    rtf = "{\\rtf1\\fs18 a{\\pict\\pngblip\\initcx4\\initcy4\\picwgoal30\\pichgoal15 0000ffff}b}";
    ASSERT_TRUE(WriteWholeFile(file, rtf.data(), rtf.size()));
    TDoc short_(&view_);
    ASSERT_EQ(0, short_.LoadRtf(&view_, file));
    EXPECT_EQ(L"ab", short_.GetText());
    EXPECT_EQ(2, short_.paragraphs[0].Length());
}

TEST_F(DocRtfTest, LineFeedsBecomeParagraphBreaksUnlessBesideACarriageReturn) {
    TDoc doc(&view_);
    TGlyphList list;
    for (wchar_t ch : std::wstring(L"a\r\nb\nc\n\rd")) list.push_back(new TGlyphChar(ch, doc.format, &view_));
    doc.InsertGlyphs(doc.caret, list, &doc.caret, FALSE, TRUE);
    std::wstring file = dir_.File(L"lf.rtf");
    doc.SaveRtf(file);
    std::string bytes = ReadAll(file);
    size_t pars = 0;
    for (size_t at = bytes.find("\r\n\\par "); at != std::string::npos; at = bytes.find("\r\n\\par ", at + 1)) ++pars;
    EXPECT_EQ(3u, pars);  // two CR glyphs and the lone LF
    TDoc loaded(&view_);
    ASSERT_EQ(0, loaded.LoadRtf(&view_, file));
    EXPECT_EQ(L"a\rb\rc\rd", loaded.GetText());
}
