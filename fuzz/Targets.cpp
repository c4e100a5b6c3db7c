/*
 * Supplies seeds, tokens and run functions for fuzzing three kinds of reader. MakeTargets stores
 * the work folder in g_work, then builds the seeds, either by having the program's own writers
 * save a file that is read back into memory or by assembling the bytes directly. A run function
 * takes one input: RTF and XML go through a file because their loaders take a path, while bitmaps
 * are checked straight from memory. Input that a reader rejects just ends the run early. The file
 * names are fixed, so two runs must not share a folder.
 */
#include "Targets.h"

#include <windows.h>

#include <memory>

#include "ClipboardDib.h"
#include "Doc.h"
#include "AppFiles.h"
#include "FileIo.h"
#include "FileUtils.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "RtfWriter.h"
#include "ViewMem.h"
#include "XmlDoc.h"

namespace fuzz {

namespace {

// Set by MakeTargets before the first seed is built. Names are appended with no separator, so the
// value has to end in a backslash.
std::wstring g_work;  // the run's own folder

std::wstring WorkFile(const wchar_t* name) { return g_work + name; }

std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    ::DeleteFileW(path.c_str());
    return bytes;
}

void DeleteFilesIn(const std::wstring& folder) {
    std::vector<std::wstring> files;
    ListFiles(folder, L"*", files);
    for (const std::wstring& f : files) ::DeleteFileW(f.c_str());
}

// ---- RTF ----

// A 6 x 4 PNG with four colours, the kind of picture a diarist pastes.
std::string SmallPng() {
    // GDI+ has to be running before the encoder lookup. A failure here or below gives an empty
    // string, and WrittenRtf then leaves the pictures out.
    if (!EnsureGdiplus()) return std::string();
    CLSID png;
    if (GetEncoderClsid(L"image/png", &png) < 0) return std::string();
    Gdiplus::Bitmap bitmap(6, 4, PixelFormat32bppARGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            bitmap.SetPixel(x, y, Gdiplus::Color(y < 2 ? 255 : 128, x < 3 ? 255 : 0, 40 * y, x * 40));
    const std::wstring path = WorkFile(L"seed.png");
    if (bitmap.Save(path.c_str(), &png, nullptr) != Gdiplus::Ok) return std::string();
    return FileBytes(path);
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Taking each byte as unsigned keeps b >> 4 within 0 to 15. A signed 0xCB would be negative
    // and index before the table; here it gives "cb".
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// A file of the editor's dialect with fonts, colours, styles, line heights, a picture and a paragraph icon.
std::string WrittenRtf() {
    const std::wstring path = WorkFile(L"seed.rtf");
    CRtfWriter w;
    if (!w.Open(path)) return std::string();
    TRtfCharFormat plain, bold, red;
    bold.style = 1 | 4;
    red.textColor = 0xFFC00000;
    red.background = 0xFF00FF00;
    red.face = L"Arial";
    red.size = 14;
    w.WriteHeader();
    w.WriteFontTable({L"宋体", L"Arial"});
    w.WriteColorTable({0xFF000000, 0xFFC00000, 0xFF00FF00});
    w.BeginParagraph(1.5f);
    w.WriteRun(plain, L"今天天气很好，");
    w.WriteRun(bold, L"bold words ");
    w.WriteRun(red, L"红色 {braces} \\ backslash");
    w.WriteParagraphBreak();
    w.BeginParagraph(1.0f);
    TRtfPictureData picture;
    picture.hex = Hex(SmallPng());
    picture.extension = L"png";
    picture.naturalWidth = picture.displayWidth = 6;
    picture.naturalHeight = picture.displayHeight = 4;
    if (!picture.hex.empty()) {
        w.WritePicture(picture, -1);
        w.WritePicture(picture, 0);
    }
    w.WriteRun(plain, L"第二段 second paragraph \u00e9\U0001F600");
    w.WriteEnd();
    w.Close();
    return FileBytes(path);
}

// What the editor's document writes after text was typed into it.
std::string DocumentRtf() {
    TViewMem view;
    TDoc doc(&view);
    doc.LayoutToWidth(300);
    doc.InsertString(L"日记第一行\r第二行 with Latin text and a tab\t.\r\r空行之后", &view);
    const std::wstring path = WorkFile(L"seed-doc.rtf");
    if (!doc.SaveRtf(path)) return std::string();
    return FileBytes(path);
}

// Standard RTF as other writers make it: code-page bytes, \u with fallbacks, \bin, a metafile picture.
std::string ForeignRtf() {
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1 Arial;}}"
           "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Writer;}\\viewkind4\\uc1\\pard\\sl360\\slmult1"
           "\\f0\\fs24\\'c4\\'e3\\'ba\\'c3 \\u20320?\\u22909? \\b bold\\b0  \\cf1 red\\cf0\\par"
           "{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal300\\pichgoal300 "
           "010009000003220000000000050000000000050000000b0200000000050000000c026400640003000000000000}"
           "{\\*\\shppict{\\pict\\pngblip\\picwgoal60\\pichgoal40 89504e470d0a1a0a}}"
           "{\\object{\\*\\objdata \\bin4 abcd}}\\uc2\\u-3972??\\par}";
}

void RunRtf(const std::string& input) {
    const std::wstring in = WorkFile(L"input.rtf");
    if (!WriteWholeFile(in, input.data(), input.size())) return;
    TViewMem view;
    TDoc doc(&view);
    doc.LayoutToWidth(320);
    // Zero from LoadRtf means success, and only then is the document saved. The input file stays
    // on disk until the next input overwrites it or CleanWorkFiles removes it.
    if (doc.LoadRtf(&view, in) == 0) {
        // What was read must write back out whole.
        const std::wstring out = WorkFile(L"output.rtf");
        doc.SaveRtf(out);
        ::DeleteFileW(out.c_str());
    }
}

// ---- XML ----

std::string WrittenXml(uint32_t bomFlags, bool declareGbk) {
    CXmlDoc xml;
    const std::wstring head = declareGbk ? L"<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
                                         : L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml.SetDocText(head + L"<conf><!-- 设置 --></conf>");
    // The root is made current and entered first, so that the elements added below become its
    // children.
    xml.FindElement(L"conf");
    xml.EnterElement();
    xml.AddElement(L"DataPath", L"C:\\日记\\数据\\");
    xml.SetAttrib(xml.GetCurrent(), L"kind", L"a \"quoted\" & <marked> value");
    xml.AddElement(L"Note", L"<![CDATA[原文 <b>不转义</b>]]>", CXmlDoc::AddCdata);
    xml.AddElement(L"Empty");
    xml.AddElement(L"Nested");
    // Entering Nested relies on AddElement having made the new element current, as the SetAttrib
    // call above does through GetCurrent. LeaveElement then returns to the level of conf.
    xml.EnterElement();
    xml.AddElement(L"Item", L"1");
    xml.AddElement(L"Item", L"&amp; &#x4E2D; &#20013;");
    xml.LeaveElement();
    xml.SetDocFlags(bomFlags);
    const std::wstring path = WorkFile(L"seed.xml");
    if (!xml.SaveFile(path)) return std::string();
    return FileBytes(path);
}

// The messenger's clipboard format: text and picture elements.
std::string MessengerXml() {
    return "<QQRichEditFormat><Info version=\"1001\"></Info>"
           "<EditElement type=\"0\"><![CDATA[你好 hello]]></EditElement>"
           "<EditElement type=\"1\" filepath=\"C:\\nowhere\\pic.png\" shortcut=\"\"></EditElement>"
           "<EditElement type=\"0\"><![CDATA[second]]></EditElement></QQRichEditFormat>";
}

// Walks every element as the program's readers do: names, contents, start tags, then edits and writes.
void WalkChildren(CXmlDoc& xml, int depth) {
    // Goes back to before the first child of the entered element, so that FindElement starts with
    // that child.
    xml.SetCurrent(0);
    while (xml.FindElement()) {
        const int pos = xml.GetCurrent();
        volatile size_t sink = xml.GetTagName(pos).size() + xml.GetData().size();
        (void)sink;
        if (const XmlElemRecord* r = xml.GetRecord(pos)) {
            const std::wstring& text = xml.GetDocText();
            // substr throws when its start lies past the end, so start is checked first. The
            // length needs no check, since substr cuts it at the end of the text.
            if (r->start >= 0 && static_cast<size_t>(r->start) <= text.size())
                sink = CXmlDoc::UnescapeText(text.substr(static_cast<size_t>(r->start), r->startTagLen).c_str()).size();
        }
        // The limit bounds the stack on deeply nested input: elements at depth 64 are still read
        // but not entered. LeaveElement brings the cursor back to the parent, so that the loop
        // finds its next sibling.
        if (depth < 64 && xml.EnterElement()) {
            WalkChildren(xml, depth + 1);
            xml.LeaveElement();
        }
    }
}

void RunXml(const std::string& input) {
    const std::wstring in = WorkFile(L"input.xml");
    if (!WriteWholeFile(in, input.data(), input.size())) return;
    CXmlDoc xml;
    if (!xml.LoadFile(in)) return;
    WalkChildren(xml, 0);
    // Edits on whatever was read: an element added, data changed, the first element removed.
    xml.SetCurrent(0);
    if (xml.FindElement()) {
        // pos is used for all the edits, so it has to keep naming the same element throughout.
        // Removal comes last, since pos names nothing of use afterwards.
        const int pos = xml.GetCurrent();
        xml.SetElementData(pos, L"新的 <内容> & more");
        xml.SetAttrib(pos, L"changed", L"1");
        if (xml.EnterElement()) {
            xml.AddElement(L"Added", L"x");
            xml.LeaveElement();
        }
        xml.RemoveElement(pos);
    }
    const std::wstring out = WorkFile(L"output.xml");
    if (xml.SaveFile(out)) {
        CXmlDoc again;
        again.LoadFile(out);
    }
    ::DeleteFileW(out.c_str());
}

// ---- clipboard bitmaps ----

std::string Dib(int width, int height, int bits, DWORD compression, int headerSize, int colors) {
    // Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, 12 bytes.
    const int stride = ((width * bits + 31) / 32) * 4;
    const int absHeight = height < 0 ? -height : height;
    // With the 40-byte header the three colour masks follow it as 12 extra bytes. The longer
    // headers hold them inside, at the same offset 40, so nothing is added there.
    const bool masks = compression == BI_BITFIELDS && headerSize == sizeof(BITMAPINFOHEADER);
    std::string block(headerSize + (masks ? 12 : 0) + colors * 4 + stride * absHeight, '\0');
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(&block[0]);
    h->biSize = headerSize;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    h->biCompression = compression;
    h->biSizeImage = stride * absHeight;
    h->biClrUsed = colors;
    if (compression == BI_BITFIELDS) {
        DWORD* m = reinterpret_cast<DWORD*>(&block[masks ? headerSize : 40]);
        if (bits == 16) {
            m[0] = 0xF800; m[1] = 0x07E0; m[2] = 0x001F;
        } else {
            m[0] = 0xFF0000; m[1] = 0xFF00; m[2] = 0xFF;
        }
        // The fourth mask, for alpha, occupies bytes 52 to 55, so it exists only in headers of at
        // least 56 bytes. After a 40-byte header it would overwrite palette or pixel bytes.
        if (headerSize >= 56) m[3] = bits == 32 ? 0xFF000000 : 0;
    }
    for (size_t i = headerSize + (masks ? 12 : 0); i < block.size(); ++i) block[i] = static_cast<char>(i * 37);
    return block;
}

void RunDib(const std::string& input) {
    DibLayout layout;
    const auto* data = reinterpret_cast<const BYTE*>(input.data());
    if (!CheckDib(data, input.size(), &layout)) return;
    const std::wstring out = WorkFile(L"paste.bmp");
    SaveDibAsBmp(data, layout, out);
    ::DeleteFileW(out.c_str());
}

}  // namespace

std::vector<Target> MakeTargets(const std::wstring& workFolder) {
    // This comes first because the seed builders below already write into the folder.
    g_work = workFolder;
    std::vector<Target> targets;
    targets.push_back({"rtf",
                       {WrittenRtf(), DocumentRtf(), ForeignRtf()},
                       {"{", "}", "\\par ", "\\'", "\\'b0", "\\u-", "\\u20320?", "\\bin", "\\bin99999999 ", "\\uc0",
                        "\\uc9", "\\*", "{\\pict\\pngblip ", "{\\pict\\wmetafile8\\picw9999\\pich9999 ",
                        "\\picwgoal-5", "\\fs99999", "\\f-1", "\\cf300", "\\sl-1", "\\initcx4000\\initcy4000 ",
                        "{\\fonttbl{\\f9 X;}}", "{\\colortbl;\\red1;}", "\\sl0\\slmult1", "{\\*\\pn"},
                       RunRtf});
    targets.push_back({"xml",
                       {WrittenXml(0, false), WrittenXml(CXmlDoc::DocBomUtf8, false),
                        WrittenXml(CXmlDoc::DocBomUtf16Le, false), WrittenXml(0, true), MessengerXml()},
                       {"<", ">", "</", "/>", "<![CDATA[", "]]>", "<!--", "-->", "<?", "?>", "<!DOCTYPE x [", "&",
                        "&#", "&#x", "&#xFFFFFFFF;", "&amp;", "=\"", "\"", "encoding=\"UTF-16\"",
                        "encoding=\"hz-gb-2312\"", "\xef\xbb\xbf", "\xff\xfe", "\xfe\xff", "\xff\xfe\0\0"},
                       RunXml});
    targets.push_back({"dib",
                       {Dib(3, 2, 24, BI_RGB, 40, 0), Dib(5, -3, 32, BI_RGB, 40, 0), Dib(4, 4, 8, BI_RGB, 40, 256),
                        Dib(9, 2, 4, BI_RGB, 40, 16), Dib(17, 3, 1, BI_RGB, 40, 2), Dib(3, 3, 16, BI_BITFIELDS, 40, 0),
                        Dib(4, 2, 32, BI_BITFIELDS, 40, 0), Dib(4, -2, 32, BI_BITFIELDS, 124, 0),
                        Dib(6, 2, 16, BI_BITFIELDS, 108, 0)},
                       {"\x28\0\0\0", "\x7c\0\0\0", "\xff\xff\xff\x7f", "\0\0\0\x80", "\x20\0", "\x08\0",
                        "\x03\0\0\0", "\x06\0\0\0"},
                       RunDib});
    // A builder that failed returned an empty string. Such seeds are dropped here, so a target may
    // end up with fewer seeds than listed.
    for (Target& t : targets) {
        std::vector<std::string> kept;
        for (std::string& s : t.seeds)
            if (!s.empty()) kept.push_back(std::move(s));
        t.seeds.swap(kept);
    }
    return targets;
}

// Call it after MakeTargets, which sets g_work. The second folder lies under the executable's
// folder and loses whatever files are listed there, not just those of this run.
void CleanWorkFiles() {
    DeleteFilesIn(g_work);
    DeleteFilesIn(GetExeFolder() + L"KvDataSTemp\\");
}

}  // namespace fuzz
