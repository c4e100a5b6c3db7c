// CPageTurn: the page curl: its frame and fold geometry, its overlay window "PageWnd", pictures and drawn frames.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <optional>
#include <vector>

#include "FoldGeometry.h"
#include "PageRaster.h"
#include "Raii.h"
#include "VantleDc.h"

// The fold of one frame, ready to fill. Paths and region lie inside the overlay (in page
// coordinates); an empty path has no figure.
struct PageFold {
    std::unique_ptr<Gdiplus::GraphicsPath> revealed;  // filled with the next page
    std::unique_ptr<Gdiplus::GraphicsPath> flat;      // filled with the current page
    std::unique_ptr<Gdiplus::GraphicsPath> curl;      // the current page, then the back of the leaf
    std::unique_ptr<Gdiplus::GraphicsPath> strip;     // the fold's shade
    std::unique_ptr<Gdiplus::Region> shadow;          // where the flap's drop shadow falls
    POINT o{}, m{}, z{}, t{};                         // landing corner, midpoint, flap tips
    bool horizontal = false;
    bool leavesBottom = false;
    int foldWidth = 0;

    // The same areas as polygons (page coordinates, cut to the overlay), for drawing.
    struct Areas {
        std::vector<PointD> revealed, flat, curl, strip, lifted, tip;
        std::vector<std::vector<PointD>> shadowCuts;  // taken out of tip, lifted and curl's overlap
        RECT shadowLimit{};                           // and the shadow kept inside this
    } areas;
};

class CPageTurn {
public:
    CPageTurn() = default;
    virtual ~CPageTurn() = default;
    CPageTurn(const CPageTurn&) = delete;
    CPageTurn& operator=(const CPageTurn&) = delete;

    // Sets the frame for a page of width x height: the overlay is 2 width x (height + 2 margin),
    // the margin being the page's diagonal minus its height, plus 1. False, frame unchanged,
    // for a size below 1 or above 16384.
    bool SetFrame(int width, int height);

    int PageLeft() const { return pageLeft_; }
    int PageTop() const { return pageTop_; }
    int PageRight() const { return pageRight_; }
    int PageBottom() const { return pageBottom_; }
    SIZE PageSize() const { return SIZE{pageRight_ - pageLeft_, pageBottom_ - pageTop_}; }
    SIZE OverlaySize() const { return overlaySize_; }
    // The overlay's rectangle in page coordinates.
    RECT OverlayInPage() const;
    POINT ToPage(POINT overlay) const { return POINT{overlay.x - pageLeft_, overlay.y - pageTop_}; }
    POINT ToOverlay(POINT page) const { return POINT{page.x + pageLeft_, page.y + pageTop_}; }

    // Overlay coordinates: moves a pressed point onto the nearest edge of the page (or of the
    // mirrored page left of it); false for a point too far outside them.
    bool SnapToEdge(POINT point, POINT* snapped) const;
    // Overlay coordinates: the corner turned for a snapped start and the pointer; false
    // without a start or when the pointer is still at it.
    bool ChooseCorner(const std::optional<POINT>& start, POINT current, POINT* corner) const;

    // Page coordinates, corner from ChooseCorner: where the corner lands, the fold lying at most
    // the page width minus foldMargin from it. False when nothing can be drawn.
    bool FoldPoint(POINT corner, POINT start, POINT current, POINT* o, int foldMargin = 0) const;
    // Page coordinates: the fold of one frame. False when nothing can be drawn.
    bool ComputeFold(POINT corner, POINT start, POINT current, PageFold* fold, int foldMargin = 0) const;

    // The flap's opacity, 0 to 255, for a landing point: 255 up to a horizontal travel of 1.2
    // fold widths, falling to 0 at 1.6. Kept, with the fold's shade, for the frame.
    BYTE FlapOpacity(POINT o, POINT corner, int foldWidth);
    BYTE Opacity() const { return opacity_; }
    // The alpha of the fold's shade: 88 at full opacity, opacity / 6 while it falls, 0 beyond.
    BYTE FoldShade() const { return shade_; }

    // --- Overlay and frames. The page window's client coordinates are the page's coordinates. ---

    // Sets the frame from the page window's size and creates the overlay "PageWnd" (a layered,
    // click-through pop-up owned by the page window) when it does not exist yet. False when the
    // window has no usable size or the overlay cannot be made.
    bool Init(HWND pageWnd);
    HWND PageWindow() const { return pageWnd_; }
    HWND Overlay() const { return overlay_.get(); }
    bool OverlayShown() const;
    // The frame drawn last, a premultiplied 32-bit surface of the overlay's size; null before the first.
    HDC Surface() const { return surface_.get(); }

    // Pictures: straight-alpha 32-bit bitmaps of the page's size; the back picture is the
    // template's copy, of its own size. Any may be null.
    void SetCurrentPicture(std::unique_ptr<Gdiplus::Bitmap> picture);
    void SetNextPicture(std::unique_ptr<Gdiplus::Bitmap> picture);
    void SetBackPicture(std::unique_ptr<Gdiplus::Bitmap> picture);
    Gdiplus::Bitmap* CurrentPicture() const { return current_.get(); }
    Gdiplus::Bitmap* NextPicture() const { return next_.get(); }
    Gdiplus::Bitmap* BackPicture() const { return back_.get(); }

    // The page without a curl: the current picture at the page's place on a transparent surface.
    // Only when a next picture exists.
    void DrawBase();
    // Overlay coordinates: draws the curl for a start and a pointer as the surface's new frame.
    // False, surface unchanged, when nothing can be drawn.
    bool DrawFrame(POINT start, POINT current);
    // Page coordinates: draws the frame (or keeps the surface when nothing can be drawn) and presents it.
    void DrawDragFrame(POINT start, POINT current);
    // Page coordinates: a frame of the turn animation, the corner travelling from where the drag
    // left it back to itself (opacity above 234) or over to the mirrored page. The base frame
    // when nothing can be drawn.
    void AnimateFrame(int elapsed, int duration, POINT start, POINT current);
    // Page coordinates: a frame of the hovered corner lifting towards the pointer from `origin`
    // (from the corner when unset). Returns the point the corner was drawn at.
    POINT FollowFrame(int elapsed, int duration, const std::optional<POINT>& origin, POINT target);
    // Puts the surface on the screen over the page window and shows the overlay without activating it.
    void Present();
    void HideOverlay();

private:
    class Pixels;
    // Draws the fold of the frame into a fresh surface; false when a picture or surface is missing.
    bool RenderFold(const PageFold& fold, POINT corner);
    // A transparent surface of the overlay's size, reused from frame to frame: only what the last
    // frame drew is cleared, except the overlay area `covered` that the caller overwrites whole.
    bool FreshSurface(const RECT& covered);
    void DrawShadow(Pixels& target, const PageFold& fold);
    void DrawBack(Pixels& target, const PageFold& fold, POINT corner);

    int pageLeft_ = 0, pageTop_ = 0, pageRight_ = 0, pageBottom_ = 0;
    SIZE overlaySize_{0, 0};
    BYTE opacity_ = 255;
    BYTE shade_ = 88;

    HWND pageWnd_ = nullptr;
    raii::Window overlay_;
    VantleDc surface_;
    std::unique_ptr<Gdiplus::Bitmap> current_, next_, back_;
    PicturePixels currentPixels_, nextPixels_, backPixels_;  // the same, premultiplied, for drawing
    RECT drawn_{};      // overlay area the surface's frame drew into
    RECT presented_{};  // overlay area that the overlay shows drawn
};
