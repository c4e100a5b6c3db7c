/*
 * Builds zeroed or byte-filled 32-bit DIB sections, selects them into memory device contexts and
 * hands out their pixel memory for direct drawing. CreateSurfaceDC gets its bitmap from
 * CreateArgbBitmap and leaves it selected in the new device context, which from then on owns it
 * and gives it up in DeleteSurfaceDC. SurfaceBits finds the pixels again from the device context
 * alone, so callers need not keep the pointer. Premultiply is independent of these and reads a
 * table shared by the whole process.
 */
#include "Surface.h"

#include <cstring>

#include "Raii.h"

HBITMAP CreateArgbBitmap(int width, int height, BITMAPINFO* info, void** bits, BYTE fill) {
    if (width < 1 || height < 1) return nullptr;
    BITMAPINFO local;
    BITMAPINFO* bi = info ? info : &local;
    std::memset(bi, 0, sizeof(BITMAPINFO));
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = width;
    bi->bmiHeader.biHeight = height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 32;
    bi->bmiHeader.biCompression = BI_RGB;
    bi->bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        if (bitmap) ::DeleteObject(bitmap);
        if (bits) *bits = nullptr;
        return nullptr;
    }
    // A new DIB section's memory comes zeroed from the system.
    if (fill != 0) std::memset(pixels, fill, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (bits) *bits = pixels;
    return bitmap;
}

HDC CreateSurfaceDC(HWND wnd, int width, int height, void** bits, BYTE fill) {
    if (width < 1 || height < 1) return nullptr;
    // The holder keeps the bitmap until release() passes it to the device context, so a failed
    // CreateCompatibleDC does not leak it.
    raii::Bitmap bitmap(CreateArgbBitmap(width, height, nullptr, bits, fill));
    if (!bitmap) return nullptr;
    // A null window means the screen, which CreateCompatibleDC(null) takes without the screen's device context.
    HDC dc = nullptr;
    if (wnd) {
        raii::WindowDc ref(wnd);
        dc = ::CreateCompatibleDC(ref.get());
    } else {
        dc = ::CreateCompatibleDC(nullptr);
    }
    if (!dc) return nullptr;
    // The stock bitmap that the selection replaces needs no freeing.
    ::SelectObject(dc, bitmap.release());
    return dc;
}

void DeleteSurfaceDC(HDC dc) {
    if (dc) raii::SurfaceDcTraits::Close(dc);
}

BYTE* SurfaceBits(HDC dc, int* width, int* height) {
    HGDIOBJ bitmap = dc ? ::GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    DIBSECTION ds = {};
    // GetObjectW fills a whole DIBSECTION just for a DIB section; a device-dependent bitmap yields
    // the smaller BITMAP size and is refused here. The flush that follows lets batched GDI drawing
    // finish before the caller touches the pixels.
    if (!bitmap || ::GetObjectW(bitmap, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits) return nullptr;
    ::GdiFlush();
    if (width) *width = ds.dsBm.bmWidth;
    if (height) *height = ds.dsBm.bmHeight;
    return static_cast<BYTE*>(ds.dsBm.bmBits);
}

namespace {

struct PremultiplyTable {
    PremultiplyTable() {
        // Adding 127 before the division rounds to nearest: c = 3, a = 128 gives (384 + 127) / 255
        // = 2, where plain division would give 1.
        for (int c = 0; c < 256; ++c)
            for (int a = 0; a < 256; ++a) value[c][a] = static_cast<BYTE>((c * a + 127) / 255);
    }
    BYTE value[256][256];
};

}  // namespace

BYTE Premultiply(BYTE c, BYTE a) {
    static const PremultiplyTable* table = new PremultiplyTable();
    return table->value[c][a];
}
