// Surface helper; to be folded into the library's surface functions.
#include "SurfaceHelpers.h"

#include <mutex>
#include <vector>

#include "Raii.h"

namespace vtsurface {

// Makes 32-bit surfaces in memory contexts, recolours them, and draws fills and images with GDI+.
// TColorMemHDC takes its scratch surface from TCreateColorHDC, which builds on TCreateARGBBitmap2
// and fills through TGdiPlusFillRectangle. The drawing functions do not start GDI+ themselves, so
// EnsureGdiplus must run before them, and before TCreateColorHDC is given a colour other than 0.
void EnsureGdiplus() {
    static std::once_flag once;
    std::call_once(once, [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);  // kept for the life of the process
    });
}

// Both info and bits are required: info receives the header and bits the pixel address. The caller
// owns the returned bitmap, and the address is valid only while that bitmap exists.
HBITMAP TCreateARGBBitmap2(int width, int height, BITMAPINFO* info, void** bits, BYTE fill) {
    if (width < 1 || height < 1 || !info || !bits) return nullptr;
    ZeroMemory(info, sizeof(BITMAPINFO));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so 10 x 5 pixels take 200 bytes.
    info->bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
    *bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (!bmp || !*bits) {
        if (bmp) ::DeleteObject(bmp);
        return nullptr;
    }
    // One byte value goes into all four channels: 0 gives transparent black, 0xFF opaque white.
    memset(*bits, fill, static_cast<size_t>(width) * height * 4);
    return bmp;
}

HDC TCreateColorHDC(HWND wnd, int width, int height, DWORD argb) {
    if (width < 1 || height < 1) return nullptr;
    raii::WindowDc screen(wnd);
    raii::MemDc dc(::CreateCompatibleDC(screen.get()));
    if (!dc) return nullptr;
    BITMAPINFO info;
    void* bits = nullptr;
    HBITMAP bmp = TCreateARGBBitmap2(width, height, &info, &bits, 0);
    if (!bmp) return nullptr;
    ::SelectObject(dc.get(), bmp);  // the context owns the bitmap from here on
    // The surface already holds zeros, so colour 0 needs no fill and no GDI+.
    if (argb != 0) TGdiPlusFillRectangle(dc.get(), argb, 0, 0, width, height);
    return dc.release();
}

namespace {
// table[c][a] = c * a / 255, rounded to nearest.
const BYTE* PremultiplyTable() {
    static std::vector<BYTE> table = [] {
        std::vector<BYTE> t(256 * 256);
        // Adding 127 before the integer division does the rounding: c = 150 and a = 100 give 15127
        // / 255 = 59, where plain truncation gives 58.
        for (int c = 0; c < 256; ++c)
            for (int a = 0; a < 256; ++a) t[c * 256 + a] = static_cast<BYTE>((c * a + 127) / 255);
        return t;
    }();
    return table.data();
}
}  // namespace

void TColorMemHDC(HWND wnd, HDC dc, int x, int y, int width, int height, DWORD argb) {
    if (!dc || width < 1 || height < 1) return;
    // The work is done on a copy because the pixels are changed through memory, which needs a DIB
    // section; dc may hold another kind of bitmap.
    raii::SurfaceDc scratch(TCreateColorHDC(wnd, width, height, 0));
    if (!scratch) return;
    ::BitBlt(scratch.get(), 0, 0, width, height, dc, x, y, SRCCOPY);
    DIBSECTION ds = {};
    HGDIOBJ bmp = ::GetCurrentObject(scratch.get(), OBJ_BITMAP);
    if (::GetObjectW(bmp, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return;
    ::GdiFlush();
    const BYTE* table = PremultiplyTable();
    BYTE r = static_cast<BYTE>(argb >> 16), g = static_cast<BYTE>(argb >> 8), b = static_cast<BYTE>(argb);
    BYTE* p = static_cast<BYTE*>(ds.dsBm.bmBits);
    // The scratch surface is exactly width x height without padding, so one pointer can walk
    // through all of it. Bytes lie in the order blue, green, red, alpha. The alpha in argb is
    // ignored: with opaque red, a pixel of alpha 128 becomes 0, 0, 128, 128.
    for (int i = 0; i < width * height; ++i, p += 4) {
        BYTE a = p[3];
        if (a == 0) continue;
        p[0] = table[b * 256 + a];
        p[1] = table[g * 256 + a];
        p[2] = table[r * 256 + a];
    }
    ::BitBlt(dc, x, y, width, height, scratch.get(), 0, 0, SRCCOPY);
}

void TGdiPlusFillRectangle(HDC dc, DWORD argb, int left, int top, int right, int bottom) {
    if (!dc) return;
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    // GDI+ takes a width and height, so right and bottom are exclusive edges.
    graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
}

BOOL TGdiPlusDrawImage(HDC dc, Gdiplus::Image* image, int x, int y, int width, int height) {
    if (!dc || !image || image->GetLastStatus() != Gdiplus::Ok) return FALSE;
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    return graphics.DrawImage(image, x, y, width, height) == Gdiplus::Ok;
}

BOOL TGdiPlusDrawImageRect(Gdiplus::Image* image, HDC dc, int x, int y, int width, int height, RECT source) {
    if (!dc || !image) return FALSE;
    // An empty source means the whole image. A caller that computes a source must therefore check
    // for an empty result itself, or a sliver rounded to nothing would draw the full picture.
    if (::IsRectEmpty(&source)) {
        source.left = source.top = 0;
        source.right = static_cast<LONG>(image->GetWidth());
        source.bottom = static_cast<LONG>(image->GetHeight());
    }
    Gdiplus::Graphics graphics(dc);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    Gdiplus::Rect dest(x, y, width, height);
    return graphics.DrawImage(image, dest, source.left, source.top, source.right - source.left,
                              source.bottom - source.top, Gdiplus::UnitPixel) == Gdiplus::Ok;
}

}  // namespace vtsurface
