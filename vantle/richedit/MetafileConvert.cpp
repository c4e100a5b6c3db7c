/*
 * Turns the raw bytes of a 16-bit metafile into enhanced metafile bits through the Windows
 * converter, after working out the size to ask for. Sizes are kept in hundredths of a millimetre,
 * 2540 to the inch. The placeable header, if present, is cut off before the records are read or
 * converted. WindowExtent walks the records only when no usable size is known by then.
 */
#include "MetafileConvert.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Raii.h"

namespace {

constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;       // the metafile's own header: nine 16-bit words
constexpr int kSetWindowExt = 0x020C;    // record function numbers
constexpr int kEndOfFile = 0x0000;

// Signed, because coordinates may be negative; record sizes and function numbers go through UWord.
int Word(const BYTE* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
unsigned UWord(const BYTE* p) { return p[0] | (p[1] << 8); }

// The extent of the first SetWindowExt record (x, y), or false when the records name none.
bool WindowExtent(const BYTE* bits, size_t size, int* x, int* y) {
    size_t at = kHeaderSize;
    while (at + 6 <= size) {
        size_t words = UWord(bits + at) | (static_cast<size_t>(UWord(bits + at + 2)) << 16);
        int function = static_cast<int>(UWord(bits + at + 4));
        // A record has at least 3 words, its size and function. A size of zero would stall the
        // loop, and one larger than the rest would lead past the end.
        if (words < 3 || function == kEndOfFile || words > (size - at) / 2) return false;
        if (function == kSetWindowExt && words >= 5) {
            *y = std::abs(Word(bits + at + 6));  // the parameters are stored last first
            *x = std::abs(Word(bits + at + 8));
            return *x > 0 && *y > 0;
        }
        at += words * 2;
    }
    return false;
}

}  // namespace

std::string WindowsMetafileToEnhanced(const std::string& bytes, int widthMm100, int heightMm100, int dpi, int maxPixels) {
    const BYTE* bits = reinterpret_cast<const BYTE*>(bytes.data());
    size_t size = bytes.size();
    if (dpi <= 0) dpi = 96;
    long long width = widthMm100, height = heightMm100;
    static const BYTE kPlaceableKey[4] = {0xD7, 0xCD, 0xC6, 0x9A};
    if (size > kPlaceableSize && std::equal(kPlaceableKey, kPlaceableKey + 4, bits)) {
        int inch = static_cast<int>(UWord(bits + 14));
        if (inch > 0) {
            // A box 1440 units wide at 1440 units per inch gives 2540.
            width = std::abs(Word(bits + 10) - Word(bits + 6)) * 2540LL / inch;
            height = std::abs(Word(bits + 12) - Word(bits + 8)) * 2540LL / inch;
        }
        bits += kPlaceableSize;
        size -= kPlaceableSize;
    }
    if (size < kHeaderSize || size > 0x7FFFFFFF) return std::string();
    int x = 0, y = 0;
    if ((width <= 0 || height <= 0) && WindowExtent(bits, size, &x, &y)) {
        width = x * 2540LL / dpi;
        height = y * 2540LL / dpi;
    }
    // Without any size the converter would stretch the picture over the whole screen: one inch instead.
    if (width <= 0 || height <= 0) width = height = 2540;
    // Each side is capped on its own, so the proportions may change: 1000 pixels at 96 dpi allow
    // 26458.
    const long long most = static_cast<long long>(maxPixels) * 2540 / dpi;
    METAFILEPICT picture = {MM_ANISOTROPIC, static_cast<LONG>(std::min(width, most)),
                            static_cast<LONG>(std::min(height, most)), nullptr};
    raii::EnhMetafile emf(::SetWinMetaFileBits(static_cast<UINT>(size), bits, nullptr, &picture));
    if (!emf) return std::string();
    // Without a buffer the call only returns the size needed.
    UINT length = ::GetEnhMetaFileBits(emf.get(), 0, nullptr);
    std::string out(length, '\0');
    if (length == 0 || ::GetEnhMetaFileBits(emf.get(), length, reinterpret_cast<BYTE*>(&out[0])) != length)
        return std::string();
    return out;
}
