#include "ShadowImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// (sum + D / 2) / D limited to 255, by a multiplication: for every n below 2^32, n / D equals
// n m / 2^(32 + l) with l = ceil(log2 D) and m = 2^(32 + l) / D + 1.
class Rounder {
public:
    explicit Rounder(int divisor) : half_(static_cast<uint32_t>(divisor / 2)) {
        while ((1ull << bits_) < static_cast<unsigned long long>(divisor)) ++bits_;
        multiplier_ = (1ull << (32 + bits_)) / static_cast<unsigned long long>(divisor) + 1;
    }
    BYTE operator()(uint32_t sum) const {
        const unsigned long long q = (static_cast<unsigned long long>(sum + half_) * multiplier_) >> (32 + bits_);
        return static_cast<BYTE>(q > 255 ? 255 : q);
    }

private:
    uint32_t half_;
    int bits_ = 0;
    unsigned long long multiplier_ = 0;
};

// The weights' running sums: prefix[j] = sum of the weights of the offsets -h ... -h + j - 1.
std::vector<long long> WeightPrefix(const Kernel& k) {
    const int taps = 2 * k.half + 1;
    std::vector<long long> prefix(taps + 1, 0);
    for (int j = 0; j < taps; ++j) prefix[j + 1] = prefix[j] + k.weights[std::abs(j - k.half)];
    return prefix;
}

struct Run {
    int start, end, value;
};

std::vector<Run> RunsOf(const std::vector<int>& ext) {
    std::vector<Run> runs;
    const int n = static_cast<int>(ext.size());
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && ext[j] == ext[i]) ++j;
        runs.push_back({i, j, ext[i]});
        i = j;
    }
    return runs;
}

// The weighted sum of the window [lo, lo + taps) of the extended line, run by run from `first`.
long long RunsSum(const std::vector<Run>& runs, size_t first, int lo, int taps, const std::vector<long long>& prefix) {
    const int hi = lo + taps;
    long long sum = 0;
    for (size_t r = first; r < runs.size() && runs[r].start < hi; ++r) {
        if (runs[r].value == 0) continue;
        const int a = std::max(runs[r].start, lo) - lo, b = std::min(runs[r].end, hi) - lo;
        sum += runs[r].value * (prefix[b] - prefix[a]);
    }
    return sum;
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
    const int taps = 2 * k.half + 1;
    const std::vector<long long> prefix = WeightPrefix(k);
    const std::vector<Run> runs = RunsOf(ext);
    size_t first = 0;
    for (int x = 0; x < count; ++x) {
        while (runs[first].end <= x) ++first;
        out[x * stride] = Limit(RunsSum(runs, first, x, taps, prefix), k.divisor);
    }
}

// The tap sums of the outputs [x, b) one at a time: the outputs the vector loops below leave.
template <class Value>
void TapSumsOneByOne(const Value* ext, int x, int b, int h, const int* w, int* sums) {
    for (; x < b; ++x) {
        const Value* c = ext + x + h;
        int sum = w[0] * c[0];
        for (int i = 1; i <= h; ++i) sum += w[i] * (c[-i] + c[i]);
        sums[x] = sum;
    }
}

#if !defined(__SSE2__)
// Four sums at once: GCC's vector extension, lowered to plain code where the target has no vectors.
typedef int Int4 __attribute__((vector_size(16)));
inline Int4 Load4(const int* p) {
    Int4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The tap sums of the outputs [a, b), eight at a time. The sums fit an int: at most 255 times the divisor.
void TapSums(const int* ext, int a, int b, const Kernel& k, int* sums) {
    const int h = k.half;
    const int* w = k.weights.data();
    int x = a;
    for (; x + 8 <= b; x += 8) {
        const int* c = ext + x + h;
        Int4 s0 = Load4(c) * w[0], s1 = Load4(c + 4) * w[0];
        for (int i = 1; i <= h; ++i) {
            s0 += (Load4(c - i) + Load4(c + i)) * w[i];
            s1 += (Load4(c - i + 4) + Load4(c + i + 4)) * w[i];
        }
        std::memcpy(sums + x, &s0, sizeof(s0));
        std::memcpy(sums + x + 4, &s1, sizeof(s1));
    }
    TapSumsOneByOne(ext, x, b, h, w, sums);
}
#endif

#if defined(__SSE2__)
// The tap sums of the outputs [a, b) from 16-bit values, eight outputs and two taps at a time: a pair
// of taps is one multiply-add of 16-bit values (at most 510) by 16-bit weights (at most 255).
void TapSums16(const int16_t* ext, int a, int b, const Kernel& k, int* sums) {
    const int h = k.half;
    const int* w = k.weights.data();
    auto load = [](const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i zero = _mm_setzero_si128();
    std::vector<int> pairs;  // w(i) and w(i + 1) side by side, for i = 1, 3, 5 ...
    for (int i = 1; i <= h; i += 2) pairs.push_back((w[i] & 0xFFFF) | (i + 1 <= h ? w[i + 1] << 16 : 0));
    int x = a;
    for (; x + 8 <= b; x += 8) {
        const int16_t* c = ext + x + h;
        const __m128i centre = load(c), w0 = _mm_set1_epi32(w[0]);
        __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(centre, zero), w0);
        __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(centre, zero), w0);
        for (int i = 1, j = 0; i <= h; i += 2, ++j) {
            const __m128i inner = _mm_add_epi16(load(c - i), load(c + i));
            const __m128i outer = i + 1 <= h ? _mm_add_epi16(load(c - i - 1), load(c + i + 1)) : zero;
            const __m128i ww = _mm_set1_epi32(pairs[j]);
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(inner, outer), ww));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(inner, outer), ww));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x + 4), hi);
    }
    TapSumsOneByOne(ext, x, b, h, w, sums);
}
#endif

// The same sums again, each output the cheapest way: a window of one run is its value, a window of
// few runs is summed run by run, any other by its taps.
void BlurMixed(const std::vector<int>& ext, int count, const Kernel& k, BYTE* out, std::ptrdiff_t stride) {
    constexpr int kFewRuns = 12;
    // Sums up to 255 D must fit an int (and the rounding's 32 bits); beyond, taps in 64 bits.
    if (static_cast<long long>(k.divisor) * 256 > INT_MAX) return BlurTaps(ext, count, k, out, stride);
    const int taps = 2 * k.half + 1;
    const Rounder round(k.divisor);
    // Buffers kept from line to line: a plane's lines all have one of two lengths.
    thread_local std::vector<long long> prefix;
    thread_local std::vector<Run> runs;
    thread_local std::vector<int> runOf, sums;
    thread_local std::vector<int16_t> ext16;
    prefix.assign(static_cast<size_t>(taps) + 1, 0);
    for (int j = 0; j < taps; ++j) prefix[j + 1] = prefix[j] + k.weights[std::abs(j - k.half)];
    runs.clear();
    runOf.resize(ext.size());
    const int n = static_cast<int>(ext.size());
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && ext[j] == ext[i]) ++j;
        const int r = static_cast<int>(runs.size());
        runs.push_back({i, j, ext[i]});
        std::fill(runOf.begin() + i, runOf.begin() + j, r);
        i = j;
    }
    sums.resize(static_cast<size_t>(count));
    bool narrow = false;  // the 16-bit copy of the line, made for the first busy stretch
    int x = 0;
    while (x < count) {
        const int first = runOf[x], last = runOf[x + taps - 1];
        if (first == last) {
            out[x * stride] = static_cast<BYTE>(runs[first].value);  // (v D + D / 2) / D = v
            ++x;
        } else if (last - first < kFewRuns) {
            out[x * stride] = round(static_cast<uint32_t>(RunsSum(runs, static_cast<size_t>(first), x, taps, prefix)));
            ++x;
        } else {
            // A stretch of busy windows goes through the taps in one piece.
            int end = x + 1;
            while (end < count && runOf[end + taps - 1] - runOf[end] >= kFewRuns) ++end;
#if defined(__SSE2__)
            if (!narrow) ext16.assign(ext.begin(), ext.end()), narrow = true;
            TapSums16(ext16.data(), x, end, k, sums.data());
#else
            TapSums(ext.data(), x, end, k, sums.data());
#endif
            for (; x < end; ++x) out[x * stride] = round(static_cast<uint32_t>(sums[x]));
        }
    }
}

}  // namespace

void BlurLine(BYTE* first, int count, std::ptrdiff_t stride, const Kernel& k, LineMode mode) {
    if (count < 1 || k.half == 0) return;
    const int h = k.half;
    thread_local std::vector<int> ext;
    ext.resize(static_cast<size_t>(count) + 2 * h);
    for (int x = 0; x < count; ++x) ext[h + x] = first[x * stride];
    for (int i = 0; i < h; ++i) {
        ext[i] = ext[h];
        ext[h + count + i] = ext[h + count - 1];
    }
    switch (mode) {
        case LineMode::TapByTap: BlurTaps(ext, count, k, first, stride); break;
        case LineMode::RunByRun: BlurRuns(ext, count, k, first, stride); break;
        default: BlurMixed(ext, count, k, first, stride); break;
    }
}

}  // namespace blur_detail

namespace {

// out (width rows of height values) := in (height rows of width values) turned over its diagonal, in
// tiles that stay in the cache.
void Transpose(const BYTE* in, int height, int width, BYTE* out) {
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < height; y0 += kTile)
        for (int x0 = 0; x0 < width; x0 += kTile) {
            const int y1 = std::min(height, y0 + kTile), x1 = std::min(width, x0 + kTile);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    out[static_cast<size_t>(x) * height + y] = in[static_cast<size_t>(y) * width + x];
        }
}

}  // namespace

void BlurAlphaPlane(BYTE* plane, int radiusX, int radiusY, int height, int width) {
    using namespace blur_detail;
    if (!plane || width < 1 || height < 1) return;
    Kernel vertical, horizontal;
    if (radiusY > 0) {
        // The columns are blurred as the rows of the turned plane: one after the other in memory.
        vertical = MakeKernel(radiusY);
        std::unique_ptr<BYTE[]> columns(new BYTE[static_cast<size_t>(width) * height]);
        Transpose(plane, height, width, columns.get());
        for (int x = 0; x < width; ++x)
            BlurLine(columns.get() + static_cast<std::ptrdiff_t>(x) * height, height, 1, vertical, LineMode::Automatic);
        Transpose(columns.get(), width, height, plane);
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
