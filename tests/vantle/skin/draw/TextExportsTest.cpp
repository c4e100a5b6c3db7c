// Text measuring and drawing through the editor engine: sizes, wrapping, RTF files, the call's font,
// and drawn ink in transparent surfaces placed by the 3 x 3 alignments.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "Doc.h"
#include "Pixels.h"
#include "Raii.h"
#include "SurfaceFixture.h"
#include "TSub.h"
#include "TempDir.h"
#include "TextEngine.h"
#include "VantleApi.h"
#include "ViewMem.h"

namespace {

const int kMargin = 2;  // the document's margin, part of every measured width

// A hidden top-level window of a system class carrying a font of that face and height (pixels).
struct FontWindow {
    FontWindow(const wchar_t* className, const wchar_t* face, int pixels)
        : font(::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face)),
          wnd(::CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr, nullptr, nullptr)) {
        ::SendMessageW(wnd.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), 0);
    }
    raii::Font font;
    raii::Window wnd;
};

// Restores the UI face of the library when a test changed it.
struct UiFace {
    explicit UiFace(const wchar_t* face) { TSetAppUI_Font(face, FALSE); }
    ~UiFace() { TSetAppUI_Font(L"宋体", FALSE); }
};

SIZE SizeOf(HWND wnd, const wchar_t* text) {
    SIZE s = {-1, -1};
    TGetTextSizeDefault(&s, wnd, text);
    return s;
}

// Bounds of the pixels with any alpha; empty when nothing is inked.
RECT InkBounds(HDC dc, int w, int h) {
    RECT r = {w, h, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Alpha(PixelAt(dc, x, y))) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    if (r.right <= r.left) r = RECT{};
    return r;
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out << bytes;
}

TEST(TextExports, EmptyAndNullTextMeasureNothing) {
    SIZE s = {5, 5};
    EXPECT_EQ(&s, TGetTextSizeDefault(&s, nullptr, nullptr));
    EXPECT_EQ(0, s.cx);
    EXPECT_EQ(0, s.cy);
    s = {5, 5};
    EXPECT_EQ(&s, TGetTextSizeDefault(&s, nullptr, L""));
    EXPECT_EQ(0, s.cx);
    EXPECT_EQ(0, s.cy);
    EXPECT_EQ(nullptr, TGetTextSizeDefault(nullptr, nullptr, L"日记"));
    // An empty document is one empty line high, however the empty text arrives.
    const int empty = TGetTextHeightDefault(nullptr, L"", 100, 1.0, FALSE);
    EXPECT_GT(empty, 0);
    EXPECT_EQ(empty, TGetTextHeightDefault(nullptr, nullptr, 100, 1.0, FALSE));
    EXPECT_EQ(empty, TGetTextHeightDefault(nullptr, nullptr, 100, 1.0, TRUE));
    // Nothing is drawn for an empty text.
    Surface target(60, 30);
    TGdiPlusDrawText(nullptr, target.get(), nullptr, 0, 0, 60, 30, 0xFF000000, 1.0, 0, 0);
    TGdiPlusDrawText(nullptr, target.get(), L"", 0, 0, 60, 30, 0xFF000000, 1.0, 0, 1);
    const RECT ink = InkBounds(target.get(), 60, 30);
    EXPECT_TRUE(::IsRectEmpty(&ink));
}

TEST(TextExports, SeveralLinesStackAndTakeTheLongestWidth) {
    const SIZE first = SizeOf(nullptr, L"日记");
    const SIZE second = SizeOf(nullptr, L"今天天气很好 ok");
    const SIZE both = SizeOf(nullptr, L"日记\r\n今天天气很好 ok");
    ASSERT_GT(first.cy, 0);
    EXPECT_GT(second.cx, first.cx);
    EXPECT_EQ(first.cy, second.cy);
    EXPECT_EQ(2 * first.cy, both.cy);
    EXPECT_EQ(second.cx, both.cx);
    // One line never wraps, however long.
    const std::wstring longLine(200, L'记');
    EXPECT_EQ(first.cy, SizeOf(nullptr, longLine.c_str()).cy);
    // The measured width holds the line exactly: laid out at it, the text stays on one line.
    EXPECT_EQ(first.cy, TGetTextHeightDefault(nullptr, L"今天天气很好 ok", second.cx, 1.0, FALSE));
    EXPECT_GT(TGetTextHeightDefault(nullptr, L"今天天气很好 ok", second.cx - kMargin - 1, 1.0, FALSE), first.cy);
}

TEST(TextExports, WrappedHeightGrowsAsTheWidthShrinks) {
    const wchar_t* text = L"日记是一种写作形式，记录每天发生的事情。";
    const int glyphs = static_cast<int>(wcslen(text));
    const int line = SizeOf(nullptr, text).cy;
    int last = 0;
    for (int width : {1000, 300, 160, 80, 40, 20, 1}) {
        const int h = TGetTextHeightDefault(nullptr, text, width, 1.0, FALSE);
        EXPECT_GE(h, last) << width;
        EXPECT_EQ(0, h % line) << width;
        last = h;
    }
    EXPECT_EQ(line, TGetTextHeightDefault(nullptr, text, 1000, 1.0, FALSE));
    // One glyph a row at 1 pixel; views not sized yet pass 0 or less and get the same.
    EXPECT_EQ(glyphs * line, last);
    for (int width : {0, -1, -500}) EXPECT_EQ(last, TGetTextHeightDefault(nullptr, text, width, 1.0, FALSE)) << width;
}

TEST(TextExports, RtfFileMeasuresItsParagraphs) {
    TempDir dir;
    const std::wstring one = dir.File(L"one.rtf"), two = dir.File(L"two.rtf");
    WriteFile(one, "{\\rtf1\\ansi\\fs18 first}");
    WriteFile(two, "{\\rtf1\\ansi\\fs18 first\\par second}");
    const int line = TGetTextHeightDefault(nullptr, one.c_str(), 400, 1.0, TRUE);
    ASSERT_GT(line, 0);
    EXPECT_EQ(2 * line, TGetTextHeightDefault(nullptr, two.c_str(), 400, 1.0, TRUE));
    // A path that names no file (or a folder) is measured as the text itself.
    const std::wstring missing = dir.File(L"missing.rtf");
    for (const std::wstring& path : {missing, dir.Path()})
        EXPECT_EQ(TGetTextHeightDefault(nullptr, path.c_str(), 60, 1.0, FALSE),
                  TGetTextHeightDefault(nullptr, path.c_str(), 60, 1.0, TRUE));
    EXPECT_GT(TGetTextHeightDefault(nullptr, missing.c_str(), 60, 1.0, TRUE), 2 * line);
}

TEST(TextExports, WindowFontInPoints) {
    struct Case {
        int pixels;
        float points;
    } cases[] = {{16, 12.0f}, {12, 9.0f}, {20, 15.0f}, {27, 20.0f}};
    for (const Case& c : cases) {
        FontWindow w(L"Static", L"DejaVu Sans", c.pixels);
        std::wstring face;
        float size = 0;
        ASSERT_TRUE(TGetWndFontInfo(w.wnd.get(), &face, &size)) << c.pixels;
        EXPECT_EQ(c.points, size) << c.pixels;
        EXPECT_EQ(L"DejaVu Sans", face);
    }
    // No window, or one without a font: the system's default GUI font.
    std::wstring face;
    float size = 0;
    EXPECT_TRUE(TGetWndFontInfo(nullptr, &face, &size));
    EXPECT_GT(size, 0.0f);
    EXPECT_FALSE(face.empty());
}

LRESULT CALLBACK BadFontProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GETFONT) return 0x7A5A;  // no font object
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

TEST(TextExports, UnreadableOrZeroPointFontKeepsTheDefaultFormat) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BadFontProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TextExportsBadFont";
    ::RegisterClassW(&wc);
    raii::Window bad(::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                       wc.hInstance, nullptr));
    std::wstring face;
    float size = 0;
    EXPECT_FALSE(TGetWndFontInfo(bad.get(), &face, &size));
    FontWindow tiny(L"Static", L"DejaVu Sans", 1);  // 0.75 points: truncated to 0
    ASSERT_TRUE(TGetWndFontInfo(tiny.wnd.get(), &face, &size));
    EXPECT_EQ(0.0f, size);

    const wchar_t* text = L"日记 diary";
    TViewMem view;
    TDoc doc(&view);
    doc.InsertString(text, &view);
    doc.LayoutToWidth(doc.GetNaturalWidth());
    const SIZE expected = doc.GetContentSize();
    ASSERT_GT(expected.cy, 0);
    for (HWND wnd : {bad.get(), tiny.wnd.get()}) {
        const SIZE s = SizeOf(wnd, text);
        EXPECT_EQ(expected.cx, s.cx);
        EXPECT_EQ(expected.cy, s.cy);
    }
}

TSub* NewTestEditSkin() { return new TSub; }

TEST(TextExports, UiFaceReplacesAStaticsFaceButNotAnEdits) {
    ASSERT_TRUE(BindSkin(L"Edit", NewTestEditSkin));  // stands in for the edit skin
    const wchar_t* text = L"iiiiMMMMWWWW";
    const int pixels = 20;
    FontWindow dejaVu(L"Static", L"DejaVu Sans", pixels);
    FontWindow zenHei(L"Static", L"文泉驿正黑", pixels);
    FontWindow stat(L"Static", L"DejaVu Sans", pixels);
    FontWindow edit(L"Edit", L"DejaVu Sans", pixels);
    FontWindow plainEdit(L"Edit", L"DejaVu Sans", pixels);  // an edit without the skin
    ASSERT_TRUE(TSubWnd(edit.wnd.get()));
    SIZE ownFace, uiFace;
    {
        UiFace none(nullptr);
        ownFace = SizeOf(dejaVu.wnd.get(), text);
        uiFace = SizeOf(zenHei.wnd.get(), text);
        EXPECT_EQ(ownFace.cx, SizeOf(stat.wnd.get(), text).cx);  // no UI face: every window its own
    }
    ASSERT_NE(ownFace.cx, uiFace.cx) << "the two faces must differ for this test";
    UiFace ui(L"文泉驿正黑");
    EXPECT_EQ(uiFace.cx, SizeOf(stat.wnd.get(), text).cx);
    EXPECT_EQ(uiFace.cx, SizeOf(plainEdit.wnd.get(), text).cx);
    EXPECT_EQ(ownFace.cx, SizeOf(edit.wnd.get(), text).cx);
    EXPECT_EQ(ownFace.cy, SizeOf(edit.wnd.get(), text).cy);
}

// Ink of one alignment pair in a transparent surface, and the premultiplication of its pixels.
struct Drawn {
    RECT ink;
    int inked = 0;
    bool premultiplied = true;
    bool colourKept = true;  // every pixel is the text colour at its own alpha
};

Drawn DrawInto(const wchar_t* text, RECT box, DWORD argb, int hAlign, int vAlign, SIZE surfaceSize) {
    Surface target(surfaceSize.cx, surfaceSize.cy);
    TGdiPlusDrawText(nullptr, target.get(), text, box.left, box.top, box.right - box.left, box.bottom - box.top,
                     argb, 1.0, hAlign, vAlign);
    Drawn d;
    d.ink = InkBounds(target.get(), surfaceSize.cx, surfaceSize.cy);
    for (int y = 0; y < surfaceSize.cy; ++y)
        for (int x = 0; x < surfaceSize.cx; ++x) {
            const uint32_t p = PixelAt(target.get(), x, y);
            const uint32_t a = Alpha(p);
            if (!a) continue;
            ++d.inked;
            if (Red(p) > a || Green(p) > a || Blue(p) > a) d.premultiplied = false;
            // Red channel of the colour premultiplied by the pixel's alpha; the others are 0.
            if (Green(p) || Blue(p) || Red(p) + 1 < a * ((argb >> 16) & 0xFF) / 255) d.colourKept = false;
        }
    return d;
}

TEST(TextExports, AlignmentTablePlacesTheInk) {
    const wchar_t* text = L"日记ab";
    const RECT box = {20, 15, 200, 105};  // 180 x 90
    const SIZE surface = {220, 120};
    const SIZE measured = SizeOf(nullptr, text);
    const int rowWidth = measured.cx - kMargin;
    const int dx[3] = {0, (180 - rowWidth) / 2, 180 - rowWidth};
    const int dy[3] = {0, static_cast<int>((90 - measured.cy) * 0.5 + 0.5), 90 - measured.cy};
    for (DWORD argb : {0xFFFF0000u, 0x80FF0000u}) {
        const Drawn reference = DrawInto(text, box, argb, 0, 0, surface);
        ASSERT_GT(reference.inked, 10);
        EXPECT_GE(reference.ink.left, box.left);
        EXPECT_GE(reference.ink.top, box.top);
        EXPECT_LE(reference.ink.bottom, box.top + measured.cy);
        for (int v = 0; v < 3; ++v)
            for (int h = 0; h < 3; ++h) {
                const Drawn d = DrawInto(text, box, argb, h, v, surface);
                SCOPED_TRACE(testing::Message() << "hAlign " << h << " vAlign " << v << " colour " << std::hex << argb);
                EXPECT_EQ(reference.inked, d.inked);
                EXPECT_EQ(reference.ink.left + dx[h], d.ink.left);
                EXPECT_EQ(reference.ink.right + dx[h], d.ink.right);
                EXPECT_EQ(reference.ink.top + dy[v], d.ink.top);
                EXPECT_EQ(reference.ink.bottom + dy[v], d.ink.bottom);
                EXPECT_LE(d.ink.right, box.right);
                EXPECT_LE(d.ink.bottom, box.bottom);
                EXPECT_TRUE(d.premultiplied);
                EXPECT_TRUE(d.colourKept);
            }
    }
}

TEST(TextExports, EveryParagraphTakesTheAlignment) {
    const wchar_t* text = L"日记\r\n日记";
    const RECT box = {0, 0, 200, 80};
    const SIZE surface = {200, 80};
    const int line = SizeOf(nullptr, L"日记").cy;
    for (int h : {1, 2}) {
        const Drawn both = DrawInto(text, box, 0xFF000000, h, 0, surface);
        const Drawn first = DrawInto(L"日记", box, 0xFF000000, h, 0, surface);
        const Drawn second = DrawInto(L"日记", RECT{0, line, 200, 80}, 0xFF000000, h, 0, surface);
        EXPECT_EQ(first.ink.left, both.ink.left) << h;
        EXPECT_EQ(first.ink.right, both.ink.right) << h;
        EXPECT_EQ(second.ink.left, both.ink.left) << h;  // the second line is aligned like the first
        EXPECT_EQ(first.inked + second.inked, both.inked) << h;
    }
}

TEST(TextExports, TextTallerThanItsBox) {
    const wchar_t* text = L"一\r\n二\r\n三\r\n四";
    const RECT box = {10, 110, 110, 130};  // 20 pixels high
    const SIZE surface = {120, 240};
    const int h = SizeOf(nullptr, text).cy;
    ASSERT_GT(h, 3 * 20);
    // Top: only the document area of the box is drawn.
    Drawn top = DrawInto(text, box, 0xFF000000, 0, 0, surface);
    EXPECT_GE(top.ink.top, box.top);
    EXPECT_LE(top.ink.bottom, box.bottom);
    // Centre: the whole content spills above and below, centred on the box.
    Drawn centre = DrawInto(text, box, 0xFF000000, 0, 1, surface);
    const int centreTop = static_cast<int>(box.top + (20 - h) * 0.5 + 0.5);
    EXPECT_LT(centre.ink.top, box.top);
    EXPECT_GT(centre.ink.bottom, box.bottom);
    EXPECT_GE(centre.ink.top, centreTop);
    EXPECT_LE(centre.ink.bottom, centreTop + h);
    // Bottom: the content ends at the box's bottom and spills above it.
    Drawn bottom = DrawInto(text, box, 0xFF000000, 0, 2, surface);
    EXPECT_LT(bottom.ink.top, box.top);
    EXPECT_LE(bottom.ink.bottom, box.bottom);
    EXPECT_GE(bottom.ink.top, box.bottom - h);
    EXPECT_EQ(centre.inked, bottom.inked);
    EXPECT_LT(top.inked, centre.inked);
}

}  // namespace
