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
#include "RichEditPeer.h"
#include "RtfFileSeam.h"
#include "RtfReader.h"
#include "RtfTestDoc.h"
#include "TempDir.h"
#include "TestSurface.h"
#include "ViewMem.h"

namespace {

// One run of a test document: either text in one format or a single picture. Build looks at the
// picture index first, so a piece with picture >= 0 ignores its text and format fields.
struct Piece {
    std::wstring text;  // empty: the picture below
    const wchar_t* face = L"宋体";
    float size = 9;
    int style = 0;
    DWORD color = 0xFF000000;
    DWORD background = 0;
    int picture = -1;  // index into the test's picture files
};

// One paragraph to build. An empty list of pieces gives an empty paragraph, which in the finished
// document is just its paragraph mark, or nothing at all when it is the last one.
struct Para {
    float factor = 1.0f;
    int icon = -1;  // index into the test's picture files
    std::vector<Piece> pieces;
};

// A document described as data, so that the same content can be built through the editing calls
// and then compared after a load. The name only labels failures. Paragraphs are joined by breaks:
// three entries in paras give two CR marks, and the last paragraph has none.
struct DocCase {
    const char* name;
    std::vector<Para> paras;
};

// Text piece. The defaults repeat those of Piece, so a bare T(L"a") is 9 point, unstyled, opaque
// black and without a background. Colours are ARGB: an alpha of FF in the top byte is opaque, and
// a background of 0 means none.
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

// Picture piece, holding an index into pictures_ and not a path, because the files exist only
// while a test runs and the case tables are built before that.
Piece Pic(int index) {
    Piece p;
    p.picture = index;
    return p;
}

// Paragraph of the given pieces. The picture inside the text and the icon beside the paragraph are
// separate: P({Pic(0)}) has a picture glyph and no icon, while P({}, 1.0f, 0) has an icon and no
// glyph.
Para P(std::vector<Piece> pieces, float factor = 1.0f, int icon = -1) {
    Para p;
    p.pieces = std::move(pieces);
    p.factor = factor;
    p.icon = icon;
    return p;
}

// Sizes pictures_ and bounds the indices RandomCase draws. SetUp must fill every slot below this
// number, in this order, because the cases and several tests name the pictures by index.
constexpr int kPictures = 6;  // the test's picture files: PNG, PNG icon, animated GIF, JPEG, BMP, EMF

// A document, a window-less memory surface and the picture files the cases use.
class DocRtfTest : public ::testing::Test {
protected:
    // Each write both stores the path in pictures_ and checks that the file was made, so a test
    // body never starts with a picture missing. The owner window stays hidden; the view gets it
    // before any document is built on that view.
    void SetUp() override {
        owner_ = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner_);
        view_.owner = owner_;
        ASSERT_TRUE(WriteSolidPng(pictures_[0] = dir_.File(L"red.png"), 20, 10, 0xFFFF0000));
        ASSERT_TRUE(WriteSolidPng(pictures_[1] = dir_.File(L"icon.png"), 18, 18, 0xFF00FF00));
        std::string gif = BuildGif(8, 8, {0, 1}, {10, 20});
        ASSERT_TRUE(WriteWholeFile(pictures_[2] = dir_.File(L"anim.gif"), gif.data(), gif.size()));
        ASSERT_TRUE(WriteSolidPicture(pictures_[3] = dir_.File(L"blue.jpg"), 12, 6, 0xFF0000FF, L"image/jpeg"));
        ASSERT_TRUE(WriteSolidPicture(pictures_[4] = dir_.File(L"grey.bmp"), 6, 4, 0xFF808080, L"image/bmp"));
        ASSERT_TRUE(WriteRedMetafile(pictures_[5] = dir_.File(L"red.emf"), 16, 8));
    }
    // Runs after the test body, whose documents are locals and so already destroyed. Pictures in
    // dir_ are not in created_, since Track keeps only paths in the program's temporary folder.
    void TearDown() override {
        // The picture files that the loads made in the temporary folder; the documents are gone.
        for (const std::wstring& f : created_) ::DeleteFileW(f.c_str());
        if (owner_) ::DestroyWindow(owner_);
    }

    // The trailing backslash matters: Track compares this text as a prefix, and without it a
    // sibling folder whose name merely begins the same way would match too.
    static std::wstring TempFolder() { return GetExeFolder() + L"KvDataSTemp\\"; }
    // Remembers the document's picture files that lie in the temporary folder.
    void Track(const TDoc& doc) {
        // Takes any glyph or null: dynamic_cast turns both a null icon and a character glyph into
        // null, and both are skipped. The set drops repeats, so a picture used twice is deleted
        // once.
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

    // Makes the case through the same calls that editing uses, in two passes. The first appends
    // all text at the caret. The second sets line heights and icons, when every paragraph number
    // is final; doing both in one pass would move the caret to the start of a paragraph and the
    // next piece would land there.
    void Build(TDoc& doc, const DocCase& c) {
        for (size_t n = 0; n < c.paras.size(); ++n) {
            const Para& p = c.paras[n];
            // The break goes in before each paragraph but the first, while doc.format is still
            // that of the last text piece. An empty paragraph thus has a mark in the format used
            // before it.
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
                // SetLineIcon is given no paragraph number, so the caret has to be placed in the
                // paragraph that is to get the icon.
                doc.caret.para = static_cast<int>(n);
                doc.caret.index = 0;
                doc.SetLineIcon(pictures_[p.icon], &view_, TRUE);
            }
        }
        doc.Restack();
    }

    // Loads RTF text into a new document's content; the reader's code.
    int LoadText(TDoc& doc, const std::string& rtf) {
        // The same file name is overwritten on every call, so loops over many cases need no
        // cleanup. A result of -1 means the file could not be written; callers assert 0, so this
        // stops the test like a failed load.
        std::wstring file = dir_.File(L"foreign.rtf");
        if (!WriteWholeFile(file, rtf.data(), rtf.size())) return -1;
        int rc = doc.LoadRtf(&view_, file);
        Track(doc);
        return rc;
    }

    // Every character glyph has a size, and every letter and ideograph leaves ink where it is drawn.
    void ExpectTextVisible(TDoc& doc) {
        // Layout comes first, because both the content size and the glyph rectangles depend on it.
        // The surface is four pixels larger than the content each way, and the minimum of 1 keeps
        // it valid for content without extent.
        doc.LayoutToWidth(600);
        SIZE content = doc.GetContentSize();
        TestSurface surface(std::max<LONG>(content.cx, 1) + 4, std::max<LONG>(content.cy, 1) + 4);
        RECT area = {0, 0, surface.width(), surface.height()};
        doc.Draw(&view_, surface.dc(), area, 0, 0);
        int letters = 0;
        for (const TGlyphParagraph& p : doc.paragraphs) {
            for (int i = 0; i < p.Length(); ++i) {
                const TGlyph* g = p.GlyphAt(i);
                if (g->IsCR() || g->IsImage()) continue;
                SCOPED_TRACE(WideToUtf8(g->GetText()));
                EXPECT_GT(g->width, 0);
                EXPECT_GT(g->height, 0);
                wchar_t c = g->GetText()[0];
                // Spaces and tabs leave no ink, and characters that start with a surrogate, such
                // as emoji, are not required to. They have still passed the size checks above.
                if (c == L' ' || c == L'\t' || (c >= 0xD800 && c <= 0xDFFF)) continue;
                RECT r;
                ASSERT_TRUE(p.GlyphRectAt(i, 0, &r));
                EXPECT_GT(surface.Inked(r), 0) << "drawn invisibly";
                ++letters;
            }
        }
        // Guards against an empty success: a document that lost all its text would pass the loop
        // without a single check.
        EXPECT_GT(letters, 0);
    }

    // Declared first and therefore destroyed last, after the view and the lists of paths that
    // refer to files in it.
    TempDir dir_;
    HWND owner_ = nullptr;
    TViewMem view_;
    std::wstring pictures_[kPictures];
    std::set<std::wstring> created_;
};

// Identifies a picture by its bytes in hex and its display size, as in "<hex> 30x15". The
// extension, natural size and frame count are fetched because the call returns them together, but
// they stay out of the key. The path is left out on purpose of comparison too: a loaded picture
// lies in another file than the original.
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
    // One line per paragraph followed by one per glyph, so two documents can be compared as plain
    // lists. A paragraph with line height 1.25 and no icon gives "para 1.250000 icon -". Positions
    // and heights are not included; tests that need them lay out both documents and compare
    // separately.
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
            // The number is the first UTF-16 unit of the glyph, so an "x" gives "char 120" and a
            // glyph without text gives -1. Numbers keep tabs and paragraph marks readable in a
            // failure message.
            std::string line = "char " + std::to_string(t.empty() ? -1 : static_cast<int>(t[0]));
            if (f)
                line += " " + WideToUtf8(f->face) + " " + std::to_string(f->size) + " " + std::to_string(f->style) +
                        " " + std::to_string(f->textColor) + " " + std::to_string(f->bkColor);
            out.push_back(line);
        }
    }
    return out;
}

// The result of the read is not passed on, so a test that has to tell a missing file from an empty
// one checks FileExists as well.
std::string ReadAll(const std::wstring& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

// Tests pick entries by position: 7 is "Icons" and 8 is "Everything", so new cases belong at the
// end. Several texts aim at RTF syntax: braces and backslashes need escaping, and a run that
// begins with a digit, such as "0plain9", must be kept apart from a preceding control word, or
// \fs18 followed by 0 would read as \fs180.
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
    // The marks of empty paragraphs carry the format they were typed in, and with it their height.
    {"LeadingEmptyParagraphs", {P({}), P({}, 2.0f), P({T(L"x", L"Arial", 20, kStyleBold)}), P({})}},
};

}  // namespace

// Compares each case in three ways: content through Snapshot, paragraph heights after layout, and
// the bytes of a second save. The last also catches differences that Snapshot leaves out.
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
        // Directly after the load and before the checks, so the picture files are known to
        // TearDown even when a later assertion leaves the test.
        Track(loaded);
        EXPECT_EQ(Snapshot(original), Snapshot(loaded));
        EXPECT_EQ(original.GetText(), loaded.GetText());
        // Both documents need the same width: heights depend on how the rows wrap, so any
        // difference left comes from the content.
        original.LayoutToWidth(300);
        loaded.LayoutToWidth(300);
        ASSERT_EQ(original.paragraphs.size(), loaded.paragraphs.size());
        for (size_t p = 0; p < original.paragraphs.size(); ++p)
            EXPECT_EQ(original.paragraphs[p].height, loaded.paragraphs[p].height) << "paragraph " << p;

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
    // With \slmult1 the line spacing counts in 240ths of a line, so \sl240 is 240 / 240 = single
    // spacing. The font table is empty and the colour table has only its automatic entry, since no
    // glyph asks for more.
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
    // In this case paragraph 0 has no icon and paragraphs 1 and 2 have one each, so the numbers in
    // the file are the paragraph numbers themselves.
    EXPECT_NE(std::string::npos, bytes.find("\\picon1\\pngblip"));
    EXPECT_NE(std::string::npos, bytes.find("\\picon2\\pngblip"));

    // Only the last two paragraphs: their icons are numbered 0 and 1.
    TDocPos start{1, 0, 0}, end{2, doc.paragraphs[2].Length(), 0};
    // Overwrites the earlier file. Numbers count from the first paragraph written: paragraph 1
    // becomes 1 - 1 = 0 and paragraph 2 becomes 2 - 1 = 1, so \picon2 must be gone.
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
    // The selection runs between anchor and caret in either order; in the third entry the caret at
    // (1,1) lies before the anchor at (3,2). The empty selection must also give a file, one that
    // loads as empty text.
    for (const Sel& s : sels) {
        doc.anchor = s.anchor;
        doc.caret = s.caret;
        std::wstring path = doc.WriteSelectionRtf();
        SCOPED_TRACE(WideToUtf8(path));
        EXPECT_EQ(0u, path.find(GetExeFolder() + L"KvDataSTemp\\cc_rtf_"));
        // "tmp.rtf" has seven characters, so finding it at size - 7 means the path ends with it.
        EXPECT_EQ(path.size() - 7, path.rfind(L"tmp.rtf"));
        ASSERT_TRUE(FileExists(path));

        TDoc loaded(&view_);
        EXPECT_EQ(0, loaded.LoadRtf(&view_, path));
        Track(loaded);
        // Compares text only: GetText leaves pictures out, so a picture inside the selection does
        // not show in this check.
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
    // Anchor and caret are set together so that nothing is selected and the load happens at a
    // plain insertion point between A and B.
    doc.caret = TDocPos{0, 1, 0};
    doc.anchor = doc.caret;
    ASSERT_EQ(0, doc.LoadRtf(&view_, file));
    Track(doc);
    // The first loaded paragraph joins the text before the caret and the last one joins the text
    // after it: "Afirst", "second", "thirdB". That makes three paragraphs and not five, with the
    // caret left in the last one, before the B.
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
    // The second load started before the B, so it had split "thirdB" in two. Undo must join it
    // again and leave the icon that the first load gave paragraph 2.
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(L"A" + text + L"B", doc.GetText());
    EXPECT_NE(nullptr, doc.paragraphs[2].icon);
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(L"AB", doc.GetText());
    // Text alone would not show a complete undo: the paragraph count, the icon and the line height
    // must be back as well.
    EXPECT_EQ(1u, doc.paragraphs.size());
    EXPECT_EQ(nullptr, doc.paragraphs[0].icon);
    EXPECT_FLOAT_EQ(1.0f, doc.paragraphs[0].factor);
    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(L"A" + text + L"B", doc.GetText());
}

// Numbers from outside are rounded or limited, never taken as they come. Font sizes are in half
// points: \fs21 is 10.5 and is read as 10, and the largest possible number ends at 1638 points.
// The largest line height ends at 10. Oversized pictures and a far icon offset must neither
// disturb the text around them nor put an icon on paragraph 0.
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
        // After a load doc.format is the format of the text read last, which is how the size in
        // the file is observed here.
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
    // The table above has no column for style, so its NoFontKeepsStyle text is loaded again.
    // Without a font in the file the face falls back to the default, and that fallback must not
    // drop the four style bits.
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
    // Cuts the file at about 150 evenly spaced places, starting with zero bytes. The step is at
    // least 1, since a step of 0 would never end the loop.
    for (size_t n = 0; n < whole.size(); n += std::max<size_t>(1, whole.size() / 150)) variants.push_back(whole.substr(0, n));
    // The seed is fixed so that a failing variant comes up again under the same index, which
    // SCOPED_TRACE reports.
    std::mt19937 random(20261219);
    for (int v = 0; v < 150; ++v) {
        std::string bytes = whole;
        int changes = 1 + static_cast<int>(random() % 8);
        // One to eight changes per variant: overwrite a byte, erase up to 16, or insert one of ten
        // characters that mean something in RTF, such as a brace, a backslash, a digit or a minus.
        for (int k = 0; k < changes; ++k) {
            size_t at = random() % bytes.size();
            switch (random() % 3) {
            case 0: bytes[at] = static_cast<char>(random() % 256); break;
            case 1: bytes.erase(at, 1 + random() % 16); break;
            default: bytes.insert(at, 1, "{}\\0123'a-"[random() % 10]); break;
            }
            // Erasing can empty the string, and the next change would then take a remainder by
            // zero.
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
        // A rejected file must leave the document exactly as it was; a partly applied load would
        // show in the text or the paragraph count.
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
    // If every variant were rejected, the undo check would never have run.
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
    // GDI+ keeps the file open as long as the bitmap lives. As a local it is gone before TearDown
    // deletes the file.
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
    // Length counts picture glyphs, which GetText does not show, so 2 proves that none was
    // inserted.
    EXPECT_EQ(2, short_.paragraphs[0].Length());
}

TEST_F(DocRtfTest, LineFeedsBecomeParagraphBreaksUnlessBesideACarriageReturn) {
    TDoc doc(&view_);
    TGlyphList list;
    // One glyph per character puts the line feeds into the document as they stand, without passing
    // through InsertString.
    for (wchar_t ch : std::wstring(L"a\r\nb\nc\n\rd")) list.push_back(new TGlyphChar(ch, doc.format, &view_));
    doc.InsertGlyphs(doc.caret, list, &doc.caret, FALSE, TRUE);
    std::wstring file = dir_.File(L"lf.rtf");
    doc.SaveRtf(file);
    std::string bytes = ReadAll(file);
    size_t pars = 0;
    for (size_t at = bytes.find("\r\n\\par "); at != std::string::npos; at = bytes.find("\r\n\\par ", at + 1)) ++pars;
    // A line feed directly before or after a CR adds nothing: "\r\n" gives one break, the lone
    // "\n" one, and "\n\r" one.
    EXPECT_EQ(3u, pars);  // two CR glyphs and the lone LF
    TDoc loaded(&view_);
    ASSERT_EQ(0, loaded.LoadRtf(&view_, file));
    EXPECT_EQ(L"a\rb\rc\rd", loaded.GetText());
}

// ---- Saving reports whether the whole file was written ----

TEST_F(DocRtfTest, SaveReportsWhetherTheWholeFileWasWritten) {
    TDoc doc(&view_);
    Build(doc, kCases[8]);
    const std::wstring good = dir_.File(L"good.rtf");
    ASSERT_TRUE(doc.SaveRtf(good));
    const std::string whole = ReadAll(good);
    // Long enough that the limits below, 10 bytes, half the file and all but one byte, fall at
    // clearly different places.
    ASSERT_GT(whole.size(), 200u);

    // A target in a folder that does not exist.
    const std::wstring nowhere = dir_.File(L"missing\\doc.rtf");
    EXPECT_FALSE(doc.SaveRtf(nowhere));
    EXPECT_FALSE(FileExists(nowhere));

    // A read-only file: not written, and what it held stays.
    const std::wstring locked = dir_.File(L"locked.rtf");
    ASSERT_TRUE(WriteWholeFile(locked, "old", 3));
    ASSERT_TRUE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(doc.SaveRtf(locked));
    EXPECT_EQ("old", ReadAll(locked));
    ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);

    // A write or the close failing: the save says so and leaves no partial file behind; the
    // selection's file has no path then.
    struct Case {
        const char* name;
        // How many bytes can be written before writing fails. One byte less than the file must
        // fail and exactly its length must succeed, so both sides of the limit are covered.
        size_t bytesAllowed;
        bool failClose;
        bool saved;
    } cases[] = {
        {"the first write", 0, false, false},
        {"a write in the header", 10, false, false},
        {"a write in the middle", whole.size() / 2, false, false},
        {"the last byte", whole.size() - 1, false, false},
        {"the close", RtfFileFailure::kUnlimited, true, false},
        {"exactly enough room", whole.size(), false, true},
    };
    // With everything selected the selection's file must equal the full save byte for byte, so one
    // expected value serves both.
    doc.SelectAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = dir_.File(L"seam.rtf");
        // An older file stands at the target, so the check below shows that a failed write removes
        // it too. This differs from the read-only target above, whose content stays.
        ASSERT_TRUE(WriteWholeFile(file, "old", 3));
        std::wstring selection;
        {
            // The failure lasts as long as this object. Each save has its own, in its own block,
            // so the second starts with the full number of bytes and the reads below are
            // unaffected.
            RtfFileFailure failure(c.bytesAllowed, c.failClose);
            EXPECT_EQ(c.saved, doc.SaveRtf(file));
        }
        {
            RtfFileFailure failure(c.bytesAllowed, c.failClose);
            selection = doc.WriteSelectionRtf();
        }
        EXPECT_EQ(c.saved, FileExists(file));
        EXPECT_EQ(c.saved, !selection.empty());
        if (c.saved) {
            EXPECT_EQ(whole, ReadAll(file));
            EXPECT_EQ(whole, ReadAll(selection));
            ::DeleteFileW(selection.c_str());
        }
        ::DeleteFileW(file.c_str());
    }
}

// ---- Foreign files ----

TEST_F(DocRtfTest, ForeignFilesGiveVisibleText) {
    struct Case {
        const char* name;
        std::string rtf;
        std::wstring text;
        float size;
        const wchar_t* face;
    } cases[] = {
        {"NoSize", "{\\rtf1 hello}", L"hello", 12, L"宋体"},
        {"ZeroSize", "{\\rtf1\\fs0 hello}", L"hello", 12, L"宋体"},
        {"FontNumber31506",
         "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 WenQuanYi Zen Hei;}"
         "{\\f31506\\fswiss\\fcharset134 DejaVu Sans;}}\\f31506 hello \\'c4\\'e3\\'ba\\'c3}",
         L"hello 你好", 12, L"DejaVu Sans"},
        {"UnicodeUc0", "{\\rtf1\\uc0 \\u20320\\u22909 ok}", L"你好ok", 12, L"宋体"},
        {"UnicodeUc1", "{\\rtf1\\uc1\\fs24 \\u20320?\\u22909?\\u-10179?\\u-8704? ok}", L"你好\U0001F600 ok", 12, L"宋体"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDoc doc(&view_);
        ASSERT_EQ(0, LoadText(doc, c.rtf));
        EXPECT_EQ(c.text, doc.GetText());
        for (int i = 0; i < doc.paragraphs[0].Length(); ++i) {
            const TGlyph* g = doc.paragraphs[0].GlyphAt(i);
            const TFormatChar* f = g->GetFormat();
            ASSERT_NE(nullptr, f);
            EXPECT_FLOAT_EQ(c.size, f->size);
            // The face named (letters; characters a face lacks are drawn with a replacement).
            if (g->GetText()[0] < 0x80) EXPECT_EQ(c.face, f->face) << i;
        }
        ExpectTextVisible(doc);
    }
}

// What the system's rich-edit control writes (its own header, \pard, \uc1, its fonts and sizes) is
// read with its text and paragraphs, and shown.
TEST_F(DocRtfTest, RichEditControlFileGivesVisibleText) {
    RichEditPeer edit;
    ASSERT_TRUE(edit);
    const std::wstring text = L"hello 你好\r第二段 world 😀";
    ::SendMessageW(edit.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    CHARFORMAT2W bold = {};
    bold.cbSize = sizeof(bold);
    // Only the attributes in the mask are changed, so the first five characters, "hello", become
    // bold and keep their font and size.
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    ::SendMessageW(edit.hwnd(), EM_SETSEL, 0, 5);
    ::SendMessageW(edit.hwnd(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
    const std::string rtf = edit.StreamOut();
    ASSERT_EQ(0u, rtf.find("{\\rtf1")) << rtf;
    SCOPED_TRACE(rtf);

    TDoc doc(&view_);
    ASSERT_EQ(0, LoadText(doc, rtf));
    // The control ends its last paragraph with \par too, which comes in as a paragraph break.
    EXPECT_EQ(text + L"\r", doc.GetText());
    // Two paragraphs from the text and an empty third one after the closing \par.
    ASSERT_EQ(3u, doc.paragraphs.size());
    for (const TGlyphParagraph& p : doc.paragraphs) EXPECT_FLOAT_EQ(1.0f, p.factor);
    EXPECT_TRUE(doc.paragraphs[0].GlyphAt(0)->GetFormat()->style & kStyleBold);
    ExpectTextVisible(doc);
}

// Zero, a missing number and no \sl at all mean single spacing. Otherwise the amount counts
// without its sign: 360 / 240 = 1.5 and 480 / 240 = 2. The second paragraph has the same factor
// because \par does not reset paragraph settings; \pard does.
TEST_F(DocRtfTest, NoLineSpacingMeansSingleSpacing) {
    struct Case {
        const char* sl;
        float factor;
    } cases[] = {
        {"\\sl0", 1.0f}, {"\\sl", 1.0f}, {"\\sl-0", 1.0f}, {"", 1.0f}, {"\\sl-360", 1.5f}, {"\\sl480", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sl);
        TDoc doc(&view_);
        ASSERT_EQ(0, LoadText(doc, std::string("{\\rtf1") + c.sl + "\\slmult1 a\\par b}"));
        ASSERT_EQ(2u, doc.paragraphs.size());
        EXPECT_FLOAT_EQ(c.factor, doc.paragraphs[0].factor);
        EXPECT_FLOAT_EQ(c.factor, doc.paragraphs[1].factor);
    }
}

// Goals are in twips, 15 to a pixel: a width of 600 is 40 pixels, and the height follows as 10 *
// 40 / 20 = 20. A height of 300 is 20 pixels and gives the width 40. With both given, the picture
// becomes 20 x 20 and its aspect is not kept.
TEST_F(DocRtfTest, PictureWithoutGoalSizeTakesItsNaturalSize) {
    struct Case {
        int picture;
        const char* goal;
        int width, height;
    } cases[] = {
        {0, "", 20, 10},                          // PNG of 20 x 10 pixels
        {0, "\\picwgoal0\\pichgoal0", 20, 10},
        {0, "\\picwgoal600", 40, 20},             // one side given: the other keeps the aspect
        {0, "\\pichgoal300", 40, 20},
        {0, "\\picwgoal300\\pichgoal300", 20, 20},
        {3, "", 12, 6},                           // JPEG
        {4, "", 6, 4},                            // BMP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(pictures_[c.picture]) + " " + c.goal);
        std::string type = c.picture == 3 ? "jpegblip" : c.picture == 4 ? "bmpblib" : "pngblip";
        TDoc doc(&view_);
        // The space ends the last control word. Without it the first hex digits would be read as
        // part of its number, turning \pichgoal300 into a far larger value.
        ASSERT_EQ(0, LoadText(doc, "{\\rtf1{\\pict\\" + type + c.goal + " " + BytesToHex(ReadAll(pictures_[c.picture])) + "}}"));
        const TGlyph* g = doc.paragraphs[0].GlyphAt(0);
        ASSERT_NE(nullptr, g);
        ASSERT_TRUE(g->IsImage());
        EXPECT_EQ(c.width, g->width);
        EXPECT_EQ(c.height, g->height);
    }
}

// ---- Metafiles ----

const TGlyphImage* OnlyPicture(const TDoc& doc) {
    // Looks only at the first glyph of the first paragraph and does not check that nothing
    // follows. Null when that glyph is missing or is a character.
    if (doc.paragraphs.empty()) return nullptr;
    return dynamic_cast<const TGlyphImage*>(doc.paragraphs[0].GlyphAt(0));
}

TEST_F(DocRtfTest, EnhancedMetafileIsSavedAsEmfblipAndComesBack) {
    TDoc doc(&view_);
    Build(doc, DocCase{"emf", {P({T(L"a"), Pic(5), T(L"b")})}});
    const std::wstring file = dir_.File(L"emf.rtf");
    ASSERT_TRUE(doc.SaveRtf(file));
    const std::string bytes = ReadAll(file);
    EXPECT_NE(std::string::npos, bytes.find("{\\pict\\emfblip\\picw"));
    EXPECT_EQ(std::string::npos, bytes.find("wmetafile"));

    TDoc loaded(&view_);
    ASSERT_EQ(0, loaded.LoadRtf(&view_, file));
    Track(loaded);
    EXPECT_EQ(Snapshot(doc), Snapshot(loaded));
    auto* image = dynamic_cast<const TGlyphImage*>(loaded.paragraphs[0].GlyphAt(1));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(L".emf", image->path.substr(image->path.size() - 4));
    // The metafile travels as it is, without being drawn or encoded again, so the stored file
    // equals the source to the byte.
    EXPECT_EQ(ReadAll(pictures_[5]), ReadAll(image->path));
    const std::wstring again = dir_.File(L"again.rtf");
    ASSERT_TRUE(loaded.SaveRtf(again));
    EXPECT_EQ(bytes, ReadAll(again));
}

// The picture's bytes tell an enhanced metafile from a Windows metafile, whatever the group declares;
// a Windows metafile becomes an enhanced one (never its bytes in an .emf file) and shows its picture.
TEST_F(DocRtfTest, MetafilesAreToldByTheirSignature) {
    const std::string emf = ReadAll(pictures_[5]);
    const std::string wmf = BuildRedWindowsMetafile(40, 20, false);
    const std::string placeable = BuildRedWindowsMetafile(40, 20, true);
    // Checks the inputs first: the cases below prove something only if these bytes really are of
    // the kinds their names say.
    ASSERT_EQ("emfblip", RtfPictureTypeForData(BytesToHex(emf)));
    ASSERT_EQ("wmetafile8", RtfPictureTypeForData(BytesToHex(wmf)));
    ASSERT_EQ("wmetafile8", RtfPictureTypeForData(BytesToHex(placeable)));
    struct Case {
        const char* name;
        std::string group;  // the control words after \pict
        const std::string* data;
        bool converted;     // a Windows metafile turned into an enhanced one
        // \picw and \pich are in hundredths of a millimetre: 40 pixels at 96 dpi are 10.58 mm, so
        // 1058. Goals are in twips: 900 / 15 = 60. With neither, the size comes from the
        // metafile's own 40 x 20 window. The conversions round, hence the tolerance of one pixel.
        int width, height;  // the picture's size in pixels, give or take one
    } cases[] = {
        {"EmfAsEmfblip", "\\emfblip", &emf, false, 16, 8},
        {"EmfAsWmetafile8OfOlderFiles", "\\wmetafile8", &emf, false, 16, 8},
        {"Wmf", "\\wmetafile8\\picw1058\\pich529\\picwgoal600\\pichgoal300", &wmf, true, 40, 20},
        {"WmfSizedByGoal", "\\wmetafile8\\picwgoal900\\pichgoal450", &wmf, true, 60, 30},
        {"WmfSizedByItsWindow", "\\wmetafile8", &wmf, true, 40, 20},
        {"WmfDeclaredAsEmf", "\\emfblip\\picw1058\\pich529", &wmf, true, 40, 20},
        {"PlaceableWmf", "\\wmetafile8", &placeable, true, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDoc doc(&view_);
        ASSERT_EQ(0, LoadText(doc, "{\\rtf1{\\pict" + c.group + " " + BytesToHex(*c.data) + "}}"));
        const TGlyphImage* image = OnlyPicture(doc);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(L".emf", image->path.substr(image->path.size() - 4));
        const std::string stored = ReadAll(image->path);
        EXPECT_EQ("emfblip", RtfPictureTypeForData(BytesToHex(stored)));
        // A converted picture has new bytes, so only its type can be checked; an enhanced metafile
        // must be stored unchanged, even when declared as \wmetafile8.
        if (!c.converted) EXPECT_EQ(emf, stored);
        EXPECT_GT(image->width, 1);
        EXPECT_GT(image->height, 1);
        EXPECT_NEAR(c.width, image->width, 1);
        EXPECT_NEAR(c.height, image->height, 1);

        // Shown: red in the middle of the picture.
        doc.LayoutToWidth(400);
        TestSurface surface(400, 200);
        RECT area = {0, 0, 400, 200};
        doc.Draw(&view_, surface.dc(), area, 0, 0);
        RECT r;
        ASSERT_TRUE(doc.paragraphs[0].GlyphRectAt(0, 0, &r));
        // The pixel read next must lie on the surface.
        ASSERT_TRUE(r.right <= 400 && r.bottom <= 200);
        DWORD middle = surface.At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_EQ(0xFFFF0000u, middle) << std::hex << middle;

        // Saved again as what it now is.
        const std::wstring file = dir_.File(L"again.rtf");
        ASSERT_TRUE(doc.SaveRtf(file));
        const std::string bytes = ReadAll(file);
        EXPECT_NE(std::string::npos, bytes.find("\\emfblip"));
        EXPECT_EQ(std::string::npos, bytes.find("wmetafile"));
    }
}

// ---- Random documents ----

// A document of every feature the dialect carries, drawn from the seed: Chinese, Latin, emoji and
// escaped text, links, tabs, every style bit, colours with any alpha, backgrounds, faces, sizes,
// line heights, pictures of every kind inside the text and as paragraph icons.
DocCase RandomCase(unsigned seed) {
    // All choices come from this one generator in sequence, so adding, removing or moving a draw
    // changes everything drawn after it for every seed.
    std::mt19937 random(seed);
    // A number from 0 to n - 1; n must not be 0. The literal counts passed below, such as 6 faces
    // and 12 sizes, have to follow the arrays when these change.
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    static const wchar_t* const kWords[] = {
        L"今天", L"天气很好", L"日记", L"，", L"。", L"Hello", L" world", L"x", L"0123", L"{", L"}", L"\\",
        L"\t", L"€", L"😀", L"🎉", L"é", L"한글", L" ", L"www.example.cn", L" http://Test.Org/a?b=1 ",
        L"https://中文.cn/路径 ", L"¥5",
    };
    static const wchar_t* const kFaces[] = {L"宋体", L"Arial", L"黑体", L"Times New Roman", L"微软雅黑", L"3D Sans"};
    static const float kSizes[] = {8, 9, 10, 11, 12, 14, 16, 20, 28, 36, 48, 72};
    static const float kFactors[] = {1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f};
    auto color = [&]() -> DWORD {
        // Opaque, half, almost transparent and fully transparent, since alpha must survive even
        // where nothing would be seen.
        static const DWORD kAlpha[] = {0xFF000000, 0x80000000, 0x01000000, 0};
        return kAlpha[pick(4)] | (random() & 0xFFFFFF);
    };
    DocCase c{"random", {}};
    const size_t paragraphs = 1 + pick(6);
    for (size_t n = 0; n < paragraphs; ++n) {
        Para para;
        para.factor = kFactors[pick(6)];
        if (pick(3) == 0) para.icon = static_cast<int>(pick(kPictures));
        // Zero to six pieces, so empty paragraphs occur as well.
        const size_t pieces = pick(7);
        for (size_t k = 0; k < pieces; ++k) {
            if (pick(5) == 0) {
                para.pieces.push_back(Pic(static_cast<int>(pick(kPictures))));
                continue;
            }
            std::wstring text;
            // One to four words are joined without a separator, so links can touch other text, and
            // special characters can meet digits and letters.
            for (size_t w = 1 + pick(4); w > 0; --w) text += kWords[pick(sizeof(kWords) / sizeof(kWords[0]))];
            // The drawn colour can be 0 in all four bytes; setting the lowest bit keeps a wanted
            // background from turning into none.
            DWORD background = pick(2) ? 0 : color() | 1;  // 0 is no background
            para.pieces.push_back(T(text, kFaces[pick(6)], kSizes[pick(12)], static_cast<int>(pick(16)), color(), background));
        }
        c.paras.push_back(para);
    }
    return c;
}

// The detected links of each paragraph: address and rectangle of every link character.
std::vector<std::string> Links(const TDoc& doc) {
    // The rectangles come from the layout, so both documents must be laid out to the same width
    // before their lists are compared.
    std::vector<std::string> out;
    for (size_t p = 0; p < doc.paragraphs.size(); ++p)
        for (const TLinkArea& a : doc.paragraphs[p].links)
            out.push_back(std::to_string(p) + " " + WideToUtf8(a.url) + " " + std::to_string(a.rect.left) + "," +
                          std::to_string(a.rect.top) + "," + std::to_string(a.rect.right) + "," +
                          std::to_string(a.rect.bottom));
    return out;
}

// Equal lists, or the first place where they differ.
::testing::AssertionResult SameLines(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    // Runs to the end of the longer list, with "(none)" in place of a missing line, so lists of
    // different length also differ. Reporting a single line keeps the hex of whole pictures from
    // flooding the message.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(none)", g = i < got.size() ? got[i] : "(none)";
        if (w != g) return ::testing::AssertionFailure() << "line " << i << ": want " << w << "\n got " << g;
    }
    return ::testing::AssertionSuccess();
}

// The same round trip as for the fixed cases, over combinations nobody wrote down. The seed in the
// trace is enough to build a failing document again.
TEST_F(DocRtfTest, RandomDocumentsComeBackAndSaveTheSameBytes) {
    const unsigned kSeeds[] = {1, 2, 3, 7, 42, 1234, 65537, 20261219, 31506, 99991};
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        const DocCase c = RandomCase(seed);
        TDoc original(&view_);
        Build(original, c);
        const std::wstring file = dir_.File(L"random.rtf");
        ASSERT_TRUE(original.SaveRtf(file));

        TDoc loaded(&view_);
        ASSERT_EQ(0, loaded.LoadRtf(&view_, file));
        Track(loaded);
        EXPECT_TRUE(SameLines(Snapshot(original), Snapshot(loaded)));
        EXPECT_EQ(original.GetText(), loaded.GetText());
        original.LayoutToWidth(300);
        loaded.LayoutToWidth(300);
        // Links are not part of Snapshot. They are found again from the loaded text, so equal
        // addresses and rectangles show that detection and layout agree as well.
        EXPECT_TRUE(SameLines(Links(original), Links(loaded)));

        const std::wstring again = dir_.File(L"random-again.rtf");
        ASSERT_TRUE(loaded.SaveRtf(again));
        EXPECT_EQ(ReadAll(file), ReadAll(again)) << "saved again byte for byte";
    }
}
