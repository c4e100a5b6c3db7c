// Image exports: loading images from resources and drawing them, plain or clipped to a circle.
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>

#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "VantleApi.h"

using namespace Gdiplus;

RECT TFitRectKeepAspect(RECT box, RECT source) {
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    // Also keeps the division below away from a zero height.
    if (sw < 1 || sh < 1) return box;  // no shape to keep
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    const double r = static_cast<double>(sw) / sh;
    RECT fit = box;
    // The source's shape alone picks the branch, and a square takes this one. A 200x100 source in
    // a 100x100 box at (0, 0) gives r = 2 and h = 50, so top = 50 - 25 = 25 and bottom = 75.
    if (r >= 1.0) {
        const int h = static_cast<int>(bw / r);
        fit.top = box.top + bh / 2 - h / 2;
        fit.bottom = fit.top + h;
    } else {
        // A 50x100 source in the same box gives r = 0.5 and w = 50, so it spans 25 to 75 across.
        const int w = static_cast<int>(bh * r);
        fit.left = box.left + bw / 2 - w / 2;
        fit.right = fit.left + w;
    }
    return fit;
}

BOOL TGdiPlusDrawImageRect(Image* image, HDC dc, int x, int y, int width, int height, RECT source) {
    if (!image || !EnsureGdiplus()) return FALSE;
    Graphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    Rect dest(x, y, width, height);
    if (::IsRectEmpty(&source))
        return graphics.DrawImage(image, dest) == Ok;
    // The source part is given in image pixels and is scaled to fill dest.
    return graphics.DrawImage(image, dest, source.left, source.top, source.right - source.left,
                              source.bottom - source.top, UnitPixel) == Ok;
}

namespace {

HMODULE ThisModule() {
    // The address of this very function identifies the module that contains it, whether a DLL or
    // the program. The reference count is left alone, so callers have nothing to free.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

// Returns null when any step fails; otherwise the caller owns the image and must delete it.
Image* TLoadImageFromResouce(UINT id, HINSTANCE module, const wchar_t* type) {
    if (id == 0 || !EnsureGdiplus()) return nullptr;
    // FindResourceW would take a null module as the program's file, so null is first turned into
    // the module holding this code.
    if (!module) module = ThisModule();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return nullptr;
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;
    // A stream on global memory needs a movable block of its own, so the resource bytes are copied
    // into one.
    raii::Global memory(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory) return nullptr;
    {
        raii::GlobalLock lock(memory.get());
        if (!lock.get()) return nullptr;
        std::memcpy(lock.get(), bytes, size);
    }
    // The stream owns the memory from here on, and the image holds the stream for as long
    // as it lives, so the image never reads freed memory.
    raii::Com<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(memory.get(), TRUE, stream.put()))) return nullptr;
    // Released only after the stream was made: before that, a failure still frees the block here;
    // after it, freeing it here too would be a double free.
    memory.release();
    std::unique_ptr<Image> image(new Image(stream.get()));
    if (image->GetLastStatus() != Ok) return nullptr;
    return image.release();
}

BOOL TGdiPlusDrawImage(HDC dc, Image* image, int x, int y, int width, int height, BOOL keepAspect, BOOL circle) {
    if (!image || image->GetLastStatus() != Ok || !EnsureGdiplus()) return FALSE;
    const int iw = static_cast<int>(image->GetWidth()), ih = static_cast<int>(image->GetHeight());
    RECT dest = {x, y, x + width, y + height};
    if (keepAspect) dest = TFitRectKeepAspect(dest, RECT{0, 0, iw, ih});
    const Rect to(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    Graphics graphics(dc);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    if (!circle) return graphics.DrawImage(image, to) == Ok;
    // The temporary bitmap needs at least one pixel each way.
    if (iw < 1 || ih < 1) return FALSE;
    // Everything outside the ellipse inscribed in the image stays transparent.
    Bitmap round(iw, ih, PixelFormat32bppARGB);
    {
        // This scope ends the painting on round before it is drawn as a source below.
        Graphics painter(&round);
        painter.SetSmoothingMode(SmoothingModeAntiAlias);
        TextureBrush texture(image);
        // The ellipse has the image's own proportions and is scaled along with it. A 200x100 image
        // drawn into 50x50 without keepAspect shows a true circle; with keepAspect it becomes a
        // 50x25 ellipse.
        painter.FillEllipse(&texture, 0, 0, iw, ih);
    }
    return graphics.DrawImage(&round, to) == Ok;
}
