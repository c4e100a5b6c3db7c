// Reading pixels of 32-bit surfaces in tests: 0xAARRGGBB of a top-down (x, y).
#pragma once
#include <windows.h>

#include <cstdint>

#include "Surface.h"

inline uint32_t PixelAt(HDC dc, int x, int y) {
    int w = 0, h = 0;
    const BYTE* bits = SurfaceBits(dc, &w, &h);
    if (!bits || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    const BYTE* p = bits + (static_cast<size_t>(h - 1 - y) * w + x) * 4;  // bottom-up rows
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[1]) << 8 | p[0];
}

inline uint32_t Alpha(uint32_t argb) { return argb >> 24; }
inline uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
inline uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t argb) { return argb & 0xFF; }
