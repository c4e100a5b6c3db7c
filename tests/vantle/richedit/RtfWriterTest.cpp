// The RTF writer: exact file text for small documents, escaping and code page 936.
#include <gtest/gtest.h>

#include <string>

#include "FileIo.h"
#include "RtfTestDoc.h"
#include "RtfWriter.h"
#include "TempDir.h"

namespace {

const char kHead[] = "{\\rtf1\\ansi\\ansicpg936\\deff0";
// Font table and colour table of a document whose text is black 宋体 without background.
const char kSongTables[] =
    "{\\fonttbl{\\f0\\fcharset134\\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl;\\alpha0\\red0\\green0\\blue0;\\alpha255\\red0\\green0\\blue0;}";

const std::string kPngHex = "89504e470d0a1a0a0000000d49484452";

TRtfPictureData Png(int w, int h, int dw, int dh) {
    TRtfPictureData p;
    p.hex = kPngHex;
    p.extension = L"PNG";
    p.naturalWidth = w;
    p.naturalHeight = h;
    p.displayWidth = dw;
    p.displayHeight = dh;
    return p;
}

struct WriterCase {
    const char* name;
    TestDoc doc;
    std::string expected;
};

std::vector<WriterCase> WriterCases() {
    const TRtfCharFormat song;  // 宋体 9 pt black, no background
    std::vector<WriterCase> cases;
    cases.push_back({"Empty", TestDoc{{TestParagraph()}},
                     std::string(kHead) + "{\\fonttbl}{\\colortbl;}\\sl240\\slmult1 }"});
    {
        TestParagraph p;
        p.items.push_back(Text(L"ab", song));
        cases.push_back({"BlackSong", TestDoc{{p}},
                         std::string(kHead) + kSongTables + "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 ab}"});
    }
    {
        TestParagraph p;
        p.items.push_back(Text(L"日记", song));
        cases.push_back({"Chinese", TestDoc{{p}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 \\'c8\\'d5\\'bc\\'c7}"});
    }
    {
        // The euro sign is one byte in 936; the letter after it stays a plain byte. The emoji and the
        // Hangul syllable are not in 936 and travel as \u with the fallback "?".
        TestParagraph p;
        p.items.push_back(Text(L"\u20ACa\U0001F600\uD55C", song));
        cases.push_back({"OutsideAnsi", TestDoc{{p}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 \\'80a\\u-10179?\\u-8704?\\u-10916?}"});
    }
    {
        TestParagraph p;
        p.items.push_back(Text(L"a{b}\\\tc", song));
        cases.push_back({"Escapes", TestDoc{{p}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 a\\{b\\}\\\\\\tab c}"});
    }
    {
        // Two faces sorted by name, three colours by ARGB value; only what changes is written, and a
        // run whose only change is strike-out still gets its delimiting space.
        TestParagraph p1, p2;
        p1.factor = 1.5f;
        p1.items.push_back(Text(L"A", Format(L"Arial", 10.5f, kRtfBold, 0xFFFF0000, 0)));
        p1.items.push_back(Text(L"1", Format(L"Arial", 10.5f, kRtfBold | kRtfStrike, 0xFFFF0000, 0)));
        p2.items.push_back(Text(L"中", Format(L"宋体", 12, kRtfItalic | kRtfUnderline, 0xFF000000, 0x8000FF00)));
        cases.push_back(
            {"MixedFormats", TestDoc{{p1, p2}},
             std::string(kHead) +
                 "{\\fonttbl{\\f0\\fcharset134Arial;}{\\f1\\fcharset134\\'cb\\'ce\\'cc\\'e5;}}"
                 "{\\colortbl;\\alpha0\\red0\\green0\\blue0;\\alpha128\\red0\\green255\\blue0;"
                 "\\alpha255\\red0\\green0\\blue0;\\alpha255\\red255\\green0\\blue0;}"
                 "\\sl360\\slmult1 \\cf4\\highlight0\\f0\\b\\fs20 A\\strike 1\r\n\\par \\sl240\\slmult1 "
                 "\\cf3\\highlight2\\f1\\b0\\i\\ul\\strike0\\fs24 \\'d6\\'d0}"});
    }
    {
        TestParagraph p1, p2;
        p1.items.push_back(Picture(Png(96, 48, 48, 24)));
        p2.icon = Png(16, 16, 16, 16);
        p2.items.push_back(Text(L"x", song));
        cases.push_back({"Pictures", TestDoc{{p1, p2}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 {\\pict\\pngblip\\picw2540\\pich1270\\picwgoal720\\pichgoal360 " + kPngHex +
                             "}\r\n\\par \\sl240\\slmult1 {\\pict\\picon1\\pngblip\\picw423\\pich423\\picwgoal240\\pichgoal240 " +
                             kPngHex + "}\\cf2\\highlight0\\f0\\fs18 x}"});
    }
    return cases;
}

TEST(RtfWriterTest, DocumentsGiveTheExpectedText) {
    TempDir dir;
    for (const WriterCase& c : WriterCases()) {
        SCOPED_TRACE(c.name);
        std::wstring path = dir.File(L"doc.rtf");
        ASSERT_TRUE(WriteTestDoc(path, c.doc));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(c.expected, bytes);
    }
}

TEST(RtfWriterTest, PrimitivesCountDepthAndBytes) {
    TempDir dir;
    CRtfWriter w;
    ASSERT_TRUE(w.Open(dir.File(L"p.rtf")));
    w.OpenGroup();
    w.WriteKeyword("rtf1");
    w.WriteKeyword("pard");
    w.WriteKeyword("foo", true);
    w.WriteHexByte(0xA5);
    w.WriteString(L"中{");
    EXPECT_EQ(1, w.Depth());
    w.CloseGroup();
    EXPECT_EQ(0, w.Depth());
    w.Close();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File(L"p.rtf"), bytes));
    EXPECT_EQ("{\\rtf1\r\n\\pard\\*\\fooa5\xd6\xd0{}", bytes);
    EXPECT_EQ(bytes.size(), w.BytesWritten());
}

TEST(RtfWriterTest, FaceNamesThatWouldMergeWithTheNumberGetASpace) {
    TempDir dir;
    CRtfWriter w;
    ASSERT_TRUE(w.Open(dir.File(L"f.rtf")));
    w.WriteFontTable({L"3D Sans", L" Lead", L"Plain"});
    w.Close();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File(L"f.rtf"), bytes));
    EXPECT_EQ("{\\fonttbl{\\f0\\fcharset134 3D Sans;}{\\f1\\fcharset134  Lead;}{\\f2\\fcharset134Plain;}}", bytes);
}

TEST(RtfWriterTest, PictureTypeFollowsExtensionOrContent) {
    struct Case {
        const wchar_t* ext;
        std::string hex;
        std::string type;
    } cases[] = {
        {L"png", "00", "pngblip"},        {L"JPG", "00", "jpegblip"},  {L"gif", "00", "gifblip"},
        {L"Bmp", "00", "bmpblib"},        {L"emf", "00", "wmetafile8"}, {L"", "424d3600", "bmpblib"},
        {L"tmp", "ffd8ffe0", "jpegblip"}, {L"", "4749463839", "gifblip"}, {L"", kPngHex, "pngblip"},
        {L"", "0102", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        CRtfWriter w;
        ASSERT_TRUE(w.Open(dir.File(L"pic.rtf")));
        TRtfPictureData p;
        p.hex = c.hex;
        p.extension = c.ext;
        EXPECT_EQ(!c.type.empty(), w.WritePicture(p, -1));
        w.Close();
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(dir.File(L"pic.rtf"), bytes));
        if (c.type.empty())
            EXPECT_EQ("", bytes);
        else
            EXPECT_EQ("{\\pict\\" + c.type + "\\picw0\\pich0\\picwgoal0\\pichgoal0 " + c.hex + "}", bytes);
    }
}

TEST(RtfWriterTest, EmptyPictureIsLeftOut) {
    TempDir dir;
    CRtfWriter w;
    ASSERT_TRUE(w.Open(dir.File(L"e.rtf")));
    TRtfPictureData p;
    p.extension = L"png";
    EXPECT_FALSE(w.WritePicture(p, 0));
    EXPECT_EQ(0u, w.BytesWritten());
}

TEST(RtfWriterTest, OpenFailsForAFolderThatDoesNotExist) {
    TempDir dir;
    CRtfWriter w;
    EXPECT_FALSE(w.Open(dir.File(L"missing\\x.rtf")));
    w.WriteHeader();  // writes nothing, does not crash
    EXPECT_EQ(0u, w.BytesWritten());
}

}  // namespace
