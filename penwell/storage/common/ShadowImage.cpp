#include "ShadowImage.h"

#include <algorithm>
#include <cmath>

#include "Raii.h"
#include "Surface.h"

namespace blur_detail {

Kernel MakeKernel(int radius) {
    Kernel k;
    if (radius <= 0) {
        k.weights = {255};
        k.divisor = 255;
        return k;
    }
    const double ln255 = std::log(255.0);
    const double sigma2 = (radius + 1.0) * (radius + 1.0) / (2.0 * ln255);
    // A tiny allowance keeps rounding noise from adding a tap of weight 0.
    k.half = static_cast<int>(std::ceil(std::sqrt(2.0 * sigma2 * ln255) - 1e-9));
    k.weights.resize(k.half + 1);
    k.weights[0] = 255;
    k.divisor = 255;
    for (int i = 1; i <= k.half; ++i) {
        k.weights[i] = static_cast<int>(255.0 * std::exp(-(double)i * i / (2.0 * sigma2)));
        k.divisor += 2 * k.weights[i];
    }
    return k;
}

namespace {

BYTE Limit(long long sum, int divisor) {
    long long v = (sum + divisor / 2) / divisor;
    return static_cast<BYTE>(v > 255 ? 255 : v);
}

// Every output is the weighted sum of its 2h + 1 taps over the line extended at both ends.
void BlurTaps(const std::vector<int>& ext, int count, const Kernel& k, BYTE* out, std::ptrdiff_t stride) {
    const int h = k.half;
    for (int x = 0; x < count; ++x) {
        const int c = x + h;
        long long sum = static_cast<long long>(k.weights[0]) * ext[c];
        for (int i = 1; i <= h; ++i) sum += static_cast<long long>(k.weights[i]) * (ext[c - i] + ext[c + i]);
        out[x * stride] = Limit(sum, k.divisor);
    }
}

// The same sums taken run by run: each run of equal values inside the window adds its
// value times the weights it covers, read from running sums of the weights.
void BlurRuns(const std::vector<int>& ext, int count, const Kernel& k, BYTE* out, std::ptrdiff_t stride) {
    const int h = k.half;
    const int taps = 2 * h + 1;
    // prefix[j] = sum of the weights of the offsets -h ... -h + j - 1.
    std::vector<long long> prefix(taps + 1, 0);
    for (int j = 0; j < taps; ++j) prefix[j + 1] = prefix[j] + k.weights[std::abs(j - h)];
    struct Run { int start, end, value; };
    std::vector<Run> runs;
    const int n = static_cast<int>(ext.size());
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && ext[j] == ext[i]) ++j;
        runs.push_back({i, j, ext[i]});
        i = j;
    }
    size_t first = 0;
    for (int x = 0; x < count; ++x) {
        const int lo = x, hi = x + taps;  // window [lo, hi) of the extended line
        while (runs[first].end <= lo) ++first;
        long long sum = 0;
        for (size_t r = first; r < runs.size() && runs[r].start < hi; ++r) {
            if (runs[r].value == 0) continue;
            int a = std::max(runs[r].start, lo) - lo, b = std::min(runs[r].end, hi) - lo;
            sum += runs[r].value * (prefix[b] - prefix[a]);
        }
        out[x * stride] = Limit(sum, k.divisor);
    }
}

}  // namespace

void BlurLine(BYTE* first, int count, std::ptrdiff_t stride, const Kernel& k, LineMode mode) {
    if (count < 1 || k.half == 0) return;
    const int h = k.half;
    std::vector<int> ext(count + 2 * h);
    int equal = 0;
    for (int x = 0; x < count; ++x) {
        ext[h + x] = first[x * stride];
        if (x > 0 && ext[h + x] == ext[h + x - 1]) ++equal;
    }
    for (int i = 0; i < h; ++i) {
        ext[i] = ext[h];
        ext[h + count + i] = ext[h + count - 1];
    }
    if (mode == LineMode::Automatic) mode = equal * 4 > count * 3 ? LineMode::RunByRun : LineMode::TapByTap;
    if (mode == LineMode::RunByRun)
        BlurRuns(ext, count, k, first, stride);
    else
        BlurTaps(ext, count, k, first, stride);
}

}  // namespace blur_detail

void BlurAlphaPlane(BYTE* plane, int radiusX, int radiusY, int height, int width) {
    using namespace blur_detail;
    if (!plane || width < 1 || height < 1) return;
    Kernel vertical, horizontal;
    if (radiusY > 0) {
        vertical = MakeKernel(radiusY);
        for (int x = 0; x < width; ++x) BlurLine(plane + x, height, width, vertical, LineMode::Automatic);
    }
    if (radiusX > 0) {
        horizontal = radiusX == radiusY ? vertical : MakeKernel(radiusX);
        for (int y = 0; y < height; ++y)
            BlurLine(plane + static_cast<std::ptrdiff_t>(y) * width, width, 1, horizontal, LineMode::Automatic);
    }
}

bool MakeShadowImage(int width, int height, HWND wnd, HDC source, int x, int y, int radius, HDC* shadowDc,
                     RECT* shadowRect, DWORD argb) {
    if (shadowDc) *shadowDc = nullptr;
    if (width < 1 || height < 1 || !shadowDc) return false;
    if (radius < 0) radius = 0;
    const RECT rect = {x - radius, y - radius, x + width + radius, y + height + radius};
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    void* bits = nullptr;
    raii::SurfaceDc dc(CreateSurfaceDC(wnd, W, H, &bits));
    if (!dc) return false;
    ::BitBlt(dc.get(), radius, radius, width, height, source, x, y, SRCCOPY);
    ::GdiFlush();
    BYTE* pixels = static_cast<BYTE*>(bits);
    const size_t count = static_cast<size_t>(W) * H;
    const BYTE cap = static_cast<BYTE>(argb >> 24);
    std::vector<BYTE> plane(count, 0);
    bool any = false;
    // Surface rows are bottom-up; the plane is kept in the same row order.
    for (size_t i = 0; i < count; ++i) {
        BYTE t = pixels[i * 4 + 3];
        if (t) {
            plane[i] = std::min(t, cap);
            any = true;
        }
    }
    if (any) {
        BlurAlphaPlane(plane.data(), radius, radius, H, W);
        const BYTE r = static_cast<BYTE>(argb >> 16), g = static_cast<BYTE>(argb >> 8), b = static_cast<BYTE>(argb);
        for (size_t i = 0; i < count; ++i) {
            BYTE a = plane[i];
            pixels[i * 4 + 0] = Premultiply(b, a);
            pixels[i * 4 + 1] = Premultiply(g, a);
            pixels[i * 4 + 2] = Premultiply(r, a);
            pixels[i * 4 + 3] = a;
        }
    }
    *shadowDc = dc.release();
    if (shadowRect) *shadowRect = rect;
    return true;
}

void AddRoundRectPath(Gdiplus::GraphicsPath* path, int a, int b, int c, int d) {
    if (!path) return;
    path->AddArc(0, 0, 2 * c, 2 * d, 180.0f, 90.0f);
    path->AddLine(c, 0, a - c, 0);
    path->AddArc(a - 2 * c, 0, 2 * c, 2 * d, 270.0f, 90.0f);
    path->AddLine(a, d, a, b - d);
    path->AddArc(a - 2 * c, b - 2 * d, 2 * c, 2 * d, 0.0f, 90.0f);
    path->AddLine(a - c, b, c, b);
    path->AddArc(0, b - 2 * d, 2 * c, 2 * d, 90.0f, 90.0f);
    path->AddLine(0, b - d, 0, d);
}
