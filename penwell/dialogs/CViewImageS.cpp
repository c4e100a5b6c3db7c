// The image grid: probing and adding pictures, the flow layout and the drawing of one tile.
#include "CViewImageS.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <memory>

#include "GdiplusUtils.h"
#include "ShadowImage.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

// Surfaces above this many pixels are not made: a tile whose picture or whole surface would be larger
// is shown without it.
constexpr long long kMaxSurfacePixels = 16ll * 1024 * 1024;

// The product is taken in 64 bits because two large int sides could overflow. 4096 x 4096 is
// exactly the limit and passes, 4097 x 4096 does not, and zero or negative sides are refused.
bool SurfaceFits(int w, int h) {
    return w > 0 && h > 0 && static_cast<long long>(w) * h <= kMaxSurfacePixels;
}

// The picture file loaded with GDI+, or null when it is missing or no readable picture. The file stays
// open only while the image lives.
std::unique_ptr<Gdiplus::Image> LoadPicture(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    if (!EnsureGdiplus()) return nullptr;
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(path.c_str()));
    // FromFile hands back an object even for a file it cannot decode, so the status decides. A
    // picture without width or height is refused here too.
    if (!image || image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0)
        return nullptr;
    return image;
}

}  // namespace

CViewImageS::CViewImageS() : resources_(::GetModuleHandleW(nullptr)) {}

// The window goes while tiles_ and this class's overrides still exist; in the base destructor,
// virtual calls would no longer reach them.
CViewImageS::~CViewImageS() { DestroyView(); }

// Only probes and measures the file; the pixels are loaded again by MakeCachedPicture at the first
// drawing, so the file must stay in place until then. The new tile has no position before the next
// LayoutItems.
int CViewImageS::AddImageEx(const std::wstring& path, const std::wstring& name, const std::wstring& caption,
                            DWORD normal, DWORD hover, DWORD selected, UINT icon, const std::wstring& extra,
                            bool shadow, int width, int height) {
    ViewImageItem tile;
    {
        std::unique_ptr<Gdiplus::Image> image = LoadPicture(path);
        if (!image) return 0;
        // A given size counts only when both sides are positive; otherwise the picture's own pixel
        // size is taken, capped to what an int32_t holds.
        if (width > 0 && height > 0) {
            tile.contentWidth = width;
            tile.contentHeight = height;
        } else {
            tile.contentWidth = static_cast<int32_t>(std::min<UINT>(image->GetWidth(), 0x7FFFFFFF));
            tile.contentHeight = static_cast<int32_t>(std::min<UINT>(image->GetHeight(), 0x7FFFFFFF));
        }
    }
    // Only the content is scaled, the margins are not: a 164 x 164 picture at 0.5 gives 82 + 7 + 7
    // = 96 wide and 82 + 14 + 7 = 103 high.
    tile.cx = static_cast<int32_t>(tile.contentWidth * scale_) + kMarginLeft + kMarginRight;
    tile.cy = static_cast<int32_t>(tile.contentHeight * scale_) + kMarginTop + kMarginBottom;
    if (!caption.empty()) {
        SIZE size = {};
        TGetTextSizeDefault(&size, Handle(), caption.c_str());
        tile.captionWidth = size.cx;
        tile.captionHeight = size.cy;
        // The caption adds its height below the picture but does not widen the tile.
        tile.cy += size.cy;
        tile.caption = caption;
    }
    tile.normalColor = normal;
    tile.hoverColor = hover;
    tile.selectedColor = selected;
    tile.icon = icon;
    tile.extra = extra;
    tile.shadow = shadow;
    tile.name = name;
    tile.path = path;
    // A key is used up only once the picture has proved readable. Counting starts at 1, which
    // keeps 0 free as the failure result.
    tile.key = nextKey_++;
    tiles_.push_back(std::move(tile));
    return tiles_.back().key;
}

int CViewImageS::AddImage(const std::wstring& path, const std::wstring& name, const std::wstring& caption, bool shadow,
                          int width, int height) {
    return AddImageEx(path, name, caption, 0x58000000, ScaleAlpha(g_AppColor, 0.32), g_AppColor, 0, L"", shadow, width,
                      height);
}

// An unknown key changes nothing. The remaining tiles keep their old places until LayoutItems runs
// again.
void CViewImageS::RemoveImage(int key) {
    tiles_.erase(std::remove_if(tiles_.begin(), tiles_.end(), [key](const ViewImageItem& t) { return t.key == key; }),
                 tiles_.end());
}

// Appends to out without emptying it first. The copies carry no picture surface, as CachedPicture
// does not copy it.
void CViewImageS::CollectSelected(std::vector<ViewImageItem>& out) const {
    for (const ViewImageItem& t : tiles_)
        if (t.selected) out.push_back(t);
}

int CViewImageS::GetSelectedImageKey() const {
    for (const ViewImageItem& t : tiles_)
        if (t.selected) return t.key;
    return 0;
}

bool CViewImageS::GetImageByKey(int key, ViewImageItem& out) const {
    return CopyItemByKey(tiles_, key, out);
}

// Walks the list backwards, so the newest tile comes first. A tile's x is fixed at once, but its y
// has to wait until the row's height is known in endRow.
void CViewImageS::LayoutItems() {
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    std::vector<ViewImageItem*> row;
    int x = kGap, rowTop = kGap, rowHeight = 0, right = 0;
    auto endRow = [&] {
        // Aligns the bottoms within a row: in a row of height 120 starting at 11, a tile 103 high
        // gets y = 11 + 120 - 103 = 28.
        for (ViewImageItem* t : row) t->y = rowTop + rowHeight - t->cy;
        rowTop += rowHeight + kGap;
        rowHeight = 0;
        x = kGap;
        row.clear();
    };
    for (auto t = tiles_.rbegin(); t != tiles_.rend(); ++t) {
        // With 96 wide tiles the first spans 11 to 107 and the second would end at 107 + 11 + 96 =
        // 214, so a width of 214 holds both and 213 wraps. A tile wider than the view still gets a
        // row of its own, because an empty row is never ended.
        if (!row.empty() && x + t->cx + kGap > width) endRow();
        t->x = row.empty() ? x : x + kGap;
        x = t->x + t->cx;
        right = std::max(right, x);
        rowHeight = std::max<int>(rowHeight, t->cy);
        row.push_back(&*t);
    }
    if (!row.empty()) endRow();
    // rowTop is now the last row's bottom plus the gap.
    const int contentHeight = tiles_.empty() ? 0 : rowTop;
    SetScrollRange(SB_VERT, contentHeight, client.bottom - client.top);
    // The client area is read again because setting the vertical range may have changed its width.
    SetScrollRange(SB_HORZ, right, ClientRect().right);
}

// Makes the surface once, at content size; DrawItem scales it down when blending. After a failure
// the tile stays without a picture and the next drawing tries again.
void CViewImageS::MakeCachedPicture(ViewImageItem& tile) {
    if (tile.picture.dc || !SurfaceFits(tile.contentWidth, tile.contentHeight)) return;
    std::unique_ptr<Gdiplus::Image> image = LoadPicture(tile.path);
    if (!image) return;
    VantleDc dc(TCreateColorHDC(Handle(), tile.contentWidth, tile.contentHeight, 0));
    if (!dc) return;
    TGdiPlusDrawImage(dc.get(), image.get(), 0, 0, tile.contentWidth, tile.contentHeight, FALSE, FALSE);
    tile.picture.dc = std::move(dc);
}

void CViewImageS::DrawPng(HDC dc, UINT id, RECT box, DWORD argb) {
    // The reference points into the map, so a decoded picture is kept for later calls, while a
    // failed load leaves a null entry that is tried again.
    std::shared_ptr<Gdiplus::Image>& image = pngs_[id];
    if (!image) image.reset(TLoadImageFromResouce(id, resources_, L"PNG"));
    if (!image) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w <= 0 || h <= 0) return;
    TGdiPlusDrawImage(dc, image.get(), box.left, box.top, w, h, FALSE, FALSE);
    TColorMemHDC(Handle(), dc, box.left, box.top, w, h, argb);
}

HDC CViewImageS::DrawItem(int index) {
    ViewImageItem* tile = static_cast<ViewImageItem*>(GetItem(index));
    // Checks the whole tile, margins and caption included; the content size has its own check in
    // MakeCachedPicture.
    if (!tile || !SurfaceFits(tile->cx, tile->cy)) return nullptr;
    const int w = tile->cx, h = tile->cy;
    VantleDc dc(TCreateColorHDC(Handle(), w, h, 0));
    if (!dc) return nullptr;
    MakeCachedPicture(*tile);
    // The icon's box runs from (8, 1) to (20, 13), 12 x 12 pixels inside the 14 pixel top margin.
    if (tile->icon) DrawPng(dc.get(), tile->icon, RECT{kMarginLeft + 1, 1, kMarginLeft + 13, kMarginTop - 1}, tile->normalColor);
    if (tile->selected) DrawPng(dc.get(), kCheckMarkPng, RECT{w - 12, 2, w - 2, 12}, tile->selectedColor);
    // Selection wins over hover, and hover over the normal colour.
    const DWORD frame = tile->selected ? tile->selectedColor : tile->hover ? tile->hoverColor : tile->normalColor;
    TGdiPlusDrawRectange(dc.get(), frame, tile->wideBorder ? 3 : 1, 0, 0, w, h, RECT{});

    // Works back from the tile size to the scaled picture area, for example 96 - 14 = 82 wide and
    // 103 - 21 = 82 high without a caption.
    const int pw = w - kMarginLeft - kMarginRight, ph = h - tile->captionHeight - kMarginTop - kMarginBottom;
    if (tile->picture.dc && pw > 0 && ph > 0)
        TAlphaBlend(dc.get(), kMarginLeft, kMarginTop, pw, ph, tile->picture.dc.get(), 0, 0, tile->contentWidth,
                    tile->contentHeight, 255);
    if (tile->shadow && pw > 0 && ph > 0) {
        const int radius = std::min({kMarginLeft, kMarginTop, kMarginRight, kMarginBottom});
        HDC made = nullptr;
        RECT place = {};
        if (MakeShadowImage(pw, ph, Handle(), dc.get(), kMarginLeft, kMarginTop, radius, &made, &place, 0xFF000000)) {
            // Takes over the made surface so that it is freed at the end of the block. The picture
            // area is copied into it first, shifted by place's origin, so that blending the shadow
            // back over the tile keeps the picture in view.
            raii::SurfaceDc shadow(made);
            ::BitBlt(shadow.get(), kMarginLeft - place.left, kMarginTop - place.top, pw, ph, dc.get(), kMarginLeft,
                     kMarginTop, SRCCOPY);
            TAlphaBlend2(dc.get(), place.left, place.top, place.right - place.left, place.bottom - place.top,
                         shadow.get(), 0, 0, 255);
        }
    }
    if (!tile->caption.empty())
        TGdiPlusDrawText(Handle(), dc.get(), tile->caption.c_str(), 0, h - tile->captionHeight, w, tile->captionHeight,
                         g_AppColorText, 1.0, 1, 1);
    return dc.release();
}

// The pointer leads into the vector and is valid only until a tile is added or removed or the list
// is cleared.
ViewItem* CViewImageS::GetItem(int index) {
    return ItemAt(tiles_, index);
}

// The key counter runs on, so a key from before the clearing does not come to mean a new tile.
void CViewImageS::ClearItems() {
    tiles_.clear();
    ResetScroll();
    DeleteMemDC();
}

int CViewImageS::GetItemCount() { return static_cast<int>(tiles_.size()); }
