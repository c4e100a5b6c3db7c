// The drawn frames of the page curl: next page beneath, fold shade, the fading current page, the
// flap's drop shadow and the back of the leaf, all on one transparent surface of the overlay.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GdiplusUtils.h"
#include "PageTurn.h"
#include "ShadowImage.h"
#include "Surface.h"
#include "VantleApi.h"

namespace {

using Gdiplus::Graphics;
using Gdiplus::REAL;

constexpr int kMaxStripHeight = 1500;  // pictures of the flat part and of the back are at most this high
constexpr int kShadowRadius = 64;

// Integer bounds covering a path (world coordinates); empty for an empty or failed path.
RECT PathBounds(const Gdiplus::GraphicsPath& path) {
    Gdiplus::RectF b;
    if (path.GetPointCount() < 3 || path.GetBounds(&b) != Gdiplus::Ok || !(b.Width > 0) || !(b.Height > 0))
        return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(std::floor(b.X)), static_cast<LONG>(std::floor(b.Y)),
                static_cast<LONG>(std::ceil(b.X + b.Width)), static_cast<LONG>(std::ceil(b.Y + b.Height))};
}

bool HasFigure(const Gdiplus::GraphicsPath& path) { return path.GetPointCount() >= 3; }

// Pixel-exact drawing: nearest-neighbour sampling on pixel centres, so that unscaled pictures and
// colour matrices give exact colours.
void ExactSampling(Graphics& graphics) {
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

// Fills the path with the picture as a texture whose top-left corner lies at `anchor`, untiled:
// outside the picture nothing is painted.
void FillWithPicture(Graphics& graphics, const Gdiplus::GraphicsPath& path, Gdiplus::Image* picture, POINT anchor) {
    if (!picture || !HasFigure(path)) return;
    Gdiplus::TextureBrush brush(picture, Gdiplus::WrapModeClamp);
    if (brush.GetLastStatus() != Gdiplus::Ok) return;
    brush.TranslateTransform(static_cast<REAL>(anchor.x), static_cast<REAL>(anchor.y));
    graphics.FillPath(&brush, &path);
}

// A new transparent bitmap of `size` holding, inside a transparent border, the picture's part from
// (x, y) on, its alpha multiplied by opacity / 255. What lies outside the picture stays transparent.
std::unique_ptr<Gdiplus::Bitmap> FadedCopy(Gdiplus::Image* source, int x, int y, SIZE size, int border, BYTE opacity) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(size.cx, size.cy, PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    const int width = std::min<int>(size.cx - 2 * border, static_cast<int>(source->GetWidth()) - x);
    const int height = std::min<int>(size.cy - 2 * border, static_cast<int>(source->GetHeight()) - y);
    if (width < 1 || height < 1) return bitmap;
    Graphics graphics(bitmap.get());
    ExactSampling(graphics);
    Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                    {0, 1, 0, 0, 0},
                                    {0, 0, 1, 0, 0},
                                    {0, 0, 0, opacity / 255.0f, 0},
                                    {0, 0, 0, 0, 1}}};
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    graphics.DrawImage(source, Gdiplus::Rect(border, border, width, height), x, y, width, height, Gdiplus::UnitPixel,
                       &attributes);
    return bitmap;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

bool CPageTurn::FreshSurface() {
    if (overlaySize_.cx < 1 || overlaySize_.cy < 1) return false;
    int w = 0, h = 0;
    if (surface_) {
        // Clearing the surface of the last frame costs far less than making a new one.
        BYTE* bits = SurfaceBits(surface_.get(), &w, &h);
        if (bits && w == overlaySize_.cx && h == overlaySize_.cy) {
            ::GdiFlush();
            std::memset(bits, 0, static_cast<size_t>(w) * h * 4);
            return true;
        }
    }
    surface_.reset(TCreateColorHDC(nullptr, overlaySize_.cx, overlaySize_.cy, 0));
    return static_cast<bool>(surface_);
}

void CPageTurn::DrawBase() {
    if (!next_ || !EnsureGdiplus() || !FreshSurface()) return;
    if (!current_) return;
    Graphics graphics(surface_.get());
    ExactSampling(graphics);
    const SIZE page = PageSize();
    graphics.DrawImage(current_.get(), Gdiplus::Rect(pageLeft_, pageTop_, page.cx, page.cy), 0, 0,
                       static_cast<INT>(current_->GetWidth()), static_cast<INT>(current_->GetHeight()),
                       Gdiplus::UnitPixel);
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
    if (!next_ || !current_ || !FreshSurface()) return false;
    const SIZE page = PageSize();
    {
        Graphics graphics(surface_.get());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        ExactSampling(graphics);
        graphics.TranslateTransform(static_cast<REAL>(pageLeft_), static_cast<REAL>(pageTop_));

        // The next page beneath, unscaled. It also fills the revealed area, which lies inside the
        // page and so is covered by this already.
        graphics.DrawImage(next_.get(), Gdiplus::Rect(0, 0, page.cx, page.cy), 0, 0, page.cx, page.cy,
                           Gdiplus::UnitPixel);

        // The fold's shade: transparent at M, darkest at O, mirrored beyond both.
        if (shade_ > 0 && HasFigure(*fold.strip) && (fold.m.x != fold.o.x || fold.m.y != fold.o.y)) {
            Gdiplus::LinearGradientBrush brush(
                Gdiplus::PointF(static_cast<REAL>(fold.m.x), static_cast<REAL>(fold.m.y)),
                Gdiplus::PointF(static_cast<REAL>(fold.o.x), static_cast<REAL>(fold.o.y)), Gdiplus::Color(0, 0, 0, 0),
                Gdiplus::Color(std::min<BYTE>(shade_, 88), 0, 0, 0));
            if (brush.GetLastStatus() == Gdiplus::Ok) {
                brush.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
                graphics.FillPath(&brush, fold.strip.get());
            }
        }

        // The current page: flat part and flap, fading with the flap's opacity.
        if (fold.horizontal) {
            FillWithPicture(graphics, *fold.flat, current_.get(), POINT{0, 0});
        } else {
            const RECT flat = PathBounds(*fold.flat);
            const int w = Width(flat), h = std::min(Height(flat), kMaxStripHeight);
            if (w > 1 && h > 0) {
                const auto faded = FadedCopy(current_.get(), 0, 0, SIZE{w, h}, 0, opacity_);
                if (faded) {
                    FillWithPicture(graphics, *fold.flat, faded.get(), POINT{0, 0});
                    FillWithPicture(graphics, *fold.curl, faded.get(), POINT{0, 0});
                }
            }
        }
    }
    if (opacity_ > 0) DrawShadow(fold);
    {
        Graphics graphics(surface_.get());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        ExactSampling(graphics);
        graphics.TranslateTransform(static_cast<REAL>(pageLeft_), static_cast<REAL>(pageTop_));
        DrawBack(graphics, fold, corner);
    }
    return true;
}

void CPageTurn::DrawShadow(const PageFold& fold) {
    if (!fold.shadow) return;
    Gdiplus::RectF b;
    {
        Graphics measure(surface_.get());
        if (fold.shadow->GetBounds(&b, &measure) != Gdiplus::Ok) return;
    }
    const RECT bounds{static_cast<LONG>(std::floor(b.X)), static_cast<LONG>(std::floor(b.Y)),
                      static_cast<LONG>(std::ceil(b.X + b.Width)), static_cast<LONG>(std::ceil(b.Y + b.Height))};
    if (Width(bounds) <= 1 || Height(bounds) < 1) return;
    VantleDc shape(TCreateColorHDC(nullptr, Width(bounds), Height(bounds), 0));
    if (!shape) return;
    {
        Graphics graphics(shape.get());
        graphics.TranslateTransform(static_cast<REAL>(-bounds.left), static_cast<REAL>(-bounds.top));
        Gdiplus::SolidBrush black(Gdiplus::Color(opacity_, 0, 0, 0));
        graphics.FillRegion(&black, fold.shadow.get());
    }
    HDC blurred = nullptr;
    RECT place{};
    if (!MakeShadowImage(Width(bounds), Height(bounds), nullptr, shape.get(), 0, 0, kShadowRadius, &blurred, &place,
                         0xFF000000))
        return;
    raii::SurfaceDc shadow(blurred);
    TAlphaBlend2(surface_.get(), pageLeft_ + bounds.left + place.left, pageTop_ + bounds.top + place.top, Width(place),
                 Height(place), shadow.get(), 0, 0, static_cast<BYTE>(opacity_ / 2));
}

void CPageTurn::DrawBack(Graphics& graphics, const PageFold& fold, POINT corner) {
    // A corner of the mirrored page gets no back.
    if (!back_ || corner.x < 0 || !HasFigure(*fold.curl)) return;
    const RECT curl = PathBounds(*fold.curl);
    const int cw = Width(curl), ch = Height(curl), h = std::min(ch, kMaxStripHeight);
    const bool top = corner.y == 0;
    const int bw = static_cast<int>(back_->GetWidth()), bh = static_cast<int>(back_->GetHeight());
    const int s = fold.horizontal ? cw : cw / 2;
    if (s <= 1 || cw <= 1 || h < 1 || bw < 1 || bh < 1) return;

    // The part of the back that shows: the right-hand strip of the template, as wide as the flap.
    const int sx = std::max(0, bw - s), sy = top ? 0 : std::max(0, bh - h);
    const int border = fold.leavesBottom ? 1 : 0;
    const auto strip =
        FadedCopy(back_.get(), sx, sy, SIZE{s + 2 * border, std::min(bh, ch) + 2 * border}, border, opacity_);
    if (!strip) return;

    // Upper-left, upper-right and lower-left corners of that strip on the flap's parallelogram.
    const POINT p4{fold.z.x + fold.t.x - fold.o.x, fold.z.y + fold.t.y - fold.o.y};
    const POINT corners[3] = {top ? fold.z : p4, top ? fold.o : fold.t, top ? p4 : fold.z};
    const LONG cut = top ? 0 : std::max(0, ch - kMaxStripHeight);
    static const POINT kWiden[3] = {{-2, -1}, {2, -1}, {-2, 1}};
    Gdiplus::PointF target[3];
    for (int i = 0; i < 3; ++i) {
        target[i].X = static_cast<REAL>(corners[i].x - curl.left + (border ? kWiden[i].x : 0));
        target[i].Y = static_cast<REAL>(corners[i].y - curl.top - cut + (border ? kWiden[i].y : 0));
    }
    Gdiplus::Bitmap leaf(cw, h, PixelFormat32bppARGB);
    if (leaf.GetLastStatus() != Gdiplus::Ok) return;
    {
        Graphics onLeaf(&leaf);
        onLeaf.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        ExactSampling(onLeaf);
        onLeaf.DrawImage(strip.get(), target, 3);
    }
    FillWithPicture(graphics, *fold.curl, &leaf, POINT{curl.left, curl.top + cut});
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
    const double fraction = duration > 0 ? std::min(1.0, std::max(0.0, static_cast<double>(elapsed) / duration)) : 1.0;
    const POINT point{o.x + static_cast<LONG>(fraction * (end.x - o.x)), o.y + static_cast<LONG>(fraction * (end.y - o.y))};
    if (!DrawFrame(corner, point)) DrawBase();
}

POINT CPageTurn::FollowFrame(int elapsed, int duration, const std::optional<POINT>& origin, POINT target) {
    const POINT to = ToOverlay(target);
    POINT snapped{}, corner{};
    if (!SnapToEdge(to, &snapped) || !ChooseCorner(snapped, to, &corner)) {
        DrawBase();
        return target;
    }
    const POINT from = origin ? ToOverlay(*origin) : corner;
    const double fraction = duration > 0 ? std::min(1.0, std::max(0.0, static_cast<double>(elapsed) / duration)) : 1.0;
    const POINT point{from.x + static_cast<LONG>(fraction * (to.x - from.x)),
                      from.y + static_cast<LONG>(fraction * (to.y - from.y))};
    if (!DrawFrame(corner, point)) DrawBase();
    return ToPage(point);
}
