// CXmlDoc files: encodings found and kept, round trips of conf.xml, failed reads and writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "CodePage.h"
#include "FileIo.h"
#include "Raii.h"
#include "TempDir.h"
#include "XmlDoc.h"

namespace {

// Returns the file's raw bytes undecoded, so byte-order marks and code page bytes can be compared
// exactly.
std::string Bytes(const std::wstring& path) {
    std::string b;
    ReadWholeFile(path, b);
    return b;
}

// ASSERT_TRUE can only be used in a function returning void, and it leaves just this helper: after
// a failed write the calling test records the failure and goes on.
void PutBytes(const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
}

// Splits each 16-bit unit into two bytes and adds no mark, so callers put one in front. For "中"
// (U+4E2D) the result is 2D 4E, or 4E 2D when bigEndian is set.
std::string Utf16Bytes(const std::wstring& text, bool bigEndian) {
    std::string out;
    for (wchar_t c : text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// Names of the files in a folder, to see that no temporary file stays behind.
std::vector<std::wstring> Files(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    raii::Find find(::FindFirstFileW((folder + L"\\*").c_str(), &fd));
    if (!find) return names;
    // FindFirstFileW has already filled fd with the first entry, so the body must run once before
    // the next one is fetched.
    do {
        // Skipping folders drops "." and "..", and also the subfolder that
        // FailedWriteLeavesTheOldFileIntact creates.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (::FindNextFileW(find.get(), &fd));
    return names;
}

// A null encoding leaves the declaration out. The CRLF line ends and Chinese values let a byte
// comparison show both changed line ends and a wrong code page.
std::wstring ConfText(const wchar_t* encoding) {
    std::wstring decl = encoding ? std::wstring(L"<?xml version=\"1.0\" encoding=\"") + encoding + L"\"?>\r\n"
                                 : std::wstring();
    return decl + L"<Conf>\r\n<DBDir>D:\\日记\\数据</DBDir>\r\n<CurDBFile>我的日记.ddb</CurDBFile>\r\n"
                  L"<UpdateDate>2026-12-19</UpdateDate>\r\n</Conf>\r\n";
}

// One row of the round trip. The fields must agree: flags and mark describe the same byte-order
// mark, and codePage is the one that the declaration, or its absence, leads to.
struct RoundTrip {
    const char* label;
    const wchar_t* declared;  // encoding in the declaration, null for none
    uint32_t flags;           // byte-order mark to keep
    std::string mark;         // expected first bytes
    unsigned codePage;        // code page the body is written in
};

class XmlRoundTripTest : public testing::TestWithParam<RoundTrip> {};

}  // namespace

// Saves the text, compares the file with bytes built separately, loads it into a second document
// and saves that again. Text, flags and bytes must all come back the same.
TEST_P(XmlRoundTripTest, ConfSurvivesSaveAndLoad) {
    const RoundTrip& c = GetParam();
    TempDir dir;
    std::wstring path = dir.File(L"conf.xml");
    std::wstring text = ConfText(c.declared);

    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(text));
    doc.SetDocFlags(c.flags);
    ASSERT_TRUE(doc.SaveFile(path)) << WideToUtf8(doc.GetResult());

    std::string body;
    // Starts as true so that the check for false below proves the conversion has set it.
    bool lossy = true;
    ASSERT_TRUE(WideToCodePageBytes(text, c.codePage, body, &lossy));
    EXPECT_FALSE(lossy);
    std::string written = Bytes(path);
    // The whole file is compared, so an unwanted mark or an altered line end fails here, not just
    // a wrong encoding.
    EXPECT_EQ(c.mark + body, written);
    // Independent checks of the body's coding of "日记".
    if (c.codePage == 936) { EXPECT_NE(std::string::npos, written.find("\xC8\xD5\xBC\xC7")); }
    if (c.codePage == 65001) { EXPECT_NE(std::string::npos, written.find("\xE6\x97\xA5\xE8\xAE\xB0")); }
    // "日" is U+65E5 and "记" is U+8BB0. Low byte first gives E5 65 B0 8B; the big-endian check
    // after this one expects 65 E5 8B B0.
    if (c.codePage == 1200) { EXPECT_NE(std::string::npos, written.find(std::string("\xE5\x65\xB0\x8B", 4))); }
    if (c.codePage == 1201) { EXPECT_NE(std::string::npos, written.find(std::string("\x65\xE5\x8B\xB0", 4))); }

    CXmlDoc back;
    ASSERT_TRUE(back.LoadFile(path)) << WideToUtf8(back.GetResult());
    EXPECT_EQ(text, back.GetDocText());
    // Rows without a mark must come back with flags 0 even when the file is UTF-16 or UTF-32; a
    // mark bit set on load would make the second save add a mark.
    EXPECT_EQ(c.flags, back.GetDocFlags());
    ASSERT_TRUE(back.FindElement(L"Conf"));
    // FindElement only moves to Conf. Entering it makes the next search run over its children,
    // where DBDir is passed over on the way to CurDBFile.
    ASSERT_TRUE(back.EnterElement());
    ASSERT_TRUE(back.FindElement(L"CurDBFile"));
    EXPECT_EQ(L"我的日记.ddb", back.GetData());

    // Saved again unchanged, the file stays byte for byte the same; nothing else is left in the folder.
    ASSERT_TRUE(back.SaveFile(path));
    EXPECT_EQ(written, Bytes(path));
    EXPECT_EQ(std::vector<std::wstring>{L"conf.xml"}, Files(dir.Path()));
}

// Labels become part of the test names, so they must be unique and hold only letters, digits and
// underscores. The "utf-32" row depends on its lower case, since CodePageFromCharset gives 12000
// for it but 65005 for "UTF-32". Its file starts with 3C 00, as UTF-16LE does, and must still be
// told apart.
INSTANTIATE_TEST_SUITE_P(
    Encodings, XmlRoundTripTest,
    testing::Values(RoundTrip{"Utf8", L"UTF-8", 0, "", 65001},
                    RoundTrip{"Utf8Undeclared", nullptr, 0, "", 65001},
                    RoundTrip{"Utf8Bom", L"UTF-8", CXmlDoc::DocBomUtf8, "\xEF\xBB\xBF", 65001},
                    RoundTrip{"Gb2312", L"gb2312", 0, "", 936},
                    RoundTrip{"GbkCapitals", L"GBK", 0, "", 936},
                    RoundTrip{"Utf16LeBom", L"UTF-16", CXmlDoc::DocBomUtf16Le, "\xFF\xFE", 1200},
                    RoundTrip{"Utf16BeBom", L"UTF-16", CXmlDoc::DocBomUtf16Be, "\xFE\xFF", 1201},
                    RoundTrip{"Utf16LeNoBom", L"UTF-16", 0, "", 1200},
                    RoundTrip{"Utf16BeNoBom", L"UTF-16BE", 0, "", 1201},
                    RoundTrip{"Utf32", L"utf-32", 0, "", 12000}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.label); });

TEST(XmlDocFileTest, EncodingIsFoundFromMarkDeclarationOrBytes) {
    struct Case {
        const char* label;
        std::string bytes;
        std::wstring text;
        uint32_t flags;
    };
    const std::string gbk = "\xD6\xD0\xCE\xC4";  // "中文" in GBK: passes a check that looks only at lead bytes
    // Expected texts hold no mark, because a mark ends up in flags and not in the text. The last
    // row gives its length, 10, since a std::string built from the bare literal would end at the
    // first NUL.
    const Case cases[] = {
        {"markup without declaration is UTF-8", "<a>\xE4\xB8\xAD</a>", L"<a>中</a>", 0},
        {"UTF-8 mark", "\xEF\xBB\xBF<a>\xE4\xB8\xAD</a>", L"<a>中</a>", CXmlDoc::DocBomUtf8},
        {"declared gb2312 in capitals", "<?xml version='1.0' encoding='GB2312'?><a>" + gbk + "</a>",
         L"<?xml version='1.0' encoding='GB2312'?><a>中文</a>", 0},
        {"HTML meta charset", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                              "</head><body>" + gbk + "</body></html>",
         L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"></head><body>中文"
         L"</body></html>", 0},
        {"UTF-16LE mark", "\xFF\xFE" + Utf16Bytes(L"<a>中</a>", false), L"<a>中</a>", CXmlDoc::DocBomUtf16Le},
        {"UTF-16BE mark", "\xFE\xFF" + Utf16Bytes(L"<a>中</a>", true), L"<a>中</a>", CXmlDoc::DocBomUtf16Be},
        {"NUL bytes dropped", std::string("<a>x\0y</a>", 10), L"<a>xy</a>", 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::wstring path = dir.File(L"in.xml");
        PutBytes(path, c.bytes);
        std::wstring text, result;
        uint32_t flags = CXmlDoc::DocBomUtf16Be;  // a stale mark bit does not survive a read
        // EXPECT instead of ASSERT lets the remaining rows run after one fails; the label tells
        // which row it was.
        EXPECT_TRUE(CXmlDoc::ReadTextFile(path, text, result, flags)) << c.label;
        EXPECT_EQ(c.text, text) << c.label << " " << WideToUtf8(result);
        EXPECT_EQ(c.flags, flags) << c.label;
    }
}

TEST(XmlDocFileTest, GbkWithoutDeclarationIsNeverTakenForUtf8) {
    // Lead bytes followed by bytes of 0x80 and more, but not valid UTF-8 sequences.
    const std::string gbk = "\xD6\xD0\xCE\xC4";
    // Checks the premise first: D6 announces a two-byte sequence, but D0 is not a continuation
    // byte.
    EXPECT_FALSE(IsValidUtf8(gbk.data(), gbk.size()));
    TempDir dir;
    // Plain text and markup are both tried. Markup without a declaration is read as UTF-8 only if
    // its bytes are valid, so here it falls back as well.
    for (const std::string& bytes : {std::string("x") + gbk, "<a>" + gbk + "</a>"}) {
        std::wstring path = dir.File(L"gbk.txt");
        PutBytes(path, bytes);
        std::wstring text, result;
        uint32_t flags = 0;
        ASSERT_TRUE(CXmlDoc::ReadTextFile(path, text, result, flags));
        // The expected text depends on the machine's ANSI code page, so it is computed with
        // AnsiToWide; the literal "中文" is looked for only where that page is 936.
        EXPECT_EQ(AnsiToWide(bytes), text);  // the system's ANSI code page
        if (::GetACP() == 936) { EXPECT_NE(std::wstring::npos, text.find(L"中文")); }
        EXPECT_NE(std::wstring::npos, result.find(L"<utf8_detection n=\"0\"/>")) << WideToUtf8(result);
        // The utf8_detection event does not match this search, being lower case without a hyphen,
        // so only an encoding given as UTF-8 would fail it.
        EXPECT_EQ(std::wstring::npos, result.find(L"UTF-8")) << WideToUtf8(result);
    }
}

TEST(XmlDocFileTest, Utf8CheckAcceptsOnlyWellFormedSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The valid rows include the limits of the two-byte form, C2 80 (U+0080) and DF BF (U+07FF).
    // Among the invalid ones, C0 80 would code U+0000, E0 80 AF would code "/", ED A0 80 would be
    // U+D800 and F4 90 80 80 would be U+110000. F8 would start a five-byte form, which UTF-8 does
    // not have.
    const Case cases[] = {
        {"plain ascii", true},
        {"\xE4\xB8\xAD\xE6\x96\x87", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC2\x80\xDF\xBF", true},
        {"\xD6\xD0", false},           // continuation byte of the wrong form
        {"\xC0\x80", false},           // overlong
        {"\xE0\x80\xAF", false},       // overlong
        {"\xED\xA0\x80", false},       // surrogate
        {"\xF4\x90\x80\x80", false},   // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\xE4\xB8", false},           // cut short
        {"\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.valid, IsValidUtf8(c.bytes.data(), c.bytes.size())) << c.bytes;
}

TEST(XmlDocFileTest, MissingFileIsAnErrorWithTheSystemsMessage) {
    TempDir dir;
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<keep/>"));
    EXPECT_FALSE(doc.LoadFile(dir.File(L"absent.xml")));
    // A file that cannot be read leaves the earlier text in place.
    EXPECT_EQ(L"<keep/>", doc.GetDocText());
    const std::wstring& r = doc.GetResult();
    EXPECT_EQ(0u, r.find(L"<file_error msg=\"")) << WideToUtf8(r);
    // 2 is the Windows error ERROR_FILE_NOT_FOUND: the folder exists and only the file is absent.
    EXPECT_NE(std::wstring::npos, r.find(L"\" n=\"2\"/>")) << WideToUtf8(r);
    EXPECT_EQ(std::wstring::npos, r.find(L"msg=\"\""));
}

TEST(XmlDocFileTest, FailedConversionOnReadIsAnErrorAndKeepsTheDocument) {
    TempDir dir;
    std::wstring path = dir.File(L"odd.xml");
    PutBytes(path, "\xFF\xFE<\0a\0/\0>\0x");  // a UTF-16 file cut in the middle of a unit
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<keep/>"));
    // An odd number of bytes follows the mark, so the last unit lacks its second half. The load
    // fails as a whole instead of keeping the part that could be decoded.
    EXPECT_FALSE(doc.LoadFile(path));
    EXPECT_EQ(L"<keep/>", doc.GetDocText());
    EXPECT_NE(std::wstring::npos, doc.GetResult().find(L"<conversion_error encoding=\"UTF-16LE\""))
        << WideToUtf8(doc.GetResult());
}

// A false result from LoadFile does not always mean the old document was kept. Here the file was
// read and its text replaces the old one; only the parse failed, and the result names the tag left
// open when </Conf> arrived.
TEST(XmlDocFileTest, IllFormedFileLoadsButReportsFalse) {
    TempDir dir;
    std::wstring path = dir.File(L"bad.xml");
    PutBytes(path, "<Conf><DBDir>x</Conf>");
    CXmlDoc doc;
    EXPECT_FALSE(doc.LoadFile(path));
    EXPECT_EQ(L"<Conf><DBDir>x</Conf>", doc.GetDocText());
    EXPECT_NE(std::wstring::npos, doc.GetResult().find(L"<unended_start_tag tagname=\"DBDir\""));
}

// The result strings are compared whole, so the names, order and attributes of the events are all
// fixed here.
TEST(XmlDocFileTest, ReadAndWriteEventsDescribeTheSteps) {
    TempDir dir;
    std::wstring path = dir.File(L"conf.xml");
    CXmlDoc doc;
    doc.SetDocText(L"<a>中</a>");
    doc.SetDocFlags(CXmlDoc::DocBomUtf16Be);
    ASSERT_TRUE(doc.SaveFile(path));
    // The text has 8 characters. The written length counts bytes without the mark, so 8 units of 2
    // bytes give 16.
    EXPECT_EQ(L"<bom encoding=\"UTF-16BE\"/><endian_swap/><write encoding=\"UTF-16BE\" length=\"16\"/>",
              doc.GetResult());
    ASSERT_TRUE(doc.LoadFile(path));
    // On reading UTF-16 the length counts units, hence 8 for the same file. The swap now comes
    // after the read, where saving swapped before the write.
    EXPECT_EQ(L"<bom encoding=\"UTF-16BE\"/><read encoding=\"UTF-16BE\" length=\"8\"/><endian_swap/>",
              doc.GetResult());

    doc.SetDocText(L"<a>中</a>");
    // Clears the UTF-16BE mark. With neither a mark nor a declaration, the text is written as
    // UTF-8.
    doc.SetDocFlags(0);
    ASSERT_TRUE(doc.SaveFile(path));
    // "中" takes three bytes in UTF-8 and the other seven characters one each, so 8 units become 10
    // bytes.
    EXPECT_EQ(L"<converted_from encoding=\"UTF-16\" length=\"8\"/><write encoding=\"UTF-8\" length=\"10\"/>",
              doc.GetResult());
    ASSERT_TRUE(doc.LoadFile(path));
    EXPECT_EQ(L"<read encoding=\"UTF-8\" length=\"10\"/><utf8_detection n=\"1\"/>"
              L"<converted_to encoding=\"UTF-16\" length=\"8\"/>",
              doc.GetResult());

    // An empty text writes only the mark.
    uint32_t flags = CXmlDoc::DocBomUtf8;
    std::wstring result;
    ASSERT_TRUE(CXmlDoc::WriteTextFile(L"", path, result, flags));
    EXPECT_EQ("\xEF\xBB\xBF", Bytes(path));
    // The length is 0 although the file holds three bytes, as the mark is not counted.
    EXPECT_NE(std::wstring::npos, result.find(L"<write encoding=\"UTF-8\" length=\"0\"/>"));
}

TEST(XmlDocFileTest, CharactersTheCodePageLacksAreReportedAsLoss) {
    TempDir dir;
    std::wstring path = dir.File(L"latin.xml");
    CXmlDoc doc;
    doc.SetDocText(L"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>é中</a>");
    // Loss does not make a save fail: "é" becomes E9, "中" becomes "?", and SaveFile still returns
    // true. A caller who cares must look for conversion_loss in the result.
    ASSERT_TRUE(doc.SaveFile(path));
    EXPECT_NE(std::wstring::npos, doc.GetResult().find(L"<conversion_loss"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>\xE9?</a>", Bytes(path));
}

TEST(XmlDocFileTest, FailedWriteLeavesTheOldFileIntact) {
    TempDir dir;
    std::wstring path = dir.File(L"conf.xml");
    // Differs from the new text in both mark and content, so even a partial overwrite would show.
    const std::string old = "\xEF\xBB\xBF<Conf><DBDir>D:\\old</DBDir></Conf>\r\n";
    PutBytes(path, old);
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(ConfText(L"UTF-8")));

    // The target held open without sharing: the new file cannot replace it.
    {
        // A share mode of 0 refuses every other open, for reading, writing or deleting, as long as
        // this handle lives.
        raii::File held(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_FALSE(doc.SaveFile(path));
        // The handle must be closed before Bytes reads the file, because it blocks readers too.
        held.reset();
        EXPECT_NE(std::wstring::npos, doc.GetResult().find(L"<file_error msg=\""));
        EXPECT_EQ(old, Bytes(path));
        EXPECT_EQ(std::vector<std::wstring>{L"conf.xml"}, Files(dir.Path()));
    }
    // A folder that does not exist.
    EXPECT_FALSE(doc.SaveFile(dir.File(L"missing\\conf.xml")));
    EXPECT_NE(std::wstring::npos, doc.GetResult().find(L"<file_error msg=\""));
    // Saving does not create the missing folder.
    EXPECT_FALSE(FileExists(dir.File(L"missing\\conf.xml")));
    // A target that is a folder.
    ASSERT_TRUE(::CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
    EXPECT_FALSE(doc.SaveFile(dir.File(L"sub")));
    // Files leaves out the folder "sub", so any extra name here would be a leftover temporary
    // file.
    EXPECT_EQ(std::vector<std::wstring>{L"conf.xml"}, Files(dir.Path()));
    // A declared code page that the system cannot convert to: nothing is written at all.
    CXmlDoc lao;
    lao.SetDocText(L"<?xml version=\"1.0\" encoding=\"cp1125\"?><a>x</a>");
    BOOL used = FALSE;
    // Asks only for the needed size. The call returns 0 if the code page is not available, so the
    // expected outcome follows the system the test runs on.
    bool systemConverts = ::WideCharToMultiByte(1125, 0, L"x", 1, nullptr, 0, nullptr, &used) > 0;
    EXPECT_EQ(systemConverts, lao.SaveFile(path));
    if (!systemConverts) {
        // Position 0 means the conversion error is the first event, before any file step. The old
        // bytes are checked only in this branch, since a successful save replaces them.
        EXPECT_EQ(0u, lao.GetResult().find(L"<conversion_error encoding=\"cp1125\""));
        EXPECT_EQ(old, Bytes(path));
    }
    EXPECT_EQ(std::vector<std::wstring>{L"conf.xml"}, Files(dir.Path()));
}

TEST(XmlDocFileTest, DeclaredEncodingIsReadFromTheFirstMarkup) {
    struct Case {
        const wchar_t* text;
        const wchar_t* encoding;
    };
    // The XML declaration counts only at the very start: a comment before it gives an empty name,
    // and so does an encoding attribute on an ordinary element. In HTML, a title before the meta
    // element ends the search, while line breaks and a meta element without a content type are
    // passed over, which leads to big5.
    const Case cases[] = {
        {L"<?xml version=\"1.0\" encoding=\"gb2312\"?><a/>", L"gb2312"},
        {L"<?xml version='1.0' encoding = 'UTF-16' standalone='yes'?>", L"UTF-16"},
        {L"<?xml version=\"1.0\"?><a/>", L""},
        {L"<a encoding=\"gbk\"/>", L""},
        {L"<!-- c --><?xml version=\"1.0\" encoding=\"gbk\"?>", L""},
        {L"<html><head><title>t</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">", L""},
        {L"<html>\r\n<head>\r\n<meta charset=\"x\"><META HTTP-EQUIV='content-type' CONTENT='text/html;charset=big5'>",
         L"big5"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.encoding), CXmlDoc::GetDeclaredEncoding(c.text)) << WideToUtf8(c.text);
}

TEST(XmlDocFileTest, CharsetNamesGiveTheirCodePages) {
    struct Case {
        const wchar_t* name;
        unsigned codePage;
    };
    // 0 stands for no code page and is the answer for unknown and empty names. Case matters for
    // one name: "utf-32" gives 12000 and "UTF-32" gives 65005.
    const Case cases[] = {
        {L"utf-8", 65001}, {L"UTF8", 65001}, {L"unicode-1-1-utf-8", 65001}, {L"gb2312", 936}, {L"GBK", 936},
        {L"cp936", 936}, {L"chinese", 936}, {L"csGB2312", 936}, {L"gb18030", 54936}, {L"big5", 950},
        {L"shift_jis", 932}, {L"sjis", 932}, {L"euc-jp", 20932}, {L"iso-8859-1", 28591}, {L"latin1", 28591},
        {L"windows-1252", 1252}, {L"utf-16", 1200}, {L"ucs-2", 1200}, {L"unicode", 1200}, {L"utf-16be", 1201},
        {L"utf-32", 12000}, {L"UTF-32", 65005}, {L"UTF-32LE", 65005}, {L"UTF-32BE", 12001}, {L"us-ascii", 20127},
        {L"koi8-r", 20866}, {L"hz-gb-2312", 52936}, {L"utf-7", 65000}, {L"x", 0}, {L"", 0}, {L"no-such-set", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.codePage, CodePageFromCharset(c.name)) << WideToUtf8(c.name);
    // The name is 100 characters long, 5 plus 95 spaces, and gives 0 although it begins with a
    // known one.
    EXPECT_EQ(0u, CodePageFromCharset(L"utf-8" + std::wstring(95, L' ')));
}

TEST(XmlDocFileTest, ConvertTextCodesUtf16AndUtf32Itself) {
    std::string out;
    bool lossy = false;
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
    ASSERT_TRUE(ConvertText(65001, 12000, "a" + smile, out, &lossy));
    // U+1F600 low byte first is 00 F6 01 00, and no mark is put in front. The length 8 is needed
    // because the literal contains NUL bytes.
    EXPECT_EQ(std::string("a\0\0\0\x00\xF6\x01\x00", 8), out);
    EXPECT_FALSE(lossy);
    std::string back;
    ASSERT_TRUE(ConvertText(12000, 65001, out, back, &lossy));
    EXPECT_EQ("a" + smile, back);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    ASSERT_TRUE(ConvertText(65001, 12001, "\xFF" "b", out, &lossy));  // an undecodable byte becomes "?"
    EXPECT_EQ(std::string("\0\0\0?\0\0\0b", 8), out);
    EXPECT_TRUE(lossy);
    // A lone surrogate has no UTF-32 form.
    std::string utf32;
    // D800 is the first half of a surrogate pair with no second half after it, so it turns into
    // "?" and counts as loss. Code page 65005 writes the low byte first, as 12000 does.
    ASSERT_TRUE(WideToCodePageBytes(std::wstring{L'x', wchar_t(0xD800)}, 65005, utf32, &lossy));
    EXPECT_EQ(std::string("x\0\0\0?\0\0\0", 8), utf32);
    EXPECT_TRUE(lossy);
    // GBK to UTF-16BE through the system and the own coder.
    ASSERT_TRUE(ConvertText(936, 1201, "\xD6\xD0", out, &lossy));
    // D6 D0 is "中", U+4E2D, so the high byte 4E comes first.
    EXPECT_EQ("\x4E\x2D", out);
    // A code page that does not exist is a failure, not an empty text.
    EXPECT_FALSE(ConvertText(65001, 99, "x", out, &lossy));
    std::wstring wide;
    EXPECT_FALSE(CodePageBytesToWide(99, "x", wide));
}
