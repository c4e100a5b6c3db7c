// The RTF reader: the dialect's cases, round trips of the writer's files, damaged and foreign input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileIo.h"
#include "RtfReader.h"
#include "RtfTestDoc.h"
#include "TempDir.h"

namespace {

// Joins the text of the runs in file order and leaves the pictures out. A paragraph break is a run
// of its own with the text "\r", so "a\par b" comes back as "a\rb", and expected strings have to
// contain that "\r".
std::wstring RunTexts(const CRtfReader& r) {
    std::wstring all;
    for (const TRtfRun& run : r.Runs()) {
        if (!run.IsPicture()) all += run.text;
    }
    return all;
}

int Parse(CRtfReader& r, const std::string& bytes) { return r.ParseBytes(bytes); }

// ---- The dialect's own cases ----

TEST(RtfReaderTest, ResultCodes) {
    // The code tells where the input stopped. "{\rtf1 \b" ends inside a control word, and that is
    // reported rather than the group that is also still open. A lone "}" has no group to close and
    // counts as unbalanced. Empty input opens nothing and is a valid reading.
    struct Case {
        std::string rtf;
        int code;
    } cases[] = {
        {"{\\rtf1 abc", kRtfEndInGroup},    {"{\\rtf1 abc}}", kRtfUnbalanced}, {"{\\rtf1 \\'4x}", kRtfBadHex},
        {"", kRtfOk},                        {"{\\rtf1 abc}", kRtfOk},          {"{\\rtf1 \\b", kRtfEndInKeyword},
        {"{\\rtf1 \\", kRtfEndInKeyword},    {"}", kRtfUnbalanced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        CRtfReader r;
        EXPECT_EQ(c.code, Parse(r, c.rtf));
    }
}

// The first paragraph exists before a byte is read, so callers may use Paragraphs()[0] even when
// there is no text. Its defaults of 240 with the multiplier 1 mean single line spacing in RTF.
TEST(RtfReaderTest, EmptyFileGivesOneParagraphAndNoRuns) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, ""));
    EXPECT_TRUE(r.Runs().empty());
    ASSERT_EQ(1u, r.Paragraphs().size());
    EXPECT_EQ(240, r.Paragraphs()[0].sl);
    EXPECT_EQ(1, r.Paragraphs()[0].slmult);
}

TEST(RtfReaderTest, MissingFileCannotBeOpened) {
    TempDir dir;
    CRtfReader r;
    EXPECT_EQ(kRtfCannotOpen, r.ParseFile(dir.File(L"none.rtf")));
}

// The table numbers its fonts 5 and 2, so \f1 matches no entry and falls back to position 1 in
// file order, which is SimHei. The names stay in the order of the file and are not sorted by
// number.
TEST(RtfReaderTest, FontNamesInOrderAndRunFontIndex) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\fonttbl{\\f5 Arial;}{\\f2 SimHei;}}{\\f1 x}}"));
    EXPECT_EQ((std::vector<std::wstring>{L"Arial", L"SimHei"}), r.Fonts());
    ASSERT_EQ(1u, r.Runs().size());
    EXPECT_EQ(L"x", r.Runs()[0].text);
    EXPECT_EQ(1, r.Runs()[0].format.font);
    EXPECT_EQ(L"SimHei", r.ResolveFormat(r.Runs()[0].format).face);
}

// Foreign files number their fonts freely (\f31506 for a theme font): a run's \f names the entry
// with that number; a number the table lacks counts as an index into the names.
TEST(RtfReaderTest, FontsAreFoundByTheirNumber) {
    // The four entries cover different cases: Calibri has a nested group that must stay out of its
    // name, and Nameless has no \f, so its number is recorded as -1 and it can be reached by
    // position only. \f3 finds no entry numbered 3 and takes position 3; \f99 lies beyond the
    // table and takes the last name.
    const std::string table = "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f31506{\\*\\panose 02020603}Calibri;}"
                              "{\\f2 SimHei;}{\\fcharset0 Nameless;}}";
    struct Case {
        const char* run;
        const wchar_t* face;
    } cases[] = {
        {"\\f31506 x", L"Calibri"}, {"\\f2 x", L"SimHei"}, {"\\f0 x", L"Times New Roman"},
        {"\\f1 x", L"Calibri"},     // no entry 1: the second name
        {"\\f3 x", L"Nameless"},    {"\\f99 x", L"Nameless"},  // the last name
        {"x", L"SimHei"},             // the table's last \f stays current, as for every keyword
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        CRtfReader r;
        ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1" + table + c.run + "}"));
        EXPECT_EQ((std::vector<int>{0, 31506, 2, -1}), r.FontNumbers());
        ASSERT_EQ(1u, r.Runs().size());
        EXPECT_EQ(c.face, r.ResolveFormat(r.Runs()[0].format).face);
    }
}

// The number after \fs counts half points. It is halved with the fraction dropped, so 21 gives 10,
// and a result below one is raised: \fs1 halves to 0 and becomes 1. A size of zero, or a bare \fs,
// takes the default of 12 before that lower limit can apply.
TEST(RtfReaderTest, MissingOrZeroSizeIsTwelvePoints) {
    struct Case {
        const char* rtf;
        float size;
    } cases[] = {
        {"{\\rtf1 hello}", 12}, {"{\\rtf1\\fs0 hello}", 12}, {"{\\rtf1\\fs hello}", 12},
        {"{\\rtf1\\fs1 hello}", 1}, {"{\\rtf1\\fs2 hello}", 1}, {"{\\rtf1\\fs21 hello}", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        CRtfReader r;
        ASSERT_EQ(kRtfOk, Parse(r, c.rtf));
        ASSERT_EQ(1u, r.Runs().size());
        EXPECT_EQ(c.size, r.ResolveFormat(r.Runs()[0].format).size);
    }
}

// The first entry has no \fcharset and the second declares 134, yet both names are decoded as code
// page 936. Two escaped bytes make one character, so the four bytes of a name give two.
TEST(RtfReaderTest, ChineseFontNameIsDecodedFromCodePage936) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\fonttbl{\\f0\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}}"));
    EXPECT_EQ((std::vector<std::wstring>{L"宋体", L"黑体"}), r.Fonts());
}

// The empty entry before the first semicolon is the automatic colour and is not stored, so \cf1
// later means Colors()[0]. An entry without \alpha is opaque (FF on top); \alpha128 becomes 80 in
// the top byte.
TEST(RtfReaderTest, ColourTableWithAndWithoutAlpha) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\alpha128\\red0\\green0\\blue255;}}"));
    ASSERT_EQ(2u, r.Colors().size());
    EXPECT_EQ(0xFFFF0000u, r.Colors()[0].Argb());
    EXPECT_EQ(0x800000FFu, r.Colors()[1].Argb());
}

// A brace ends the current run even when the format stays the same. Closing a group does not bring
// back the earlier format, so y is still bold after the group that set \b. This differs from
// standard RTF, and the writer's files are read by this rule.
TEST(RtfReaderTest, GroupsSeparateRunsButKeepFormatting) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1 a{b}c}"));
    ASSERT_EQ(3u, r.Runs().size());
    EXPECT_EQ(L"a", r.Runs()[0].text);
    EXPECT_EQ(L"b", r.Runs()[1].text);
    EXPECT_EQ(L"c", r.Runs()[2].text);

    CRtfReader bold;
    ASSERT_EQ(kRtfOk, Parse(bold, "{\\rtf1{\\b x}y}"));
    ASSERT_EQ(2u, bold.Runs().size());
    EXPECT_TRUE(bold.Runs()[0].format.bold);
    EXPECT_TRUE(bold.Runs()[1].format.bold);
}

// Unknown properties must take their numbers with them, minus sign included, or "-300" would show
// up as text. \sl loses its sign, so -360 is kept as 360, and it applies to the open paragraph
// even though it follows the x.
TEST(RtfReaderTest, IgnoredPropertiesAndNegativeNumbers) {
    CRtfReader plain, props;
    ASSERT_EQ(kRtfOk, Parse(plain, "{\\rtf1 x}"));
    ASSERT_EQ(kRtfOk, Parse(props, "{\\rtf1\\li-300\\margl1800 x\\sl-360\\par}"));
    ASSERT_EQ(2u, props.Runs().size());  // x and the paragraph break
    EXPECT_EQ(L"x", props.Runs()[0].text);
    EXPECT_EQ(plain.Runs()[0].format.font, props.Runs()[0].format.font);
    EXPECT_EQ(360, props.Paragraphs()[0].sl);
}

// The hex digits are kept as text in the run; turning them into bytes is a separate step through
// RtfHexToBytes. \picon sets the icon's paragraph directly, here 2.
TEST(RtfReaderTest, PictureGroup) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\pict\\picon2\\pngblip\\picwgoal900\\pichgoal600 89504e47}}"));
    ASSERT_EQ(1u, r.Runs().size());
    const TRtfRun& p = r.Runs()[0];
    EXPECT_EQ("pngblip", p.pictureType);
    EXPECT_EQ(900, p.goalWidth);
    EXPECT_EQ(600, p.goalHeight);
    EXPECT_EQ(2, p.iconParagraph);
    EXPECT_EQ("89504e47", p.pictureHex);
    EXPECT_EQ(std::string("\x89PNG"), RtfHexToBytes(p.pictureHex));
}

// A bare \wmetafile is reported under the same type name as \wmetafile8, so callers compare with
// one string. The third and fourth pictures give no size and must show 0 rather than the 300 by
// 200 of the second. \picw and \pich do not fill the goal sizes.
TEST(RtfReaderTest, MetafileTypesAndSizes) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\pict\\emfblip\\picw2540\\pich1270 0100}{\\pict\\wmetafile8\\picw300\\pich200 0200}"
                              "{\\pict\\wmetafile 0300}{\\pict\\pngblip 0400}}"));
    struct Want {
        const char* type;
        int picW, picH;  // sizes belong to their own picture only
    } want[] = {{"emfblip", 2540, 1270}, {"wmetafile8", 300, 200}, {"wmetafile8", 0, 0}, {"pngblip", 0, 0}};
    ASSERT_EQ(4u, r.Runs().size());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i].type, r.Runs()[i].pictureType);
        EXPECT_EQ(want[i].picW, r.Runs()[i].picWidth);
        EXPECT_EQ(want[i].picH, r.Runs()[i].picHeight);
        EXPECT_EQ(0, r.Runs()[i].goalWidth);
    }
}

TEST(RtfReaderTest, PictureOfAForeignWriter) {
    // Line breaks and spaces between the digits, a nested group naming the picture, and a second
    // picture in a skipped group: one picture with all its bytes.
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\*\\shppict{\\pict\\pngblip 0102}}{\\pict{\\*\\blipuid 0badf00d}\\jpegblip\r\n"
                              "ffd8 ffe0\r\n0011}x}"));
    ASSERT_EQ(2u, r.Runs().size());
    EXPECT_EQ("jpegblip", r.Runs()[0].pictureType);
    EXPECT_EQ("ffd8ffe00011", r.Runs()[0].pictureHex);
    EXPECT_EQ(L"x", r.Runs()[1].text);
    EXPECT_FALSE(r.Runs()[1].IsPicture());
}

// The second \sl comes after \par, so it changes paragraph 1 and leaves paragraph 0 at 360. The
// five runs are a, the break, b and two pictures. \rowpic has no paragraph number of its own: a
// counter starting at 0 gives the first picture 0 and the second 1.
TEST(RtfReaderTest, ParagraphStatesAndIconCounter) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1\\sl360\\slmult1 a\\par\\sl480 b{\\pict\\rowpic\\pngblip 00}{\\pict\\rowpic\\pngblip 01}}"));
    ASSERT_EQ(2u, r.Paragraphs().size());
    EXPECT_EQ(360, r.Paragraphs()[0].sl);
    EXPECT_EQ(480, r.Paragraphs()[1].sl);
    ASSERT_EQ(5u, r.Runs().size());
    EXPECT_EQ(L"\r", r.Runs()[1].text);
    EXPECT_EQ(1, r.Runs()[2].paragraph);
    EXPECT_EQ(0, r.Runs()[3].iconParagraph);
    EXPECT_EQ(1, r.Runs()[4].iconParagraph);
}

// ---- Text in code page 936 ----

TEST(RtfReaderTest, TextBytesBecomeCharacters) {
    struct Case {
        const char* rtf;
        const wchar_t* text;
    } cases[] = {
        {"{\\rtf1 \\'d6\\'d0\\'ce\\'c4}", L"中文"},
        // A single-byte character or a control byte does not swallow the byte after it.
        {"{\\rtf1 \\'80ab}", L"\u20ACab"},
        {"{\\rtf1 \\'80\\'d6\\'d0x}", L"\u20AC中x"},
        {"{\\rtf1 \\'01ab}", L"\x01" L"ab"},
        {"{\\rtf1 a\\tab b\\ldblquote\\{\\}\\\\}", L"a\tb\"{}\\"},
        // A lead byte whose trail byte is an escaped ASCII character.
        {"{\\rtf1 \\'95\\\\}", L"\u661E"},
        {"{\\rtf1 \\'95\\{}", L"\u664E"},
        // A lone lead byte becomes "?" and the text after it is kept.
        {"{\\rtf1 \\'b0 x}", L"? x"},
        {"{\\rtf1 \\'b0}", L"?"},
        {"{\\rtf1 \\'b0\\par x}", L"?\rx"},
        // Text outside 936 as \u, with the fallback skipped as \uc says, inside its group only.
        {"{\\rtf1 \\u8364?x}", L"\u20ACx"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", L"\U0001F600"},
        {"{\\rtf1\\uc2 \\u20013\\'d6\\'d0y}", L"中y"},
        {"{\\rtf1\\uc0 \\u20013 z}", L"中z"},
        {"{\\rtf1 {\\uc2 x}\\u20013 ab}", L"x中b"},
        {"{\\rtf1 \\u128512 ?}", L"\U0001F600"},
        // Text at depth 0 and in skipped destinations is not text.
        {"x{\\rtf1 y{\\*\\foo z}{\\info w}}v", L"y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        CRtfReader r;
        ASSERT_EQ(kRtfOk, Parse(r, c.rtf));
        EXPECT_EQ(std::wstring(c.text), RunTexts(r));
    }
}

// \b and \b0 split the text into three runs, while the \'xx escapes do not: x and the two escaped
// bytes after it stay together in one run. The text before a control word must be stored with the
// old format, so the euro sign is not bold.
TEST(RtfReaderTest, EveryControlWordEndsTheRunBeforeIt) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1 \\'80\\b x\\'d6\\'d0\\b0 y}"));
    ASSERT_EQ(3u, r.Runs().size());
    EXPECT_EQ(L"\u20AC", r.Runs()[0].text);
    EXPECT_FALSE(r.Runs()[0].format.bold);
    EXPECT_EQ(L"x中", r.Runs()[1].text);
    EXPECT_TRUE(r.Runs()[1].format.bold);
    EXPECT_EQ(L"y", r.Runs()[2].text);
    EXPECT_FALSE(r.Runs()[2].format.bold);
}

TEST(RtfReaderTest, ResolvedFormats) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}"
                              "a\\f7\\cf9\\highlight1\\fs21\\b\\i\\ul\\strike b\\cf0\\highlight0\\ulnone c}"));
    ASSERT_EQ(3u, r.Runs().size());
    TRtfCharFormat a = r.ResolveFormat(r.Runs()[0].format);
    EXPECT_EQ(12.0f, a.size) << "no \\fs: the standard size";
    EXPECT_EQ(0xFF000000u, a.textColor);
    EXPECT_EQ(0u, a.background);
    TRtfCharFormat b = r.ResolveFormat(r.Runs()[1].format);
    EXPECT_EQ(L"Tahoma", b.face);
    EXPECT_EQ(10.0f, b.size);
    EXPECT_EQ(kRtfBold | kRtfItalic | kRtfUnderline | kRtfStrike, b.style);
    EXPECT_EQ(0xFFFF0000u, b.textColor);
    EXPECT_EQ(0xFFFF0000u, b.background);
    TRtfCharFormat c = r.ResolveFormat(r.Runs()[2].format);
    EXPECT_EQ(0xFF000000u, c.textColor);
    EXPECT_EQ(0u, c.background);
    EXPECT_EQ(kRtfBold | kRtfItalic | kRtfStrike, c.style);
}

// ---- Round trips of the writer's files ----

TRtfPictureData PictureData(const std::string& hex, const wchar_t* ext) {
    // The displayed size is half the natural one, so the two pairs of numbers differ and cannot be
    // mistaken for each other.
    TRtfPictureData p;
    p.hex = hex;
    p.extension = ext;
    p.naturalWidth = 40;
    p.naturalHeight = 30;
    p.displayWidth = 20;
    p.displayHeight = 15;
    return p;
}

// The name labels failures and also selects cases: the truncation test picks "Pictures" and
// "MixedFormats" by these strings. Renaming either of them here would make that test pass over it
// without failing.
struct RoundTrip {
    const char* name;
    TestDoc doc;
};

// Builds the documents afresh for each caller. The round-trip test runs them all; the corruption
// test uses two of them as raw material.
std::vector<RoundTrip> RoundTrips() {
    const TRtfCharFormat song;
    const TRtfCharFormat arialRed = Format(L"Arial", 12, kRtfBold | kRtfUnderline, 0xFFFF0000, 0);
    // The text colour has the alpha value 80 and the background is set, so this format covers what
    // the opaque red one does not: a colour that needs \alpha, and a highlight.
    const TRtfCharFormat hei = Format(L"黑体", 20, kRtfItalic | kRtfStrike, 0x80123456, 0xFFFFFF00);
    auto para = [](std::vector<TestItem> items, float factor = 1.0f) {
        TestParagraph p;
        p.items = std::move(items);
        p.factor = factor;
        return p;
    };
    std::vector<RoundTrip> cases;
    cases.push_back({"Chinese", TestDoc{{para({Text(L"今天天气很好，我们去公园散步。", song)})}}});
    cases.push_back({"Ascii", TestDoc{{para({Text(L"Hello, {world} \\ back\tslash ~!@#$%^&*()_+", song)})}}});
    // The euro sign is the single byte 80 in code page 936. It is followed here by a digit, a
    // letter and another euro sign, since a reader that took it for a lead byte would swallow the
    // next character.
    cases.push_back({"Euro", TestDoc{{para({Text(L"\u20AC5 \u20ACa\u20AC\u20AC", song)})}}});
    cases.push_back({"OutsideCodePage", TestDoc{{para({Text(L"\U0001F600\U0001F389 한국어 \u00E4\u00DF \u0627 z", song)})}}});
    // The literal is split before the b because \x1f would otherwise take b as a further hex
    // digit. The length 4 counts a, the two control characters and b.
    cases.push_back({"ControlCharacters", TestDoc{{para({Text(std::wstring(L"a\x01\x1f" L"b", 4), song)})}}});
    // The last item goes back to the first format after two others, so bold and underline must be
    // switched off and on again, and the colours restored, for the formats to match.
    cases.push_back({"MixedFormats", TestDoc{{para({Text(L"A中", arialRed), Text(L"€b", hei), Text(L"c\U0001F600", song),
                                                     Text(L"9", arialRed)})}}});
    // The middle paragraph has no items but its own factor, so line spacing has to survive without
    // any text to carry it. As multiples of 240 the three factors are the whole numbers 240, 360
    // and 540, with no rounding.
    cases.push_back({"ParagraphsAndLineHeights",
                     TestDoc{{para({Text(L"一", song)}, 1.0f), para({}, 1.5f), para({Text(L"三 3", hei)}, 2.25f)}}});
    {
        // Two pictures stand side by side between text, so the end of one must not merge with the
        // start of the next. The second paragraph has no text at all, a picture with an empty
        // extension, and an icon.
        TestParagraph p1 = para({Text(L"图", song), Picture(PictureData("89504e470d0a1a0a00", L"png")),
                                 Picture(PictureData("ffd8ffe000", L"jpg")), Text(L"x", song)});
        TestParagraph p2 = para({Picture(PictureData("424d00", L""))});
        p2.icon = PictureData("4749463839", L"gif");
        cases.push_back({"Pictures", TestDoc{{p1, p2}}});
    }
    return cases;
}

TEST(RtfRoundTripTest, ReaderGivesBackWhatTheWriterWrote) {
    TempDir dir;
    for (const RoundTrip& c : RoundTrips()) {
        SCOPED_TRACE(c.name);
        std::wstring path = dir.File(L"round.rtf");
        ASSERT_TRUE(WriteTestDoc(path, c.doc));
        CRtfReader r;
        ASSERT_EQ(kRtfOk, r.ParseFile(path));
        // Both sides are brought to the same flat form before they are compared, so the test does
        // not depend on the reader's runs matching the writer's items one for one.
        Flat want = FlattenDoc(c.doc);
        Flat got = FlattenReading(r);
        EXPECT_EQ(want.text, got.text);
        // Stops the test here if the counts differ, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(want.formats.size(), got.formats.size());
        for (size_t i = 0; i < want.formats.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(want.formats[i].face, got.formats[i].face);
            EXPECT_EQ(want.formats[i].size, got.formats[i].size);
            EXPECT_EQ(want.formats[i].style, got.formats[i].style);
            EXPECT_EQ(want.formats[i].textColor, got.formats[i].textColor);
            EXPECT_EQ(want.formats[i].background, got.formats[i].background);
        }
        EXPECT_EQ(want.pictures, got.pictures);
        EXPECT_EQ(want.spacings, got.spacings);
    }
}

// The half point is lost when the file is written: 10.5 is cut to 10 and stored as \fs20. Checking
// halfPoints pins this to the writer, since the reader alone would also turn \fs21 into 10.
TEST(RtfRoundTripTest, SizeIsCutToWholePoints) {
    TempDir dir;
    TestParagraph p;
    p.items.push_back(Text(L"x", Format(L"Arial", 10.5f, 0, 0xFF000000, 0)));
    ASSERT_TRUE(WriteTestDoc(dir.File(L"s.rtf"), TestDoc{{p}}));
    CRtfReader r;
    ASSERT_EQ(kRtfOk, r.ParseFile(dir.File(L"s.rtf")));
    ASSERT_EQ(1u, r.Runs().size());
    EXPECT_EQ(20, r.Runs()[0].format.halfPoints);
    EXPECT_EQ(10.0f, r.ResolveFormat(r.Runs()[0].format).size);
}

// ---- Damaged and foreign input ----

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(RtfDamagedTest, DamagedInputFailsClearlyOrGivesBestEffort) {
    struct Case {
        const char* name;
        std::string rtf;
        int code;
        const wchar_t* text;  // expected text when the code is 0, else null
    } cases[] = {
        {"unbalanced close", "{\\rtf1 a}}}b", kRtfUnbalanced, nullptr},
        {"truncated", "{\\rtf1{\\fonttbl{\\f0 Ari", kRtfEndInGroup, nullptr},
        {"huge number", "{\\rtf1\\fs99999999999999999999999999999999\\sl-99999999999999999999 x}", kRtfOk, L"x"},
        {"deep nesting", Repeat("{", 200000) + "x" + Repeat("}", 200000), kRtfGroupTooDeep, nullptr},
        {"nesting within the bound", Repeat("{", 999) + "x" + Repeat("}", 999), kRtfOk, L"x"},
        {"bin beyond the end", "{\\rtf1{\\pict\\pngblip\\bin99999999999 abc}}", kRtfEndInGroup, nullptr},
        {"bin without count", "{\\rtf1\\bin x\\bin0 y\\bin-5 z}", kRtfOk, L"xyz"},
        {"unknown words", "{\\rtf1\\foo\\bar12 x\\pard\\plain y{\\*\\baz skipped{\\b nested}}z}", kRtfOk, L"xyz"},
        {"overlong word", "{\\rtf1\\" + std::string(40, 'b') + "5 x}", kRtfOk, L"x"},
        {"overlong number", "{\\rtf1\\f" + std::string(300, '9') + " x}", kRtfOk, L"x"},
        {"bad hex digit", "{\\rtf1 \\'g0}", kRtfBadHex, nullptr},
        {"hex cut by a brace", "{\\rtf1 \\'4}", kRtfOk, L""},
        {"zero bytes", std::string("{\\rtf1 a\0b\\\0c}\0\0", 14), kRtfOk, nullptr},
        {"trailing garbage after the file", "{\\rtf1 a}garbage", kRtfOk, L"a"},
        {"control word at the end", "{\\rtf1 a}\\par", kRtfEndInKeyword, nullptr},
        {"unicode out of range", "{\\rtf1 \\u99999999999 ?x\\u0 ?y\\u}", kRtfOk, L"?xy"},
        {"huge uc", "{\\rtf1\\uc99999999999 \\u20013 abc}def", kRtfOk, L"中"},
        {"stray trail bytes", "{\\rtf1 \\'ff\\'a0\\'7f}", kRtfOk, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRtfReader r;
        int code = Parse(r, c.rtf);
        EXPECT_EQ(c.code, code);
        // Text is compared for successful readings that state one. After an error the partial text
        // is left unchecked, as are two successful cases where finishing with code 0 is the point.
        if (code == kRtfOk && c.text) {
            EXPECT_EQ(std::wstring(c.text), RunTexts(r));
        }
    }
}

// Numbers stop at the largest 32-bit value instead of wrapping. -4294967296 would wrap to 0 and
// look like the default colour; it is limited first and then loses its sign, giving 0x7FFFFFFF
// like the size.
TEST(RtfDamagedTest, HugeNumbersAreClamped) {
    CRtfReader r;
    ASSERT_EQ(kRtfOk, Parse(r, "{\\rtf1\\fs99999999999999999999999999999999\\cf-4294967296 x}"));
    ASSERT_EQ(1u, r.Runs().size());
    EXPECT_EQ(0x7FFFFFFF, r.Runs()[0].format.halfPoints);
    EXPECT_EQ(0x7FFFFFFF, r.Runs()[0].format.textColor);
}

// Every prefix of a real file, and bytes flipped in it: a result for each, never a crash or a hang.
TEST(RtfDamagedTest, EveryTruncationAndCorruptionOfAWriterFile) {
    TempDir dir;
    std::wstring path = dir.File(L"full.rtf");
    for (const RoundTrip& c : RoundTrips()) {
        if (std::string(c.name) != "Pictures" && std::string(c.name) != "MixedFormats") continue;
        ASSERT_TRUE(WriteTestDoc(path, c.doc));
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        // The full length is left out because that file is valid. The outermost brace closes last,
        // so a shorter prefix still has a group open or stops inside a control word; the empty
        // prefix is the one that reads as OK.
        for (size_t n = 0; n < bytes.size(); ++n) {
            CRtfReader r;
            int code = Parse(r, bytes.substr(0, n));
            EXPECT_TRUE(code == kRtfEndInGroup || code == kRtfEndInKeyword || (n == 0 && code == kRtfOk)) << n << " " << code;
        }
        // A fixed start makes a failure repeatable. The seed carries on from round to round, so
        // the rounds damage different places, and it starts over for the next document.
        unsigned seed = 12345;
        for (int round = 0; round < 300; ++round) {
            std::string broken = bytes;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The low bits of this kind of generator repeat after a short cycle, so they are
                // shifted away before use. Unsigned overflow in the step above is well defined and
                // part of the method.
                size_t at = (seed >> 8) % broken.size();
                seed = seed * 1103515245u + 12345u;
                broken[at] = static_cast<char>(seed >> 16);
            }
            CRtfReader r;
            int code = Parse(r, broken);
            // Too deep a nesting is not accepted here: four changed bytes can add a few levels at
            // most, far from the 999 that are known to be allowed.
            EXPECT_TRUE(code == kRtfOk || code == kRtfUnbalanced || code == kRtfEndInGroup || code == kRtfBadHex ||
                        code == kRtfEndInKeyword)
                << code;
        }
    }
}

// Random bytes: a code of the parser's own (never "cannot open", which only a file can give), the
// same whether the bytes come from memory or from a file; random text in a group is read exactly,
// and one brace too many or too few gives its code.
TEST(RtfDamagedTest, RandomBytes) {
    const unsigned kSeeds[] = {777, 1, 20261219, 4242};
    TempDir dir;
    std::wstring path = dir.File(L"random.rtf");
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        // Captures the loop's own copy of the seed by reference, so the sequence runs on through
        // the whole body while kSeeds stays as it is. The trace above has already recorded the
        // starting value.
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        std::string bytes(1 << 16, '\0');
        for (char& b : bytes) b = static_cast<char>(next());
        CRtfReader fromMemory, fromFile;
        int code = Parse(fromMemory, bytes);
        EXPECT_TRUE(code == kRtfOk || code == kRtfUnbalanced || code == kRtfGroupTooDeep || code == kRtfEndInGroup ||
                    code == kRtfBadHex || code == kRtfEndInKeyword)
            << code;
        ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
        // Equal codes and texts show that the file is read byte for byte. Random data contains
        // 0x1A and CR LF pairs, which text mode on Windows would change.
        EXPECT_EQ(code, fromFile.ParseFile(path));
        EXPECT_EQ(RunTexts(fromMemory), RunTexts(fromFile));

        // Printable ASCII without braces and backslashes, in one group: exactly that text.
        std::string text;
        while (text.size() < 2000) {
            // 95 values from 0x20 give 0x20 to 0x7E, the printable ASCII range. Staying below 0x80
            // also lets the expected text be widened character by character further down, with no
            // code page involved.
            char c = static_cast<char>(0x20 + next() % 95);
            if (c != '{' && c != '}' && c != '\\') text += c;
        }
        CRtfReader plain;
        ASSERT_EQ(kRtfOk, Parse(plain, "{" + text + "}"));
        EXPECT_EQ(std::wstring(text.begin(), text.end()), RunTexts(plain));
        // The position runs from 1 to the text's length, so there is text before the added brace,
        // and substr(at) is still valid, though empty, at the very end.
        size_t at = 1 + next() % text.size();
        CRtfReader extra, missing;
        // The added "}" closes the group early, which leaves the last "}" with nothing to close.
        // In the next check the added "{" uses up the last "}", and the outer group stays open.
        EXPECT_EQ(kRtfUnbalanced, Parse(extra, "{" + text.substr(0, at) + "}" + text.substr(at) + "}"));
        EXPECT_EQ(kRtfEndInGroup, Parse(missing, "{" + text.substr(0, at) + "{" + text.substr(at) + "}"));
    }
}

// A file read in binary mode: 0x1A does not end it, CR LF inside \bin data are two data bytes.
TEST(RtfBinaryTest, BinDataKeepsSubstituteAndCrLf) {
    TempDir dir;
    // The length is given because the data contains a zero byte. The braces and the backslash are
    // there to show that the parser does not interpret them inside \bin data.
    std::string data("\x1a\r\n}{\\\x00\xff", 8);
    // \bin8 must equal the length of the data; change both together. The space after the count is
    // a separator and not part of the data. The second \bin stands outside a picture, so its three
    // bytes become text in a run of their own, while the plain line break before "after" is
    // dropped.
    std::string rtf = "{\\rtf1 a\x1a{\\pict\\pngblip\\bin8 " + data + "}\r\nafter\\bin3 \r\n\x1a}";
    std::wstring path = dir.File(L"bin.rtf");
    ASSERT_TRUE(WriteWholeFile(path, rtf.data(), rtf.size()));
    CRtfReader r;
    ASSERT_EQ(kRtfOk, r.ParseFile(path));
    ASSERT_EQ(4u, r.Runs().size());
    EXPECT_EQ(L"a\x1a", r.Runs()[0].text);
    EXPECT_EQ("pngblip", r.Runs()[1].pictureType);
    EXPECT_EQ("1a0d0a7d7b5c00ff", r.Runs()[1].pictureHex);
    EXPECT_EQ(data, RtfHexToBytes(r.Runs()[1].pictureHex));
    EXPECT_EQ(L"after", r.Runs()[2].text);
    EXPECT_EQ(L"\r\n\x1a", r.Runs()[3].text);
}

// Digits are taken in pairs and a single one left over is dropped, so "123" gives one byte. A pair
// counts up to its first character that is not a hex digit: "x4" yields 00 and "4x" yields 04. Bad
// digits therefore do not shift the pairs that follow.
TEST(RtfBinaryTest, HexDecoding) {
    EXPECT_EQ(std::string("\x12\xab", 2), RtfHexToBytes("12AB"));
    EXPECT_EQ(std::string("\x12", 1), RtfHexToBytes("123"));
    EXPECT_EQ(std::string("\x00\x04", 2), RtfHexToBytes("x44x"));
}

}  // namespace
