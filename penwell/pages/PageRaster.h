// Pixel work of the page curl on premultiplied 32-bit pixels: polygon spans, pictures as pixels, blending.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "PageOutline.h"

// The pixels of one row from left up to right (exclusive).
struct PixelSpan {
    LONG y, left, right;
};

// The pixels whose centres lie inside the polygon (even-odd rule), cut to the rectangle; row by row
// from the top, left to right.
std::vector<PixelSpan> PolygonSpans(const std::vector<PointD>& polygon, const RECT& clip);

// Smallest rectangle holding every span; empty for none.
RECT SpansBounds(const std::vector<PixelSpan>& spans);

// A picture as premultiplied 0xAARRGGBB pixels, top row first.
class PicturePixels {
public:
    PicturePixels() = default;
    explicit PicturePixels(Gdiplus::Bitmap* picture);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// x * y / 255, rounded.
inline uint32_t MulDiv255(uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel of a premultiplied pixel times a / 255, rounded as MulDiv255: two channels at a
// time, 16 bits each (a product and its rounding stay below 65536).
inline uint32_t ScalePixel(uint32_t p, uint32_t a) {
    if (a >= 255) return p;
    uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return ag | rb;
}

// Premultiplied source over destination.
inline uint32_t Over(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    return src + ScalePixel(dst, 255 - a);
}
