// The RTF writer: exact file text for small documents, escaping and code page 936.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FileIo.h"
#include "PictureFiles.h"
#include "RtfFileSeam.h"
#include "RtfTestDoc.h"
#include "RtfWriter.h"
#include "TempDir.h"

namespace {

// Checks CRtfWriter byte by byte: documents or single calls are written into a temporary folder,
// the file is read back whole and compared with literal RTF. WriterCases pairs small documents
// with their text, and WriteTestDoc drives the writer for them in a fixed order: open, resolution,
// header, font table, colour table, paragraphs, end. The golden document and the keyword list work
// as a pair, so a new control word belongs in both. The later tests call the writer directly for
// its counters, picture types and the failures that RtfFileFailure simulates.
const char kHead[] = "{\\rtf1\\ansi\\ansicpg936\\deff0";
// Font table and colour table of a document whose text is black 宋体 without background.
const char kSongTables[] =
    "{\\fonttbl{\\f0\\fcharset134\\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl;\\alpha0\\red0\\green0\\blue0;\\alpha255\\red0\\green0\\blue0;}";

// Sixteen bytes are enough for the writer to recognise a PNG; the hex is copied through as it
// stands, so no complete picture is needed.
const std::string kPngHex = "89504e470d0a1a0a0000000d49484452";
// The first 44 bytes of an enhanced metafile: record type 1, its size, bounds, frame and " EMF".
const std::string kEmfHex =
    "01000000" "6c000000" "00000000000000000a0000000a000000" "00000000000000001a0400001a040000" "20454d46";

// Natural and display size are separate here because the writer takes \picw and \pich from the
// first and \picwgoal and \pichgoal from the second.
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

// One size serves as natural and display size. For 4 pixels at 96 dpi that gives 4 * 2540 / 96 =
// 105.8, cut to \picw105, and 4 * 15 = 60 for \picwgoal60.
TRtfPictureData PictureOf(const std::string& hex, const wchar_t* ext, int w, int h) {
    TRtfPictureData p;
    p.hex = hex;
    p.extension = ext;
    p.naturalWidth = p.displayWidth = w;
    p.naturalHeight = p.displayHeight = h;
    return p;
}

// A document that makes the writer use every control word it has: every style bit switched on and
// off again, colours, background, faces, sizes, line heights, escapes, text outside code page 936,
// a paragraph icon and a picture of every type (a Windows metafile with its placeable header).
TestDoc EveryKeywordDoc() {
    const TRtfCharFormat song;
    const int all = kRtfBold | kRtfItalic | kRtfUnderline | kRtfStrike;
    TestParagraph p1, p2;
    p1.factor = 1.5f;
    // The icon belongs to paragraph 0, which is the number that ends up in \picon0.
    p1.icon = Png(16, 16, 16, 16);
    p1.items.push_back(Text(L"中a", song));
    p1.items.push_back(Text(L"B", Format(L"Arial", 12, all, 0xFFFF0000, 0xFFFFFF00)));
    // Differs from the run before in the style alone, so the output between B and c is just the
    // four words that switch the styles off.
    p1.items.push_back(Text(L"c", Format(L"Arial", 12, 0, 0xFFFF0000, 0xFFFFFF00)));
    // The emoji is two UTF-16 units, which WriteTestDoc sends as two runs. Each becomes a signed
    // 16-bit number: 0xD83D is 55357, less 65536 gives -10179, and 0xDE00 gives -8704.
    p1.items.push_back(Text(L"\t{}\\\U0001F600", song));
    p2.items.push_back(Picture(PictureOf("ffd8ffe000", L"jpg", 2, 1)));
    p2.items.push_back(Picture(PictureOf("4749463839", L"gif", 3, 2)));
    p2.items.push_back(Picture(PictureOf("424d3600", L"bmp", 4, 3)));
    p2.items.push_back(Picture(PictureOf(kEmfHex, L"emf", 5, 4)));
    // The first literal is the 22-byte placeable header; the golden text holds the second literal
    // alone.
    p2.items.push_back(Picture(PictureOf("d7cdc69a000000000000280014006000000000000000" "0100090000031200", L"wmf", 40, 20)));
    return TestDoc{{p1, p2}};
}

// Colour numbers count from 1, because the table opens with an empty entry: 0 is number 1, black
// 2, red 3 and yellow 4, hence \cf3\highlight4 before the B. A transparent background is written
// as \highlight0, not with its number in the table.
const std::string kEveryKeywordFile =
    std::string(kHead) +
    "{\\fonttbl{\\f0\\fcharset134Arial;}{\\f1\\fcharset134\\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl;\\alpha0\\red0\\green0\\blue0;\\alpha255\\red0\\green0\\blue0;\\alpha255\\red255\\green0\\blue0;"
    "\\alpha255\\red255\\green255\\blue0;}"
    "\\sl360\\slmult1 {\\pict\\picon0\\pngblip\\picw423\\pich423\\picwgoal240\\pichgoal240 " + kPngHex + "}"
    "\\cf2\\highlight0\\f1\\fs18 \\'d6\\'d0a\\cf3\\highlight4\\f0\\b\\i\\ul\\strike\\fs24 B\\b0\\i0\\ulnone\\strike0 c"
    "\\cf2\\highlight0\\f1\\fs18 \\tab \\{\\}\\\\\\u-10179?\\u-8704?\r\n"
    "\\par \\sl240\\slmult1 {\\pict\\jpegblip\\picw52\\pich26\\picwgoal30\\pichgoal15 ffd8ffe000}"
    "{\\pict\\gifblip\\picw79\\pich52\\picwgoal45\\pichgoal30 4749463839}"
    "{\\pict\\bmpblib\\picw105\\pich79\\picwgoal60\\pichgoal45 424d3600}"
    "{\\pict\\emfblip\\picw132\\pich105\\picwgoal75\\pichgoal60 " + kEmfHex + "}"
    "{\\pict\\wmetafile8\\picw1058\\pich529\\picwgoal600\\pichgoal300 0100090000031200}}";

// Every control word and control symbol the writer has: the golden file above must hold each.
const char* const kWriterKeywords[] = {
    "rtf1", "ansi", "ansicpg936", "deff0", "fonttbl", "f0", "f1", "fcharset134", "colortbl", "alpha", "red",
    "green", "blue", "sl", "slmult1", "par", "pict", "picon", "pngblip", "jpegblip", "gifblip", "bmpblib",
    "emfblip", "wmetafile8", "picw", "pich", "picwgoal", "pichgoal", "cf", "highlight", "b", "b0", "i", "i0",
    "ul", "ulnone", "strike", "strike0", "fs", "tab", "u", "'", "{", "}", "\\",
};

// Whether the text holds "\word" as a whole control word (a number may follow a word that ends in a letter).
bool HoldsKeyword(const std::string& text, const std::string& word) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Goes on past the first hit, since that may be the start of a longer word: for "b" the hits
    // in \blue0 are passed over until \b\i is reached.
    for (size_t at = text.find("\\" + word); at != std::string::npos; at = text.find("\\" + word, at + 1)) {
        if (at > 0 && text[at - 1] == '\\' && (at < 2 || text[at - 2] != '\\')) continue;  // an escaped backslash
        size_t end = at + 1 + word.size();
        // At the end of the text a space stands in for the next character, so a word there counts
        // as complete.
        char next = end < text.size() ? text[end] : ' ';
        // A control symbol such as \' is complete in itself and matches at once. After a word
        // ending in a letter another letter makes it a different word, as "par" in \pard.
        if (!isLetter(word.back()) || (!isLetter(next) && !(isDigit(word.back()) && isDigit(next)))) return true;
    }
    return false;
}

// The name labels failures through SCOPED_TRACE; the expected text is the whole file, not an
// excerpt.
struct WriterCase {
    const char* name;
    TestDoc doc;
    std::string expected;
};

std::vector<WriterCase> WriterCases() {
    const TRtfCharFormat song;  // 宋体 9 pt black, no background
    std::vector<WriterCase> cases;
    // A paragraph without items still writes its line spacing, and both tables appear without
    // entries. The space before the closing brace ends \slmult1.
    cases.push_back({"Empty", TestDoc{{TestParagraph()}},
                     std::string(kHead) + "{\\fonttbl}{\\colortbl;}\\sl240\\slmult1 }"});
    {
        TestParagraph p;
        // The two letters are separate runs, yet the format words appear once, because the second
        // run changes nothing. \fs counts half points, so 9 pt is 18.
        p.items.push_back(Text(L"ab", song));
        cases.push_back({"BlackSong", TestDoc{{p}},
                         std::string(kHead) + kSongTables + "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 ab}"});
    }
    {
        TestParagraph p;
        // Both characters take two bytes in 936, and each byte gets its own \' escape.
        p.items.push_back(Text(L"日记", song));
        cases.push_back({"Chinese", TestDoc{{p}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 \\'c8\\'d5\\'bc\\'c7}"});
    }
    {
        // The euro sign is one byte in 936; the letter after it stays a plain byte. The emoji and the
        // Hangul syllable are not in 936 and travel as \u with the fallback "?".
        TestParagraph p;
        // U+D55C is 54620, beyond a signed 16-bit number, so it is written as 54620 - 65536 =
        // -10916.
        p.items.push_back(Text(L"\u20ACa\U0001F600\uD55C", song));
        cases.push_back({"OutsideAnsi", TestDoc{{p}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 \\'80a\\u-10179?\\u-8704?\\u-10916?}"});
    }
    {
        TestParagraph p;
        // The space after \tab ends the word; without it the following c would be read as part of
        // \tabc.
        p.items.push_back(Text(L"a{b}\\\tc", song));
        cases.push_back({"Escapes", TestDoc{{p}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 \\cf2\\highlight0\\f0\\fs18 a\\{b\\}\\\\\\tab c}"});
    }
    {
        // Two faces sorted by name, three colours by ARGB value; only what changes is written, and a
        // run whose only change is strike-out still gets its delimiting space.
        TestParagraph p1, p2;
        // Line spacing is written in 240ths of a line: 1.5 * 240 gives \sl360.
        p1.factor = 1.5f;
        // The half point is lost: 10.5 is cut to 10 before doubling, which gives \fs20.
        p1.items.push_back(Text(L"A", Format(L"Arial", 10.5f, kRtfBold, 0xFFFF0000, 0)));
        p1.items.push_back(Text(L"1", Format(L"Arial", 10.5f, kRtfBold | kRtfStrike, 0xFFFF0000, 0)));
        // The sorted colours are 0, the half-transparent green, black and red, numbers 1 to 4, so
        // this run gets \cf3\highlight2. Bold and strike-out are still on from the run before and
        // have to be switched off as well.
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
        // Natural width 96 gives 96 * 2540 / 96 = 2540 for \picw, display width 48 gives 48 * 15 =
        // 720 for \picwgoal.
        p1.items.push_back(Picture(Png(96, 48, 48, 24)));
        // The icon sits in the second paragraph, so its index 1 becomes \picon1, and it is written
        // ahead of the paragraph's text.
        p2.icon = Png(16, 16, 16, 16);
        p2.items.push_back(Text(L"x", song));
        cases.push_back({"Pictures", TestDoc{{p1, p2}},
                         std::string(kHead) + kSongTables +
                             "\\sl240\\slmult1 {\\pict\\pngblip\\picw2540\\pich1270\\picwgoal720\\pichgoal360 " + kPngHex +
                             "}\r\n\\par \\sl240\\slmult1 {\\pict\\picon1\\pngblip\\picw423\\pich423\\picwgoal240\\pichgoal240 " +
                             kPngHex + "}\\cf2\\highlight0\\f0\\fs18 x}"});
    }
    cases.push_back({"EveryKeyword", EveryKeywordDoc(), kEveryKeywordFile});
    return cases;
}

TEST(RtfWriterTest, DocumentsGiveTheExpectedText) {
    TempDir dir;
    for (const WriterCase& c : WriterCases()) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so Open has to start from an empty file; the rest of a longer
        // case would spoil the comparison.
        std::wstring path = dir.File(L"doc.rtf");
        ASSERT_TRUE(WriteTestDoc(path, c.doc));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_EQ(c.expected, bytes);
    }
}

TEST(RtfWriterTest, GoldenFileUsesEveryKeywordOfTheWriter) {
    for (const char* word : kWriterKeywords) EXPECT_TRUE(HoldsKeyword(kEveryKeywordFile, word)) << word;
    // Shows that the helper can also say no: the file has \par but no \pard, and \b and \b0 but no
    // \b1.
    EXPECT_FALSE(HoldsKeyword(kEveryKeywordFile, "pard"));
    EXPECT_FALSE(HoldsKeyword(kEveryKeywordFile, "b1"));
}

TEST(RtfWriterTest, PrimitivesCountDepthAndBytes) {
    TempDir dir;
    CRtfWriter w;
    ASSERT_TRUE(w.Open(dir.File(L"p.rtf")));
    w.OpenGroup();
    // The keyword rtf1 is followed by CR LF, pard by nothing, and the flag on foo puts \* in front
    // of it.
    w.WriteKeyword("rtf1");
    w.WriteKeyword("pard");
    w.WriteKeyword("foo", true);
    // Gives the two digits alone; the \' of an escaped character is not part of this call.
    w.WriteHexByte(0xA5);
    // WriteString converts to 936 but does not escape. The brace goes out as it is and is not
    // counted as a group, so the depth below stays 1.
    w.WriteString(L"中{");
    EXPECT_EQ(1, w.Depth());
    w.CloseGroup();
    EXPECT_EQ(0, w.Depth());
    w.Close();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File(L"p.rtf"), bytes));
    EXPECT_EQ("{\\rtf1\r\n\\pard\\*\\fooa5\xd6\xd0{}", bytes);
    // The count includes line ends and braces, 25 bytes here, and can still be read after Close.
    EXPECT_EQ(bytes.size(), w.BytesWritten());
}

// A paragraph mark writes what its format changes, without a delimiting space (CR LF follows).
TEST(RtfWriterTest, ParagraphMarkCarriesItsFormat) {
    TempDir dir;
    CRtfWriter w;
    ASSERT_TRUE(w.Open(dir.File(L"m.rtf")));
    w.WriteFontTable({L"宋体"});
    // With a single colour black is number 1 here. The transparent background is missing from the
    // table and still comes out as \highlight0.
    w.WriteColorTable({0xFF000000});
    const TRtfCharFormat song;
    w.WriteRun(song, L"a");
    // Same format as the run before, so this mark adds nothing but CR LF and \par.
    w.WriteParagraphMark(song);
    // Bold and the new size stand before this mark, and the run after it has the same format and
    // needs no words of its own.
    w.WriteParagraphMark(Format(L"宋体", 20, kRtfBold, 0xFF000000, 0));
    w.WriteRun(Format(L"宋体", 20, kRtfBold, 0xFF000000, 0), L"b");
    ASSERT_TRUE(w.Close());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File(L"m.rtf"), bytes));
    EXPECT_EQ("{\\fonttbl{\\f0\\fcharset134\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl;\\alpha255\\red0\\green0\\blue0;}"
              "\\cf1\\highlight0\\f0\\fs18 a\r\n\\par \\b\\fs40\r\n\\par b",
              bytes);
}

// A face that starts with a digit would lengthen the number, \fcharset1343 for "3D Sans", and a
// leading space would be swallowed as the delimiter. Both get an extra space; "Plain" needs none,
// as a letter ends the number.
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
        {L"Bmp", "00", "bmpblib"},        {L"emf", "00", "emfblip"},   {L"wmf", "00", "wmetafile8"},
        {L"", "424d3600", "bmpblib"},     {L"tmp", "ffd8ffe0", "jpegblip"}, {L"", "4749463839", "gifblip"},
        {L"", kPngHex, "pngblip"},        {L"", "0102", ""},
        // The data's signature decides over the extension: a JPEG named .png, and Windows metafiles
        // (memory and disk type, versions 1 and 3) named .emf, are what their bytes say.
        {L"png", "ffd8ffe0", "jpegblip"}, {L"emf", "010009000003", "wmetafile8"},
        {L"emf", "020009000001", "wmetafile8"}, {L"EMF", kEmfHex, "emfblip"}, {L"", kEmfHex, "emfblip"},
        {L"wmf", kEmfHex, "emfblip"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        CRtfWriter w;
        ASSERT_TRUE(w.Open(dir.File(L"pic.rtf")));
        TRtfPictureData p;
        p.hex = c.hex;
        p.extension = c.ext;
        // Without a type from the bytes or the extension, as for 0102 with no extension, the call
        // returns false and leaves the file empty.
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

// A known extension is not enough: with no hex data the call returns false before the first byte,
// so not even an empty \pict group is left behind.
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
    // The folder part of the path does not exist, and Open fails instead of creating it. The calls
    // after it must cope with a writer that has no file.
    EXPECT_FALSE(w.Open(dir.File(L"missing\\x.rtf")));
    w.WriteHeader();  // writes nothing, does not crash
    EXPECT_EQ(0u, w.BytesWritten());
    EXPECT_FALSE(w.Good());
    EXPECT_FALSE(w.Close()) << "nothing was written";
}

TEST(RtfWriterTest, PlaceableHeaderOfAWindowsMetafileIsLeftOut) {
    std::string bare = BuildRedWindowsMetafile(40, 20, false);
    std::string placeable = BuildRedWindowsMetafile(40, 20, true);
    ASSERT_FALSE(bare.empty());
    // Makes sure the two samples really differ by the header's 22 bytes; otherwise the loop would
    // prove nothing.
    ASSERT_EQ(bare.size() + 22, placeable.size());
    TempDir dir;
    for (const std::string* bytes : {&bare, &placeable}) {
        CRtfWriter w;
        ASSERT_TRUE(w.Open(dir.File(L"wmf.rtf")));
        w.SetResolution(96, 96);
        TRtfPictureData p;
        p.hex = BytesToHex(*bytes);
        p.extension = L"wmf";
        p.naturalWidth = p.displayWidth = 40;
        p.naturalHeight = p.displayHeight = 20;
        ASSERT_TRUE(w.WritePicture(p, -1));
        ASSERT_TRUE(w.Close());
        std::string file;
        ASSERT_TRUE(ReadWholeFile(dir.File(L"wmf.rtf"), file));
        // Both rounds expect the bare bytes. The sizes come from 40 * 2540 / 96 = 1058.3, cut to
        // 1058, and 40 * 15 = 600.
        EXPECT_EQ("{\\pict\\wmetafile8\\picw1058\\pich529\\picwgoal600\\pichgoal300 " + BytesToHex(bare) + "}", file);
    }
}

// Every write and the close are checked: a file that lost bytes is reported, never taken for whole.
TEST(RtfWriterTest, FailedWriteOrCloseIsReported) {
    // The same calls run in every case, so the length measured once below can set the limits for
    // the others.
    auto writeAll = [](CRtfWriter& w) {
        w.WriteHeader();
        w.WriteFontTable({L"宋体"});
        w.WriteColorTable({0xFF000000});
        w.BeginParagraph(1.0f);
        w.WriteRun(TRtfCharFormat(), L"今天 text");
        w.WritePicture(Png(20, 10, 20, 10), -1);
        w.WriteEnd();
    };
    TempDir dir;
    std::wstring path = dir.File(L"full.rtf");
    {
        CRtfWriter w;
        ASSERT_TRUE(w.Open(path));
        writeAll(w);
        ASSERT_TRUE(w.Close());
    }
    const long long whole = FileSize(path);
    // Keeps the limit of 40 bytes well inside the file, so that case fails midway.
    ASSERT_GT(whole, 100);
    struct Case {
        const char* name;
        size_t bytesAllowed;
        bool failClose;
        bool good;    // after the last write
        bool closed;  // what Close reports
    } cases[] = {
        {"everything succeeds", RtfFileFailure::kUnlimited, false, true, true},
        {"exactly enough room", static_cast<size_t>(whole), false, true, true},
        {"a write fails", 40, false, false, false},
        {"the last byte fails", static_cast<size_t>(whole - 1), false, false, false},
        {"no room at all", 0, false, false, false},
        {"the close fails", RtfFileFailure::kUnlimited, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the writer and so destroyed after it: the simulated failure stays in
        // force until the writer is gone.
        RtfFileFailure failure(c.bytesAllowed, c.failClose);
        CRtfWriter w;
        ASSERT_TRUE(w.Open(path));
        writeAll(w);
        // Asked before Close, so a lack of room must have shown by now. A close that is going to
        // fail cannot be known yet and leaves this true.
        EXPECT_EQ(c.good, w.Good());
        // Counts what the file took, not what was handed over: with room for 40 bytes the answer
        // is 40.
        EXPECT_EQ(std::min(static_cast<size_t>(whole), c.bytesAllowed), w.BytesWritten());
        EXPECT_EQ(c.closed, w.Close());
        // The file is given up even when Close reports a failure.
        EXPECT_FALSE(w.IsOpen());
    }
}

// A long file goes out in pieces: what the file took, a failure inside a later piece and the bytes on
// disk are the same as for a short one.
TEST(RtfWriterTest, LongFileWritesAndFailuresAreCountedByteForByte) {
    auto writeAll = [](CRtfWriter& w) {
        w.WriteHeader();
        w.WriteFontTable({L"宋体"});
        w.WriteColorTable({0xFF000000});
        // Each paragraph comes to a little over 100 bytes, mostly \' escapes, so 4000 of them go
        // well past the 196608 bytes required below.
        for (int i = 0; i < 4000; ++i) {
            if (i) w.WriteParagraphBreak();
            w.BeginParagraph(1.0f);
            w.WriteRun(TRtfCharFormat(), L"第" + std::to_wstring(i) + L"段 diary text, 今天天气很好");
        }
        w.WriteEnd();
    };
    TempDir dir;
    const std::wstring path = dir.File(L"long.rtf");
    {
        CRtfWriter w;
        ASSERT_TRUE(w.Open(path));
        writeAll(w);
        ASSERT_TRUE(w.Close());
    }
    std::string whole;
    ASSERT_TRUE(ReadWholeFile(path, whole));
    ASSERT_GT(whole.size(), 3u * 64 * 1024);
    // The limits lie at the end of the file and one byte short of it, on both sides of the first
    // 64 KiB, within the second 64 KiB, and at zero.
    const size_t cases[] = {RtfFileFailure::kUnlimited, whole.size(), whole.size() - 1, 64 * 1024 - 1, 64 * 1024,
                            100000, 0};
    for (size_t allowed : cases) {
        SCOPED_TRACE(allowed);
        const std::wstring file = dir.File(L"seam.rtf");
        {
            RtfFileFailure failure(allowed, false);
            CRtfWriter w;
            ASSERT_TRUE(w.Open(file));
            writeAll(w);
            // Room for exactly the whole file still counts as success.
            const bool complete = allowed >= whole.size();
            EXPECT_EQ(complete, w.Good());
            EXPECT_EQ(std::min(whole.size(), allowed), w.BytesWritten());
            EXPECT_EQ(complete, w.Close());
        }
        // Read after the inner block, when the writer and the simulated failure are both gone.
        std::string written;
        ASSERT_TRUE(ReadWholeFile(file, written));
        // After a failure nothing more may reach the disk: the file is an exact beginning of the
        // full text, without a gap or a later piece behind it.
        EXPECT_EQ(whole.substr(0, std::min(whole.size(), allowed)), written);
    }
}

}  // namespace
