// GDI+ stand-in for the text of drawing objects: the window's font, the UI face, a face fallback.
#include "DrawObjectText.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cmath>
#include <memory>

#include "AppTheme.h"
#include "GdiplusUtils.h"
#include "TEdit.h"

using namespace Gdiplus;

namespace {

// Used when the font cannot be read or its lfHeight is 0.
const int kDefaultPixels = 12;

// GDI+ finds no family for a face that is not installed and then draws nothing: try the face, then
// "宋体", "Arial" and the generic sans-serif family.
std::unique_ptr<Font> MakeFont(HWND fontSource) {
    std::wstring face;
    int pixels = kDefaultPixels;
    // WM_GETFONT answers null for a window that uses the system font; that case and a null
    // fontSource both fall back to the stock GUI font.
    HFONT font = fontSource ? reinterpret_cast<HFONT>(::SendMessageW(fontSource, WM_GETFONT, 0, 0)) : nullptr;
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf = {};
    int style = FontStyleRegular;
    if (font && ::GetObjectW(font, sizeof(lf), &lf)) {
        face = lf.lfFaceName;
        // The sign only tells character height (negative) from cell height (positive) and is
        // dropped: -16 and 16 both give 16 pixels.
        if (lf.lfHeight) pixels = std::abs(lf.lfHeight);
        if (lf.lfWeight >= FW_BOLD) style |= FontStyleBold;
        if (lf.lfItalic) style |= FontStyleItalic;
    }
    // An edit's characters are placed by the control in its own font: it keeps its face.
    const std::wstring ui = GetAppUiFont();
    // Only the face is replaced; the size, weight and slant read from the window's font stay.
    if (!ui.empty() && !FindTEdit(fontSource)) face = ui;
    // The first entry points into face, so face must not change while the loop runs. It may be
    // empty, and is then skipped.
    const wchar_t* faces[] = {face.c_str(), L"宋体", L"Arial"};
    for (const wchar_t* f : faces) {
        if (!*f) continue;
        FontFamily family(f);
        if (family.GetLastStatus() != Ok) continue;
        // A family can exist and still not offer the wanted style, so the font's own status is
        // checked before it is returned.
        std::unique_ptr<Font> made(new Font(&family, static_cast<REAL>(pixels), style, UnitPixel));
        if (made->GetLastStatus() == Ok) return made;
    }
    std::unique_ptr<Font> generic(
        new Font(FontFamily::GenericSansSerif(), static_cast<REAL>(pixels), style, UnitPixel));
    if (generic->GetLastStatus() == Ok) return generic;
    return nullptr;
}

}  // namespace

SIZE DrawObjectTextSize(HWND fontSource, const std::wstring& text, int maxWidth) {
    SIZE out = {0, 0};
    if (text.empty() || !EnsureGdiplus()) return out;
    std::unique_ptr<Font> font = MakeFont(fontSource);
    if (!font) return out;
    HDC screen = ::GetDC(nullptr);
    {
        // The inner scope destroys the Graphics before ReleaseDC gives back the screen DC it draws
        // on.
        Graphics graphics(screen);
        StringFormat format(StringFormat::GenericTypographic());
        // The flag is set on a local copy, so the shared generic format of GDI+ stays unchanged.
        if (maxWidth <= 0) format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsNoWrap);
        RectF box;
        // 100000 stands in for an unlimited extent, so the layout box does not cut the measurement
        // short.
        const RectF layout(0, 0, maxWidth > 0 ? static_cast<REAL>(maxWidth) : 100000.0f, 100000.0f);
        if (graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), font.get(), layout, &format,
                                   &box) == Ok) {
            // Rounded up so that a fraction of a pixel is not lost: a width of 40.2 gives 41.
            out.cx = static_cast<LONG>(std::ceil(box.Width));
            out.cy = static_cast<LONG>(std::ceil(box.Height));
        }
    }
    ::ReleaseDC(nullptr, screen);
    return out;
}

void DrawObjectText(HWND fontSource, HDC target, const std::wstring& text, RECT box, DWORD argb) {
    if (text.empty() || !target || ::IsRectEmpty(&box) || !EnsureGdiplus()) return;
    std::unique_ptr<Font> font = MakeFont(fontSource);
    if (!font) return;
    Graphics graphics(target);
    graphics.SetTextRenderingHint(TextRenderingHintSingleBitPerPixelGridFit);
    StringFormat format(StringFormat::GenericTypographic());
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush brush{Color(argb)};
    // The box width is also the wrapping width: no-wrap is not set here, so text wider than the
    // box continues on further lines.
    const RectF layout(static_cast<REAL>(box.left), static_cast<REAL>(box.top),
                       static_cast<REAL>(box.right - box.left), static_cast<REAL>(box.bottom - box.top));
    graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), font.get(), layout, &format, &brush);
}
