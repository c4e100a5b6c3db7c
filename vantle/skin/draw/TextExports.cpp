// The text exports: every skinned text is measured and drawn by a throw-away document of the editor
// engine on one shared surface, so that labels wrap, align and render exactly as editor text does.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "AppTheme.h"
#include "Doc.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "TSub.h"
#include "TextEngine.h"
#include "VantleApi.h"
#include "ViewMem.h"

namespace {

TViewMem* g_textSurface = nullptr;

// The edit skin keeps the window's own face; an "Edit" window that carries a skin object carries it.
bool CarriesEditSkin(HWND wnd) {
    if (!wnd || !FindSub(wnd, SUB_SKIN)) return false;
    wchar_t name[16] = {};
    ::GetClassNameW(wnd, name, 16);
    return ::lstrcmpiW(name, L"Edit") == 0;
}

// The font of a call: the window's size, in the library's UI face unless the window is an edit. An
// unreadable font, or one that comes out at 0 points, leaves the document's default format.
void SetCallFont(TDoc& doc, HWND fontSource) {
    std::wstring face;
    float size = 0;
    if (!TGetWndFontInfo(fontSource, &face, &size) || size <= 0) return;
    const std::wstring ui = GetAppUiFont();
    if (!ui.empty() && !CarriesEditSkin(fontSource)) face = ui;
    if (!face.empty()) doc.SetFontName(face);
    doc.SetFontSize(size);
}

std::wstring TextOf(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// Views that are not sized yet pass widths of 0 or less: they lay out at 1 pixel, a glyph per row.
int LayoutWidth(int width) { return std::max(1, width); }

// Every paragraph takes the alignment, those split off by the text's paragraph breaks too.
void AlignAll(TDoc& doc, int alignment) {
    const TDocPos caret = doc.caret;
    doc.SelectAll();
    doc.SetAlignment(alignment);
    doc.caret = caret;
    doc.anchor = caret;
}

}  // namespace

BOOL TGetWndFontInfo(HWND wnd, std::wstring* face, float* size) {
    HFONT font = wnd ? reinterpret_cast<HFONT>(::SendMessageW(wnd, WM_GETFONT, 0, 0)) : nullptr;
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf = {};
    if (!font || !::GetObjectW(font, sizeof(lf), &lf)) return FALSE;
    raii::WindowDc dc(wnd && ::IsWindow(wnd) ? wnd : nullptr);
    if (!dc) return FALSE;
    const int dpi = std::max(1, ::GetDeviceCaps(dc.get(), LOGPIXELSY));
    std::wstring family = lf.lfFaceName;
    double pixels = std::abs(lf.lfHeight);
    if (EnsureGdiplus()) {
        Gdiplus::Font made(dc.get(), &lf);
        Gdiplus::FontFamily madeFamily;
        wchar_t name[LF_FACESIZE] = {};
        if (made.GetLastStatus() == Gdiplus::Ok && made.GetFamily(&madeFamily) == Gdiplus::Ok &&
            madeFamily.GetFamilyName(name) == Gdiplus::Ok) {
            family = name;
            pixels = made.GetSize();
            if (made.GetUnit() == Gdiplus::UnitPoint) pixels = pixels * dpi / 72.0;
        }
    }
    if (face) *face = family;
    if (size) *size = static_cast<float>(std::trunc(72.0 / dpi * pixels));
    return TRUE;
}

TViewMem& TextSurface() {
    if (!g_textSurface) g_textSurface = new TViewMem;
    return *g_textSurface;
}

void ReleaseTextSurface() {
    delete g_textSurface;
    g_textSurface = nullptr;
}

VANTLE_API SIZE* TGetTextSizeDefault(SIZE* out, HWND fontSource, const wchar_t* text) {
    if (!out) return nullptr;
    *out = SIZE{0, 0};
    const std::wstring s = TextOf(text);
    if (s.empty()) return out;
    TViewMem& view = TextSurface();
    TDoc doc(&view);
    SetCallFont(doc, fontSource);
    view.owner = fontSource;
    doc.InsertString(s, &view);
    doc.LayoutToWidth(doc.GetNaturalWidth());
    *out = doc.GetContentSize();
    return out;
}

// The line height argument is not used: paragraphs keep their own factor.
VANTLE_API int TGetTextHeightDefault(HWND fontSource, const wchar_t* textOrPath, int width, double,
                                     BOOL isRtfFile) {
    const std::wstring s = TextOf(textOrPath);
    TViewMem& view = TextSurface();
    TDoc doc(&view);
    SetCallFont(doc, fontSource);
    doc.LayoutToWidth(LayoutWidth(width));
    const DWORD attributes = isRtfFile && !s.empty() ? ::GetFileAttributesW(s.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        doc.LoadRtf(&view, s);
    else
        doc.InsertString(s, &view);
    return doc.GetContentSize().cy;
}

// The line factor argument is not used; the result carries no meaning.
VANTLE_API int TGdiPlusDrawText(HWND fontSource, HDC target, const wchar_t* text, int x, int y, int width,
                                int height, DWORD argb, double, int hAlign, int vAlign) {
    const std::wstring s = TextOf(text);
    if (!target || s.empty()) return 0;
    width = LayoutWidth(width);
    TViewMem& view = TextSurface();
    TDoc doc(&view);
    SetCallFont(doc, fontSource);
    doc.SetTextColor(argb);
    doc.LayoutToWidth(width);
    doc.InsertString(s, &view);
    AlignAll(doc, hAlign);
    if (vAlign != 1 && vAlign != 2) {
        doc.Draw(&view, target, RECT{0, 0, width, height}, x, y);
        return 1;
    }
    const int h = doc.GetContentSize().cy;
    if (h < 1) return 0;
    raii::SurfaceDc surface(TCreateColorHDC(nullptr, width, h, 0));
    if (!surface) return 0;
    doc.Draw(&view, surface.get(), RECT{0, 0, width, h}, 0, 0);
    const int top = vAlign == 1 ? static_cast<int>(y + (height - h) * 0.5 + 0.5) : y + height - h;
    TAlphaBlend2(target, x, top, width, h, surface.get(), 0, 0, 255);
    return 1;
}
