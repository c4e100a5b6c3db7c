/*
 * Copies pixels from a device context through a temporary surface into a GDI+ bitmap, undoing the
 * alpha premultiplication on the way.
 */
#include "BitmapFromDc.h"

#include <algorithm>
#include <memory>

#include "GdiplusUtils.h"
#include "Raii.h"
#include "Surface.h"

// Null also comes back when GDI+ cannot start or the surface or bitmap cannot be made.
Gdiplus::Bitmap* CreateBitmapFromDC(HWND wnd, HDC source, int width, int height) {
    if (width < 1 || height < 1 || !EnsureGdiplus()) return nullptr;
    void* bits = nullptr;
    raii::SurfaceDc surface(CreateSurfaceDC(wnd, width, height, &bits));
    if (!surface) return nullptr;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(surface.get(), 0, 0, width, height, source, 0, 0, width, height, blend);
    ::GdiFlush();
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data = {};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return bitmap.release();  // the failed lock stays as the bitmap's status
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 reads surface row 2.
        const BYTE* in = src + static_cast<size_t>(height - 1 - y) * width * 4;  // bottom-up rows
        BYTE* out = static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            const BYTE a = in[3];
            // Alpha 128 and a stored 64 give 64 * 255 / 128 = 127; the cap holds a channel larger
            // than its alpha at 255, and alpha 0 gives black instead of a division by zero.
            for (int c = 0; c < 3; ++c) out[c] = a ? static_cast<BYTE>(std::min(255, in[c] * 255 / a)) : 0;
            out[3] = a;
        }
    }
    bitmap->UnlockBits(&data);
    return bitmap.release();
}
