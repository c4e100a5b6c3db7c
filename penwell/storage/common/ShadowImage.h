// Soft shadows of the opaque parts of a surface: Gaussian blur of an alpha plane, and rounded-rectangle paths.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <vector>

// Makes a surface of the area (x, y, width, height) of `source` grown by `radius` on every
// side, whose alpha is the area's alpha capped at the colour's alpha and blurred, in the
// colour premultiplied by that alpha. *shadowDc receives the new memory device context
// (it owns its surface; free it with DeleteSurfaceDC), *shadowRect its place in the
// source's coordinates. False when the sizes are below 1 or a surface cannot be made.
bool MakeShadowImage(int width, int height, HWND wnd, HDC source, int x, int y, int radius, HDC* shadowDc,
                     RECT* shadowRect, DWORD argb);

// Separable Gaussian blur in place of a plane of height x width bytes, row by row.
void BlurAlphaPlane(BYTE* plane, int radiusX, int radiusY, int height, int width);

// Adds the outline of a rounded rectangle a x b at (0, 0) with corner boxes 2c x 2d.
void AddRoundRectPath(Gdiplus::GraphicsPath* path, int a, int b, int c, int d);

namespace blur_detail {

// The integer Gaussian kernel of a radius: weights w(0) ... w(half) and their divisor.
struct Kernel {
    int half = 0;
    std::vector<int> weights;  // w(0), w(1), ... w(half)
    int divisor = 1;
};
Kernel MakeKernel(int radius);

// Every mode gives the same values; Mixed takes, output by output, whichever of the others is cheaper
// there (a window of one run is its value), and is what Automatic does.
enum class LineMode { Automatic, TapByTap, RunByRun, Mixed };
// Blurs `count` values lying `stride` bytes apart.
void BlurLine(BYTE* first, int count, std::ptrdiff_t stride, const Kernel& kernel, LineMode mode);

}  // namespace blur_detail
