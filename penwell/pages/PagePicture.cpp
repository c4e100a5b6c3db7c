/*
 * Composes and copies 32-bit ARGB bitmaps with GDI+. Both public functions get their target from
 * one helper, which starts GDI+ and checks the new bitmap, so a null from it ends the work before
 * any drawing. The source pictures are only read and stay with the caller, who owns the bitmap
 * returned.
 */
#include "PagePicture.h"

#include <algorithm>

#include "GdiplusUtils.h"

namespace {

std::unique_ptr<Gdiplus::Bitmap> NewPicture(int width, int height) {
    if (width < 1 || height < 1 || !EnsureGdiplus()) return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    // GDI+ constructors do not throw on failure; they leave it in the object's status.
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    return bitmap;
}

int Width(Gdiplus::Image* image) { return static_cast<int>(image->GetWidth()); }
int Height(Gdiplus::Image* image) { return static_cast<int>(image->GetHeight()); }

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> MakePagePicture(Gdiplus::Image* templatePicture, Gdiplus::Image* snapshot, SIZE size) {
    auto picture = NewPicture(size.cx, size.cy);
    if (!picture) return nullptr;
    Gdiplus::Graphics graphics(picture.get());
    if (templatePicture && Width(templatePicture) > 0 && Height(templatePicture) > 0)
        graphics.DrawImage(templatePicture, Gdiplus::Rect(0, 0, size.cx, size.cy), 0, 0, Width(templatePicture),
                           Height(templatePicture), Gdiplus::UnitPixel);
    if (snapshot) {
        // The same w and h serve as source and target size, so nothing is scaled: a 1000 x 500
        // snapshot on an 800 x 600 page fills 800 x 500.
        const int w = std::min<int>(size.cx, Width(snapshot)), h = std::min<int>(size.cy, Height(snapshot));
        // Set only now, so that the template above is still stretched with the default smoothing;
        // together with the half-pixel offset this copies the snapshot pixel for pixel.
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        if (w > 0 && h > 0) graphics.DrawImage(snapshot, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    return picture;
}

std::unique_ptr<Gdiplus::Bitmap> CopyPicture(Gdiplus::Image* picture) {
    if (!picture) return nullptr;
    auto copy = NewPicture(Width(picture), Height(picture));
    if (!copy) return nullptr;
    Gdiplus::Graphics graphics(copy.get());
    // Source copy writes colour and alpha as they are; the default mode would blend them with the
    // empty bitmap.
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.DrawImage(picture, Gdiplus::Rect(0, 0, Width(picture), Height(picture)), 0, 0, Width(picture),
                       Height(picture), Gdiplus::UnitPixel);
    return copy;
}
