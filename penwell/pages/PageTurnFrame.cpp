// The drawn frames of the page curl: next page beneath, fold shade, the fading current page, the
// flap's drop shadow and the back of the leaf, all on one transparent surface of the overlay. The
// pixels are worked directly (pictures are kept premultiplied): a frame of a page-sized curl has to
// be drawn well within the animation's 62 ms.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "PageTurn.h"
#include "ShadowImage.h"
#include "Surface.h"
#include "VantleApi.h"

namespace {

constexpr int kMaxStripHeight = 1500;  // pictures of the flat part and of the back are at most this high
constexpr int kShadowRadius = 64;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Integer bounds covering a polygon; empty for none.
RECT PolygonBounds(const std::vector<PointD>& polygon) {
    if (polygon.size() < 3) return RECT{0, 0, 0, 0};
    double l = polygon[0].x, t = polygon[0].y, r = l, b = t;
    for (const PointD& p : polygon) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    return RECT{static_cast<LONG>(std::floor(l)), static_cast<LONG>(std::floor(t)), static_cast<LONG>(std::ceil(r)),
                static_cast<LONG>(std::ceil(b))};
}

// The point elapsed / duration (at most 1) of the way from `from` to `to`, each coordinate truncated.
POINT PointBetween(POINT from, POINT to, int elapsed, int duration) {
    const double fraction = duration > 0 ? std::min(1.0, std::max(0.0, static_cast<double>(elapsed) / duration)) : 1.0;
    return POINT{from.x + static_cast<LONG>(fraction * (to.x - from.x)),
                 from.y + static_cast<LONG>(fraction * (to.y - from.y))};
}

void Include(RECT* into, const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (into->left >= into->right || into->top >= into->bottom) *into = r;
    else ::UnionRect(into, into, &r);
}

}  // namespace

// The surface's pixels in page coordinates, with the overlay area drawn into.
class CPageTurn::Pixels {
public:
    Pixels(CPageTurn& turn, uint32_t* bits) : turn_(turn), bits_(bits), clip_(turn.OverlayInPage()) {}

    const RECT& Clip() const { return clip_; }
    // Row y of the page (bottom-up surface), at the page's left edge.
    uint32_t* Row(LONG y) {
        const LONG row = y + turn_.pageTop_;
        return bits_ + static_cast<size_t>(turn_.overlaySize_.cy - 1 - row) * turn_.overlaySize_.cx + turn_.pageLeft_;
    }
    void Drew(const RECT& page) {
        RECT r = page, overlay{};
        ::OffsetRect(&r, turn_.pageLeft_, turn_.pageTop_);
        const RECT all{0, 0, turn_.overlaySize_.cx, turn_.overlaySize_.cy};
        if (::IntersectRect(&overlay, &r, &all)) Include(&turn_.drawn_, overlay);
    }
    std::vector<PixelSpan> Spans(const std::vector<PointD>& polygon) { return PolygonSpans(polygon, clip_); }

    // The picture, unscaled at the page's top-left corner and untiled, over the spans, its pixels
    // times alpha / 255, inside the first `width` x `height` pixels of it.
    void FillWithPicture(const std::vector<PixelSpan>& spans, const PicturePixels& picture, uint32_t alpha,
                         LONG width, LONG height) {
        width = std::min<LONG>(width, picture.Width());
        height = std::min<LONG>(height, picture.Height());
        for (const PixelSpan& s : spans) {
            if (s.y < 0 || s.y >= height) continue;
            const LONG from = std::max<LONG>(s.left, 0), to = std::min<LONG>(s.right, width);
            if (from >= to) continue;
            uint32_t* row = Row(s.y);
            const uint32_t* source = picture.Row(s.y);
            for (LONG x = from; x < to; ++x) row[x] = Over(ScalePixel(source[x], alpha), row[x]);
        }
        Drew(SpansBounds(spans));
    }

private:
    CPageTurn& turn_;
    uint32_t* bits_;
    RECT clip_;
};

void CPageTurn::SetCurrentPicture(std::unique_ptr<Gdiplus::Bitmap> picture) {
    current_ = std::move(picture);
    currentPixels_ = PicturePixels(current_.get());
}

void CPageTurn::SetNextPicture(std::unique_ptr<Gdiplus::Bitmap> picture) {
    next_ = std::move(picture);
    nextPixels_ = PicturePixels(next_.get());
}

void CPageTurn::SetBackPicture(std::unique_ptr<Gdiplus::Bitmap> picture) {
    back_ = std::move(picture);
    backPixels_ = PicturePixels(back_.get());
}

bool CPageTurn::FreshSurface(const RECT& covered) {
    if (overlaySize_.cx < 1 || overlaySize_.cy < 1) return false;
    int w = 0, h = 0;
    BYTE* bits = surface_ ? SurfaceBits(surface_.get(), &w, &h) : nullptr;
    if (bits && w == overlaySize_.cx && h == overlaySize_.cy) {
        ::GdiFlush();
        auto clear = [&](LONG y, LONG left, LONG right) {
            if (left < right) std::memset(bits + (static_cast<size_t>(h - 1 - y) * w + left) * 4, 0, (right - left) * 4u);
        };
        for (LONG y = drawn_.top; y < drawn_.bottom; ++y) {
            if (y >= covered.top && y < covered.bottom) {
                clear(y, drawn_.left, std::min(drawn_.right, covered.left));
                clear(y, std::max(drawn_.left, covered.right), drawn_.right);
            } else {
                clear(y, drawn_.left, drawn_.right);
            }
        }
    } else {
        surface_.reset(TCreateColorHDC(nullptr, overlaySize_.cx, overlaySize_.cy, 0));
        if (!surface_) return false;
    }
    drawn_ = RECT{0, 0, 0, 0};
    return true;
}

void CPageTurn::DrawBase() {
    if (!next_ || !FreshSurface(RECT{0, 0, 0, 0}) || currentPixels_.Empty()) return;
    Pixels target(*this, reinterpret_cast<uint32_t*>(SurfaceBits(surface_.get())));
    // The current picture stretched into the page's place (nearest pixel; it is of the page's size).
    const SIZE page = PageSize();
    const int pw = currentPixels_.Width(), ph = currentPixels_.Height();
    for (LONG y = 0; y < page.cy; ++y) {
        uint32_t* row = target.Row(y);
        const uint32_t* source = currentPixels_.Row(static_cast<int>(static_cast<long long>(y) * ph / page.cy));
        if (pw == page.cx) std::memcpy(row, source, static_cast<size_t>(pw) * 4);
        else
            for (LONG x = 0; x < page.cx; ++x) row[x] = source[static_cast<long long>(x) * pw / page.cx];
    }
    target.Drew(RECT{0, 0, page.cx, page.cy});
}

bool CPageTurn::DrawFrame(POINT start, POINT current) {
    POINT snapped{}, corner{};
    if (!SnapToEdge(start, &snapped) || !ChooseCorner(snapped, current, &corner)) return false;
    if (corner.x == snapped.x && snapped.x == current.x) return false;
    const POINT pageCorner = ToPage(corner);
    PageFold fold;
    if (!ComputeFold(pageCorner, ToPage(snapped), ToPage(current), &fold)) return false;
    FlapOpacity(fold.o, pageCorner, fold.foldWidth);
    return RenderFold(fold, pageCorner);
}

bool CPageTurn::RenderFold(const PageFold& fold, POINT corner) {
    if (nextPixels_.Empty() || currentPixels_.Empty()) return false;
    const SIZE page = PageSize();
    const int nw = std::min<int>(page.cx, nextPixels_.Width()), nh = std::min<int>(page.cy, nextPixels_.Height());
    // What the next page is copied over needs no clearing.
    if (!FreshSurface(RECT{pageLeft_, pageTop_, pageLeft_ + nw, pageTop_ + nh})) return false;
    Pixels target(*this, reinterpret_cast<uint32_t*>(SurfaceBits(surface_.get())));

    // The next page beneath, unscaled. It also fills the revealed area, which lies inside the page
    // and so is covered by this already.
    for (LONG y = 0; y < nh; ++y) std::memcpy(target.Row(y), nextPixels_.Row(y), static_cast<size_t>(nw) * 4);
    target.Drew(RECT{0, 0, nw, nh});

    // The fold's shade: a gradient from transparent at M to black of the shade at O, mirrored
    // beyond both ends.
    const double gx = fold.o.x - fold.m.x, gy = fold.o.y - fold.m.y, length2 = gx * gx + gy * gy;
    if (shade_ > 0 && length2 > 0) {
        const auto strip = target.Spans(fold.areas.strip);
        const double shade = std::min<BYTE>(shade_, 88);
        for (const PixelSpan& s : strip) {
            uint32_t* row = target.Row(s.y);
            const double dy = (s.y + 0.5 - fold.m.y) * gy;
            const double step = gx / length2;
            double along = ((s.left + 0.5 - fold.m.x) * gx + dy) / length2;
            for (LONG x = s.left; x < s.right; ++x, along += step) {
                double t = std::fabs(along);
                t -= 2 * std::floor(t / 2);
                if (t > 1) t = 2 - t;
                row[x] = Over(static_cast<uint32_t>(shade * t + 0.5) << 24, row[x]);
            }
        }
        target.Drew(SpansBounds(strip));
    }

    // The current page, flat part and flap, fading with the flap's opacity (not for a straight pull).
    if (fold.horizontal) {
        target.FillWithPicture(target.Spans(fold.areas.flat), currentPixels_, 255, page.cx, page.cy);
    } else {
        // Its top-left part, as large as the flat area's bounds (at most 1500 high).
        const RECT flat = PolygonBounds(fold.areas.flat);
        const LONG w = Width(flat), h = std::min(Height(flat), kMaxStripHeight);
        if (w > 1 && h > 0) {
            target.FillWithPicture(target.Spans(fold.areas.flat), currentPixels_, opacity_, w, h);
            target.FillWithPicture(target.Spans(fold.areas.curl), currentPixels_, opacity_, w, h);
        }
    }
    if (opacity_ > 0) DrawShadow(target, fold);
    DrawBack(target, fold, corner);
    return true;
}

// The flap's drop shadow: its region in black of the opacity, blurred by 64 pixels, laid over the
// frame at half the opacity.
void CPageTurn::DrawShadow(Pixels& target, const PageFold& fold) {
    const auto& areas = fold.areas;
    RECT limit{};
    if (!::IntersectRect(&limit, &areas.shadowLimit, &target.Clip())) return;
    const auto tip = PolygonSpans(areas.tip, limit);
    const RECT box = SpansBounds(tip);
    if (Width(box) < 1 || Height(box) < 1) return;
    // Bits of the box: 1 tip, 2 lifted, 4 curl, 8 cut away.
    const int bw = Width(box), bh = Height(box);
    std::vector<BYTE> mask(static_cast<size_t>(bw) * bh, 0);
    auto mark = [&](const std::vector<PointD>& polygon, BYTE bit) {
        for (const PixelSpan& s : PolygonSpans(polygon, box))
            for (LONG x = s.left; x < s.right; ++x) mask[static_cast<size_t>(s.y - box.top) * bw + (x - box.left)] |= bit;
    };
    mark(areas.tip, 1);
    mark(areas.lifted, 2);
    mark(areas.curl, 4);
    for (const auto& cut : areas.shadowCuts) mark(cut, 8);
    RECT region{box.right, box.bottom, box.left, box.top};
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if (mask[static_cast<size_t>(y) * bw + x] == 7) {
                region.left = std::min<LONG>(region.left, box.left + x);
                region.right = std::max<LONG>(region.right, box.left + x + 1);
                region.top = std::min<LONG>(region.top, box.top + y);
                region.bottom = std::max<LONG>(region.bottom, box.top + y + 1);
            }
    if (Width(region) <= 1 || Height(region) < 1) return;

    // The shadow image: the region's bounds grown by the blur radius on every side.
    const int pw = Width(region) + 2 * kShadowRadius, ph = Height(region) + 2 * kShadowRadius;
    std::vector<BYTE> plane(static_cast<size_t>(pw) * ph, 0);
    for (LONG y = region.top; y < region.bottom; ++y)
        for (LONG x = region.left; x < region.right; ++x)
            if (mask[static_cast<size_t>(y - box.top) * bw + (x - box.left)] == 7)
                plane[static_cast<size_t>(y - region.top + kShadowRadius) * pw + (x - region.left + kShadowRadius)] =
                    opacity_;
    BlurAlphaPlane(plane.data(), kShadowRadius, kShadowRadius, ph, pw);

    const uint32_t strength = opacity_ / 2;
    RECT place{region.left - kShadowRadius, region.top - kShadowRadius, region.right + kShadowRadius,
               region.bottom + kShadowRadius};
    RECT visible{};
    if (!::IntersectRect(&visible, &place, &target.Clip())) return;
    for (LONG y = visible.top; y < visible.bottom; ++y) {
        uint32_t* row = target.Row(y);
        const BYTE* shadow = plane.data() + static_cast<size_t>(y - place.top) * pw - place.left;
        for (LONG x = visible.left; x < visible.right; ++x)
            if (shadow[x]) row[x] = Over(MulDiv255(shadow[x], strength) << 24, row[x]);
    }
    target.Drew(visible);
}

// The back of the leaf: the template's right-hand strip, as wide as the flap, mirrored onto the
// flap's parallelogram (corners Z, O and Z + T - O) and faded with it.
void CPageTurn::DrawBack(Pixels& target, const PageFold& fold, POINT corner) {
    // A corner of the mirrored page gets no back.
    if (backPixels_.Empty() || corner.x < 0) return;
    const RECT curl = PolygonBounds(fold.areas.curl);
    const int cw = Width(curl), ch = Height(curl), h = std::min(ch, kMaxStripHeight);
    const bool top = corner.y == 0;
    const int bw = backPixels_.Width(), bh = backPixels_.Height();
    const int s = fold.horizontal ? cw : cw / 2;
    if (s <= 1 || cw <= 1 || h < 1) return;

    // The strip of the back: s x min(bh, ch) pixels from (sx, sy), inside a border of `border`.
    const int sx = std::max(0, bw - s), sy = top ? 0 : std::max(0, bh - h);
    const int border = fold.leavesBottom ? 1 : 0;
    const int stripW = s + 2 * border, stripH = std::min(bh, ch) + 2 * border;
    const int copyW = std::min(s, bw - sx), copyH = std::min(std::min(bh, ch), bh - sy);

    // Where the strip's upper-left, upper-right and lower-left corners go, in the flap's picture.
    const POINT p4{fold.z.x + fold.t.x - fold.o.x, fold.z.y + fold.t.y - fold.o.y};
    const POINT corners[3] = {top ? fold.z : p4, top ? fold.o : fold.t, top ? p4 : fold.z};
    const LONG cut = top ? 0 : std::max(0, ch - kMaxStripHeight);
    static const POINT kWiden[3] = {{-2, -1}, {2, -1}, {-2, 1}};
    double px[3], py[3];
    for (int i = 0; i < 3; ++i) {
        px[i] = corners[i].x - curl.left + (border ? kWiden[i].x : 0);
        py[i] = corners[i].y - curl.top - cut + (border ? kWiden[i].y : 0);
    }
    // Flap picture point = P0 + u e1 + v e2 for strip point (u, v); inverted per pixel.
    const double e1x = (px[1] - px[0]) / stripW, e1y = (py[1] - py[0]) / stripW;
    const double e2x = (px[2] - px[0]) / stripH, e2y = (py[2] - py[0]) / stripH;
    const double det = e1x * e2y - e1y * e2x;
    if (!(std::fabs(det) > 1e-9)) return;

    const LONG anchorX = curl.left, anchorY = curl.top + cut;  // the flap picture's place on the page
    // (u, v) of a pixel centre, and their steps along a row.
    const double ux = e2y / det, uy = -e2x / det, vx = -e1y / det, vy = e1x / det;
    const auto spans = target.Spans(fold.areas.curl);
    for (const PixelSpan& span : spans) {
        const LONG qy = span.y - anchorY;
        if (qy < 0 || qy >= h) continue;
        uint32_t* row = target.Row(span.y);
        const LONG from = std::max<LONG>(span.left, anchorX), to = std::min<LONG>(span.right, anchorX + cw);
        const double dy = qy + 0.5 - py[0], dx = from - anchorX + 0.5 - px[0];
        double u = dx * ux + dy * uy, v = dx * vx + dy * vy;
        for (LONG x = from; x < to; ++x, u += ux, v += vx) {
            // Outside the strip (with a margin for rounding) nothing is drawn.
            if (!(u > -1 && v > -1 && u < stripW + 1 && v < stripH + 1)) continue;
            const int iu = static_cast<int>(u + 1) - 1 - border, iv = static_cast<int>(v + 1) - 1 - border;
            if (iu < 0 || iv < 0 || iu >= copyW || iv >= copyH) continue;
            row[x] = Over(ScalePixel(backPixels_.At(sx + iu, sy + iv), opacity_), row[x]);
        }
    }
    target.Drew(SpansBounds(spans));
}

void CPageTurn::DrawDragFrame(POINT start, POINT current) {
    DrawFrame(ToOverlay(start), ToOverlay(current));
    Present();
}

void CPageTurn::AnimateFrame(int elapsed, int duration, POINT start, POINT current) {
    const POINT from = ToOverlay(start), to = ToOverlay(current);
    POINT snapped{}, corner{}, o{};
    if (!SnapToEdge(from, &snapped) || !ChooseCorner(snapped, to, &corner) ||
        !FoldPoint(ToPage(corner), ToPage(snapped), ToPage(to), &o)) {
        DrawBase();
        return;
    }
    o = ToOverlay(o);
    // The leaf falls back onto its corner while it is still opaque, else it turns over.
    const POINT end{opacity_ > 234 ? corner.x : 2 * pageLeft_ - corner.x, corner.y};
    const POINT point = PointBetween(o, end, elapsed, duration);
    if (!DrawFrame(corner, point)) DrawBase();
}

POINT CPageTurn::FollowFrame(int elapsed, int duration, const std::optional<POINT>& origin, POINT target) {
    const POINT to = ToOverlay(target);
    POINT snapped{}, corner{};
    if (!SnapToEdge(to, &snapped) || !ChooseCorner(snapped, to, &corner)) {
        DrawBase();
        return target;
    }
    const POINT point = PointBetween(origin ? ToOverlay(*origin) : corner, to, elapsed, duration);
    if (!DrawFrame(corner, point)) DrawBase();
    return ToPage(point);
}
