/*
 * Turns polygons into horizontal runs of pixels, and GDI+ bitmaps into plain arrays of
 * premultiplied pixels. A polygon is sampled at pixel centres along each row: its edges give
 * crossings, and sorted pairs of crossings give runs. The bitmap's pixels are copied out, so the
 * array does not depend on the bitmap afterwards.
 */
#include "PageRaster.h"

#include <algorithm>
#include <cmath>

std::vector<PixelSpan> PolygonSpans(const std::vector<PointD>& polygon, const RECT& clip) {
    std::vector<PixelSpan> spans;
    const size_t n = polygon.size();
    if (n < 3 || clip.left >= clip.right || clip.top >= clip.bottom) return spans;
    double top = polygon[0].y, bottom = polygon[0].y;
    for (const PointD& p : polygon) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rows whose centre y + 0.5 lies within the polygon's height.
    const LONG first = std::max<LONG>(clip.top, static_cast<LONG>(std::ceil(top - 0.5)));
    // A polygon from y 2.0 to 5.0 gives rows 2 to 4, with centres 2.5 to 4.5.
    const LONG last = std::min<LONG>(clip.bottom - 1, static_cast<LONG>(std::floor(bottom - 0.5)));
    std::vector<double> crossings;
    for (LONG y = first; y <= last; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const PointD& a = polygon[i];
            const PointD& b = polygon[(i + 1) % n];
            // Each edge counts its upper end but not its lower one, so a corner exactly on the
            // row's centre is not counted twice where the outline passes through it, and the
            // crossings stay even in number. Horizontal edges fail both tests, which keeps the
            // division below from meeting zero.
            if ((a.y <= cy && cy < b.y) || (b.y <= cy && cy < a.y))
                crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [from, to).
            const LONG left = std::max<LONG>(clip.left, static_cast<LONG>(std::ceil(crossings[i] - 0.5)));
            // Rounding up on both sides makes the right end exclusive: crossings at 1.2 and 4.5
            // give pixels 1 to 3, as pixel 4 has its centre on the end.
            const LONG right = std::min<LONG>(clip.right, static_cast<LONG>(std::ceil(crossings[i + 1] - 0.5)));
            if (left < right) spans.push_back(PixelSpan{y, left, right});
        }
    }
    return spans;
}

RECT SpansBounds(const std::vector<PixelSpan>& spans) {
    if (spans.empty()) return RECT{0, 0, 0, 0};
    // Relies on the spans being sorted by row: first and last give the height, and only the sides
    // need a search.
    RECT r{spans.front().left, spans.front().y, spans.front().right, spans.back().y + 1};
    for (const PixelSpan& s : spans) {
        r.left = std::min(r.left, s.left);
        r.right = std::max(r.right, s.right);
    }
    return r;
}

// The size is set only after the pixels are copied, so a null picture or a failed lock leaves the
// object empty with size 0 x 0.
PicturePixels::PicturePixels(Gdiplus::Bitmap* picture) {
    if (!picture) return;
    const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
    if (w < 1 || h < 1) return;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (picture->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return;
    pixels_.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Stride counts bytes and may be negative for a bottom-up bitmap, hence the byte pointer
        // and the signed offset.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                            static_cast<ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + w, pixels_.begin() + static_cast<ptrdiff_t>(y) * w);
    }
    picture->UnlockBits(&data);
    width_ = w;
    height_ = h;
}
