// The editor's clipboard exchange on real editors and the session's clipboard (held under a CTest
// lock): copy and cut out, paste of RTF, the messenger's XML, text and bitmaps in, hostile blocks.
#include <gtest/gtest.h>
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <richedit.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppFiles.h"
#include "EditorWindows.h"
#include "FormatChar.h"
#include "GlyphImage.h"
#include "RichEditPeer.h"

using editortest::EditorTest;

namespace {

using Bytes = std::string;

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

UINT RtfFormat() { return ::RegisterClipboardFormatW(L"Rich Text Format"); }
UINT QQFormat() { return ::RegisterClipboardFormatW(L"QQ_Unicode_RichEdit_Format"); }

Bytes Wide(const std::wstring& text) {
    return Bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// Puts exactly these blocks on the clipboard.
void SetClipboard(HWND owner, const std::vector<std::pair<UINT, Bytes>>& blocks) {
    ASSERT_TRUE(::OpenClipboard(owner));
    ASSERT_TRUE(::EmptyClipboard());
    for (const auto& b : blocks) {
        HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, b.second.size());
        memcpy(::GlobalLock(g), b.second.data(), b.second.size());
        ::GlobalUnlock(g);
        if (!::SetClipboardData(b.first, g)) ::GlobalFree(g);
    }
    ::CloseClipboard();
}

// The block of a format as the clipboard holds it; empty when absent.
Bytes ReadClipboard(HWND owner, UINT format) {
    Bytes out;
    if (!::OpenClipboard(owner)) return out;
    if (HANDLE h = ::GetClipboardData(format)) {
        if (const void* p = ::GlobalLock(h)) {
            out.assign(static_cast<const char*>(p), ::GlobalSize(h));
            ::GlobalUnlock(h);
        }
    }
    ::CloseClipboard();
    return out;
}

std::wstring ClipboardText(HWND owner) {
    Bytes b = ReadClipboard(owner, CF_UNICODETEXT);
    std::wstring text(b.size() / 2, L'\0');
    if (!text.empty()) memcpy(&text[0], b.data(), text.size() * 2);
    return text.substr(0, text.find(L'\0'));
}

// A packed 32-bit bitmap, bottom row first, of pixels colour(x, y) (y from the top).
template <typename F>
Bytes Dib(int w, int h, F colour, DWORD headerSize = sizeof(BITMAPINFOHEADER)) {
    Bytes out(headerSize, '\0');
    auto* bi = reinterpret_cast<BITMAPINFOHEADER*>(&out[0]);
    bi->biSize = headerSize;
    bi->biWidth = w;
    bi->biHeight = h;
    bi->biPlanes = 1;
    bi->biBitCount = 32;
    bi->biCompression = BI_RGB;
    if (headerSize >= sizeof(BITMAPV5HEADER)) {
        auto* v5 = reinterpret_cast<BITMAPV5HEADER*>(&out[0]);
        v5->bV5Compression = BI_BITFIELDS;
        v5->bV5RedMask = 0x00FF0000;
        v5->bV5GreenMask = 0x0000FF00;
        v5->bV5BlueMask = 0x000000FF;
        v5->bV5AlphaMask = 0xFF000000;
        v5->bV5CSType = LCS_sRGB;
        v5->bV5Intent = LCS_GM_IMAGES;
    }
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            DWORD p = colour(x, y);
            out.append(reinterpret_cast<const char*>(&p), 4);
        }
    return out;
}

// A header alone (with room for `extra` bytes), claiming whatever the case needs.
Bytes Header(LONG w, LONG h, WORD bits, DWORD compression, DWORD biSize, size_t total, DWORD clrUsed = 0) {
    Bytes out(std::max<size_t>(total, sizeof(BITMAPINFOHEADER)), '\0');
    auto* bi = reinterpret_cast<BITMAPINFOHEADER*>(&out[0]);
    bi->biSize = biSize;
    bi->biWidth = w;
    bi->biHeight = h;
    bi->biPlanes = 1;
    bi->biBitCount = bits;
    bi->biCompression = compression;
    bi->biClrUsed = clrUsed;
    out.resize(total);
    return out;
}

class RichEditClipboardTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        e_ = Editor();
        ASSERT_TRUE(e_);
    }
    void SelectAll() { Key(e_, 'A', true); }
    void Paste() { ::SendMessageW(e_->hwnd, WM_PASTE, 0, 0); }
    std::wstring Text() { return e_->document.GetText(); }
    TGlyph* GlyphAt(int para, int index) { return e_->document.paragraphs[para].GlyphAt(index); }
    int Pictures() {
        int n = 0;
        for (const TGlyphParagraph& p : e_->document.paragraphs)
            for (int i = 0; i < p.Length(); ++i) n += p.GlyphAt(i) && p.GlyphAt(i)->IsImage();
        return n;
    }
    TRichEdit* e_ = nullptr;
};

}  // namespace

TEST_F(RichEditClipboardTest, CopyGivesRtfCrLfTextAndAnsiText) {
    SetClipboard(Host(), {{CF_UNICODETEXT, Wide(L"before")}});
    Type(e_, L"a\x4E2D|cd");
    // With an empty selection nothing is copied.
    ::SendMessageW(e_->hwnd, WM_COPY, 0, 0);
    EXPECT_EQ(std::wstring(L"before"), ClipboardText(Host()));

    SelectAll();
    ::SendMessageW(e_->hwnd, WM_COPY, 0, 0);
    EXPECT_EQ(std::wstring(L"a\x4E2D\r\ncd"), ClipboardText(Host()));
    const Bytes rtf = ReadClipboard(Host(), RtfFormat());
    EXPECT_EQ(0u, rtf.find("{\\rtf1")) << rtf;
    EXPECT_EQ('}', rtf.empty() ? 0 : rtf.back());
    ASSERT_EQ(936u, ::GetACP());
    const Bytes ansi = ReadClipboard(Host(), CF_TEXT);
    EXPECT_EQ(Bytes("a\xD6\xD0\r\ncd", 7), ansi.substr(0, ansi.find('\0')));
    EXPECT_EQ(std::wstring(L"a\x4E2D\rcd"), Text());  // a copy keeps the text

    // What was copied pastes back as the same text.
    Key(e_, VK_END);
    Paste();
    EXPECT_EQ(std::wstring(L"a\x4E2D\rcda\x4E2D\rcd"), Text());
}

TEST_F(RichEditClipboardTest, CutDeletesOnlyWhatTheClipboardTook) {
    Type(e_, L"ab");
    SetClipboard(Host(), {{CF_UNICODETEXT, Wide(L"own")}});
    ::SendMessageW(e_->hwnd, WM_CUT, 0, 0);  // empty selection: nothing
    EXPECT_EQ(std::wstring(L"ab"), Text());
    EXPECT_EQ(std::wstring(L"own"), ClipboardText(Host()));
    SelectAll();
    ::SendMessageW(e_->hwnd, WM_CUT, 0, 0);
    EXPECT_EQ(std::wstring(), Text());
    EXPECT_EQ(std::wstring(L"ab"), ClipboardText(Host()));
    e_->Undo();
    EXPECT_EQ(std::wstring(L"ab"), Text());
}

TEST_F(RichEditClipboardTest, ClipboardHeldByAnotherThreadLeavesDocumentAndClipboard) {
    Type(e_, L"keep");
    SetClipboard(Host(), {{CF_UNICODETEXT, Wide(L"own")}});
    SelectAll();
    raii::Handle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread holder([&] {
        if (::OpenClipboard(nullptr)) {
            ::SetEvent(held.get());
            ::WaitForSingleObject(release.get(), 10000);
            ::CloseClipboard();
        } else {
            ::SetEvent(held.get());
        }
    });
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(held.get(), 10000));
    Paste();
    ::SendMessageW(e_->hwnd, WM_CUT, 0, 0);
    ::SendMessageW(e_->hwnd, WM_COPY, 0, 0);
    ::SetEvent(release.get());
    holder.join();
    EXPECT_EQ(std::wstring(L"keep"), Text());
    EXPECT_EQ(4, e_->document.GetTextLength(TRUE));  // still selected
    EXPECT_EQ(std::wstring(L"own"), ClipboardText(Host()));
}

TEST_F(RichEditClipboardTest, RtfIsPreferredAndARejectedOneFallsBackToTheText) {
    SetClipboard(Host(), {{RtfFormat(), Bytes("{\\rtf1\\ansi {\\b rich}}")}, {CF_UNICODETEXT, Wide(L"plain")}});
    Paste();
    EXPECT_EQ(std::wstring(L"rich"), Text());
    ASSERT_TRUE(GlyphAt(0, 0) && GlyphAt(0, 0)->GetFormat());
    EXPECT_TRUE(GlyphAt(0, 0)->GetFormat()->style & kStyleBold);
    EXPECT_FALSE(Exists(GetExeFolder() + L"tempfile"));

    SelectAll();
    SetClipboard(Host(), {{RtfFormat(), Bytes("{\\rtf1 broken {")}, {CF_UNICODETEXT, Wide(L"plain")}});
    Paste();
    EXPECT_EQ(std::wstring(L"plain"), Text());
    EXPECT_FALSE(Exists(GetExeFolder() + L"tempfile"));
}

TEST_F(RichEditClipboardTest, PastedBitmapsFillTheFirstPictureBox) {
    struct Case {
        int w, h, expectW, expectH;
    } cases[] = {{200, 100, 64, 32}, {16, 32, 32, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        SetClipboard(Host(), {{CF_DIB, Dib(c.w, c.h, [](int, int) { return 0xFF336699u; })}});
        Paste();
        TGlyph* g = GlyphAt(0, e_->document.caret.index - 1);
        ASSERT_TRUE(g && g->IsImage());
        EXPECT_EQ(c.expectW, g->GetSize().cx);
        EXPECT_EQ(c.expectH, g->GetSize().cy);
        const std::wstring path = static_cast<TGlyphImage*>(g)->path;
        EXPECT_EQ(0u, path.find(GetExeFolder() + L"KvDataSTemp\\pastebmp_")) << std::string(path.begin(), path.end());
        EXPECT_EQ(std::wstring(), GetFileExt(path));
        EXPECT_TRUE(Exists(path));
    }
    EXPECT_EQ(2, Pictures());
}

TEST_F(RichEditClipboardTest, ADibV5OnlySourceHasTheRightPixels) {
    const DWORD colours[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000, 0xFF808000}};
    SetClipboard(Host(), {{CF_DIBV5, Dib(3, 2, [&](int x, int y) { return colours[y][x]; }, sizeof(BITMAPV5HEADER))}});
    Paste();
    ASSERT_EQ(1, Pictures());
    auto* g = static_cast<TGlyphImage*>(GlyphAt(0, 0));
    Gdiplus::Bitmap saved(g->path.c_str());
    ASSERT_EQ(Gdiplus::Ok, saved.GetLastStatus());
    ASSERT_EQ(3u, saved.GetWidth());
    ASSERT_EQ(2u, saved.GetHeight());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            Gdiplus::Color px;
            saved.GetPixel(x, y, &px);
            EXPECT_EQ(colours[y][x] & 0xFFFFFF, px.GetValue() & 0xFFFFFF) << x << "," << y;
        }
}

TEST_F(RichEditClipboardTest, MalformedBitmapsInsertNothing) {
    struct Case {
        const char* what;
        Bytes block;
    } cases[] = {
        {"60 bytes claiming 4000 x 4000", Header(4000, 4000, 32, BI_RGB, 40, 60)},
        {"header larger than the block", Header(2, 2, 32, BI_RGB, 200, 60)},
        {"header below 40 bytes", Header(2, 2, 32, BI_RGB, 12, 60)},
        {"masks missing after a 40-byte header", Header(1, 1, 32, BI_BITFIELDS, 40, 44)},
        {"colour table past the block", Header(1, 1, 8, BI_RGB, 40, 48)},
        {"negative height past the block", Header(4, -4, 24, BI_RGB, 40, 40 + 30)},
        {"zero width", Header(0, 4, 32, BI_RGB, 40, 200)},
        {"run-length data", Header(2, 2, 8, BI_RLE8, 40, 1200)},
    };
    Type(e_, L"x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetClipboard(Host(), {{CF_DIB, c.block}});
        Paste();
        EXPECT_EQ(0, Pictures());
        EXPECT_EQ(std::wstring(L"x"), Text());
    }
}

TEST_F(RichEditClipboardTest, TheMessengersXmlIsReadWithinItsBlock) {
    const std::string xml =
        "<QQRichEditFormat><Info version=\"1001\"/>"
        "<EditElement type=\"0\"><![CDATA[abcdefghijklmnopqrstuvwx]]></EditElement>"
        "<EditElement type=\"0\"><![CDATA[]]></EditElement>"
        "<EditElement type=\"7\">ignored</EditElement>"
        "<EditElement>&lt;y&gt;</EditElement>"
        "</QQRichEditFormat>";
    // No terminating zero: the block ends with the closing tag.
    SetClipboard(Host(), {{QQFormat(), Bytes(xml)}, {CF_UNICODETEXT, Wide(L"text")}});
    Paste();
    EXPECT_EQ(std::wstring(L"abcdefghijklmnopqrstuvwx<y>"), Text());
    EXPECT_FALSE(Exists(GetExeFolder() + L"plumet_qq_rich_edit.xml"));

    // A block cut short inside an element inserts nothing of the cut element and never reads past it.
    SelectAll();
    const std::string cut = xml.substr(0, 60);
    SetClipboard(Host(), {{QQFormat(), Bytes(cut)}});
    Paste();
    EXPECT_EQ(0, Pictures());
}

TEST_F(RichEditClipboardTest, BoldTextCopiedFromTheSystemRichEditPastesBold) {
    // riched20 puts its data on the clipboard through OLE. Wine's control writes a copied selection in
    // one format (its first run's), so the foreign text here is bold throughout.
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    Type(e_, L"x");
    {
        RichEditPeer peer;
        ASSERT_TRUE(peer);
        SetClipboard(Host(), {{CF_UNICODETEXT, Wide(L"own")}});
        ::SendMessageW(peer.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bold"));
        ::SendMessageW(peer.hwnd(), EM_SETSEL, 0, -1);
        CHARFORMAT2W bold = {};
        bold.cbSize = sizeof(bold);
        bold.dwMask = CFM_BOLD;
        bold.dwEffects = CFE_BOLD;
        ::SendMessageW(peer.hwnd(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
        ::SendMessageW(peer.hwnd(), WM_COPY, 0, 0);
        // Rendered now, while the control's data object and its library are still there.
        ::OleFlushClipboard();
        ASSERT_EQ(std::wstring(L"bold"), ClipboardText(Host()));
        const Bytes rtf = ReadClipboard(Host(), RtfFormat());
        ASSERT_NE(std::string::npos, rtf.find("\\b")) << rtf;
        Paste();
        EXPECT_EQ(0u, Text().find(L"xbold"));  // riched20 ends its copy with a paragraph mark
        for (int i = 1; i < 5; ++i) {
            ASSERT_TRUE(GlyphAt(0, i) && GlyphAt(0, i)->GetFormat());
            EXPECT_TRUE(GlyphAt(0, i)->GetFormat()->style & kStyleBold) << i;
        }
        EXPECT_FALSE(GlyphAt(0, 0)->GetFormat()->style & kStyleBold);
    }
    ::OleUninitialize();
}

TEST_F(RichEditClipboardTest, TextWithoutTerminatorAndABitmapArePastedTextFirst) {
    // Six bytes of "abc" with no terminating zero: read within the block.
    SetClipboard(Host(), {{CF_UNICODETEXT, Bytes(reinterpret_cast<const char*>(L"abc"), 6)},
                          {CF_DIB, Dib(8, 8, [](int, int) { return 0xFF00FF00u; })}});
    Paste();
    // Nothing from beyond the block; Wine's clipboard terminates such text in its last character.
    const std::wstring text = Text();
    EXPECT_TRUE(text == L"abc" || text == L"ab") << std::string(text.begin(), text.end());
    ASSERT_EQ(1, Pictures());
    TGlyph* last = GlyphAt(0, static_cast<int>(text.size()));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->IsImage());
    EXPECT_EQ(64, last->GetSize().cx);
}

TEST_F(RichEditClipboardTest, AnXmlPictureElementInsertsThatVeryFile) {
    // A picture file of our own: a pasted bitmap's.
    SetClipboard(Host(), {{CF_DIB, Dib(10, 20, [](int, int) { return 0xFF0000FFu; })}});
    Paste();
    ASSERT_EQ(1, Pictures());
    const std::wstring picture = static_cast<TGlyphImage*>(GlyphAt(0, 0))->path;
    SelectAll();
    std::string xml = "<QQRichEditFormat><EditElement type=\"1\" filepath=\"";
    for (wchar_t ch : picture) xml += static_cast<char>(ch);
    xml += "\"/><EditElement type=\"1\" filepath=\"C:\\no\\such.png\"/><EditElement type=\"0\">z</EditElement>"
           "</QQRichEditFormat>";
    xml += '\0';
    SetClipboard(Host(), {{QQFormat(), Bytes(xml)}});
    Paste();
    ASSERT_EQ(1, Pictures());
    auto* g = static_cast<TGlyphImage*>(GlyphAt(0, 0));
    ASSERT_TRUE(g->IsImage());
    EXPECT_EQ(picture, g->path);
    EXPECT_EQ(32, g->GetSize().cx);
    EXPECT_EQ(64, g->GetSize().cy);
    EXPECT_EQ(std::wstring(L"z"), Text());
}
