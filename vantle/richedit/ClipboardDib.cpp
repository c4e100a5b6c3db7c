// Checks a clipboard bitmap against its block and saves it as a BMP file through GDI and GDI+.
#include "ClipboardDib.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <vector>

#include "GdiplusUtils.h"
#include "Raii.h"

namespace {
constexpr DWORD kAlphaBitfields = 6;  // BI_ALPHABITFIELDS
// With both sides at most 32768, a row of 32-bit pixels takes at most 131,072 bytes and a picture
// 4 GB, so the 64-bit sums below cannot overflow and w * 4 fits an int.
constexpr long long kMaxSide = 32768;
}  // namespace

// `layout` is written only on success; after false it still holds what the caller put there.
bool CheckDib(const BYTE* data, size_t size, DibLayout* layout) {
    if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    // Copied out because nothing guarantees that the block is aligned for the structure.
    memcpy(&h, data, sizeof(h));
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size) return false;
    // Widened before the sign is turned: negating the smallest 32-bit height would overflow a
    // LONG.
    const long long width = h.biWidth, height = h.biHeight;
    const long long rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > kMaxSide || rows > kMaxSide) return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    size_t table = 0;
    if (h.biCompression == BI_RGB) {
        // Up to 8 bits a count of 0 means the full table, so 8 bits give 256 entries or 1024
        // bytes. Deeper bitmaps need no table, and 0 means none there.
        const unsigned long long entries = bits <= 8 ? (h.biClrUsed ? h.biClrUsed : 1ull << bits) : h.biClrUsed;
        if (bits <= 8 && entries > (1ull << bits)) return false;
        if (entries > 65536) return false;
        table = static_cast<size_t>(entries) * sizeof(RGBQUAD);
    } else if (h.biCompression == BI_BITFIELDS || h.biCompression == kAlphaBitfields) {
        if (bits != 16 && bits != 32) return false;
        // Masks follow only a 40-byte header; larger headers hold them inside.
        if (h.biSize == sizeof(BITMAPINFOHEADER)) table = h.biCompression == BI_BITFIELDS ? 12 : 16;
    } else {
        return false;  // run-length and embedded formats are not taken from the clipboard
    }
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    const unsigned long long stride = ((static_cast<unsigned long long>(width) * bits + 31) / 32) * 4;
    const unsigned long long pixels = stride * static_cast<unsigned long long>(rows);
    const unsigned long long needed = static_cast<unsigned long long>(h.biSize) + table + pixels;
    // Compared in 64 bits before anything is narrowed; once it holds, the sizes fit size_t even in
    // a 32-bit build.
    if (needed > size) return false;
    layout->headerSize = h.biSize;
    layout->tableSize = table;
    layout->bitsSize = static_cast<size_t>(pixels);
    layout->width = static_cast<int>(width);
    layout->height = static_cast<int>(height);
    return true;
}

// `layout` has to come from CheckDib on this same block, since the offsets are used here without
// another check.
bool SaveDibAsBmp(const BYTE* data, const DibLayout& layout, const std::wstring& path) {
    CLSID bmp;
    if (!EnsureGdiplus() || GetEncoderClsid(L"image/bmp", &bmp) < 0) return false;
    const int w = layout.width, rows = std::abs(layout.height);
    // The header and its table as GDI reads them, copied so that the block is never read past its end.
    std::vector<BYTE> info(data, data + layout.headerSize + layout.tableSize);
    const BYTE* bits = data + layout.headerSize + layout.tableSize;

    BITMAPINFO target = {};
    target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    target.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory, which is what the positive stride given
    // to the GDI+ image expects.
    target.bmiHeader.biHeight = -rows;
    target.bmiHeader.biPlanes = 1;
    target.bmiHeader.biBitCount = 32;
    target.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    raii::Bitmap surface(::CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &pixels, nullptr, 0));
    raii::MemDc dc(::CreateCompatibleDC(nullptr));
    if (!surface || !dc || !pixels) return false;
    {
        raii::Select keep(dc.get(), surface.get());
        // GDI converts every accepted depth to 32 bits and takes the row order from the source
        // header, so bottom-up and top-down pictures both arrive upright.
        const int done = ::SetDIBitsToDevice(dc.get(), 0, 0, w, rows, 0, 0, 0, rows, bits,
                                             reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
        if (done <= 0) return false;
    }
    ::GdiFlush();
    // The image works on the section's memory without a copy, so `surface` must outlive it, and
    // GDI's pending drawing had to be flushed first. The format ignores the fourth byte, so no
    // transparency is saved.
    Gdiplus::Bitmap image(w, rows, w * 4, PixelFormat32bppRGB, static_cast<BYTE*>(pixels));
    if (image.GetLastStatus() != Gdiplus::Ok) return false;
    // A failed save can leave a partial file, so whatever stands at the path is deleted.
    if (image.Save(path.c_str(), &bmp, nullptr) != Gdiplus::Ok) {
        ::DeleteFileW(path.c_str());
        return false;
    }
    return true;
}
