// Picture glyphs: loading, frame timing, cache entries and picture data for the RTF writer.
#include "GlyphImage.h"

#include <cstdio>

#include "AnimationTimerIds.h"
#include "FileIo.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "VantleApi.h"
#include "View.h"

namespace {
// Null selects the system tick count. The pointer is shared by every picture in the process.
DWORD (*g_clock)() = nullptr;
DWORD Now() { return g_clock ? g_clock() : ::GetTickCount(); }

// Frame delay used when an animated picture carries no delay for a frame.
const UINT kDefaultFrameDelayMs = 100;

// Judges by the extension alone, ignoring case; the file is not opened.
bool IsMetafilePath(const std::wstring& path) {
    size_t dot = path.rfind(L'.');
    return dot != std::wstring::npos && _wcsicmp(path.c_str() + dot, L".emf") == 0;
}
}  // namespace

void TGlyphImage::SetClock(DWORD (*clock)()) { g_clock = clock; }

// Load has to run before TakeCell, because frameCount decides whether the picture uses the
// surface's cache. A file that failed to load keeps frameCount 0 and asks for a cell like a still
// picture.
TGlyphImage::TGlyphImage(const std::wstring& p, TView* view, int w, int h) : TGlyph(view), path(p) {
    width = w;
    height = h;
    timerId = AnimationTimerIds::Take();
    Load();
    if (frameCount <= 1) TakeCell();
}

// Uses the same frameCount test as the constructor, so that a cell is given back exactly when one
// was requested.
TGlyphImage::~TGlyphImage() {
    AnimationTimerIds::Release(timerId);
    if (frameCount <= 1 && surface) surface->ReleaseImageCell(path, width, height);
}

// Still pictures and metafiles get their natural size here; without a surface it stays 0 and the
// cell stays at -1.
void TGlyphImage::TakeCell() {
    if (!surface) return;
    TImageCell cell = surface->GetImageCell(path, width, height);
    naturalWidth = cell.naturalWidth;
    naturalHeight = cell.naturalHeight;
    cellX = cell.cellX;
    cellY = cell.cellY;
    cellPage = cell.page;
}

void TGlyphImage::Load() {
    if (IsMetafilePath(path)) {
        frameCount = 1;
        return;
    }
    // GDI+ must be started before any of its objects is built.
    EnsureGdiplus();
    auto img = std::make_unique<Gdiplus::Image>(path.c_str());
    if (img->GetLastStatus() != Gdiplus::Ok) return;
    UINT dims = img->GetFrameDimensionsCount();
    if (dims == 0) {
        frameCount = 1;
        return;
    }
    std::vector<GUID> ids(dims);
    img->GetFrameDimensionsList(ids.data(), dims);
    frameCount = static_cast<int>(img->GetFrameCount(&ids[0]));
    if (frameCount < 1) frameCount = 1;
    // The local image is destroyed on this return, so the picture's file is not kept locked as it
    // is for an animated one.
    if (frameCount == 1) return;  // still pictures live in the surface's cache

    // Delays are in hundredths of a second, so the default of 100 ms is stored as 10.
    std::vector<UINT> delays(frameCount, kDefaultFrameDelayMs / 10);
    UINT size = img->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size >= sizeof(Gdiplus::PropertyItem)) {
        // GDI+ writes the values into the same buffer behind the item header, hence the byte size
        // it reported and not sizeof.
        std::vector<BYTE> buf(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buf.data());
        if (img->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
            size_t n = item->length / 4;
            const BYTE* v = static_cast<const BYTE*>(item->value);
            // Frames without an entry keep the default, and surplus entries are ignored.
            for (size_t i = 0; i < n && i < delays.size(); ++i) {
                UINT d;
                memcpy(&d, v + i * 4, 4);
                delays[i] = d;
            }
        }
    }
    frameStarts.assign(frameCount, 0);
    // Running sums in milliseconds: delays of 10, 20 and 5 give starts of 0, 100 and 300. The last
    // frame's delay has no place in the table.
    for (int k = 1; k < frameCount; ++k) frameStarts[k] = frameStarts[k - 1] + delays[k - 1] * 10;
    naturalWidth = static_cast<int>(img->GetWidth());
    naturalHeight = static_cast<int>(img->GetHeight());
    image = std::move(img);
}

void TGlyphImage::SetSize(int w, int h) {
    // The cell is identified by path and size, so it must be released before width and height
    // change.
    if (frameCount <= 1 && surface) surface->ReleaseImageCell(path, width, height);
    width = w;
    height = h;
    if (frameCount <= 1) TakeCell();
}

void TGlyphImage::AdvanceFrame(DWORD now) {
    if (frameCount <= 1 || frameStarts.size() <= 1) return;
    // Elapsed time by unsigned difference, so that the tick count's wrap after 49 days does not
    // freeze the animation.
    if (lastChange != 0 && now - lastChange < duration) return;
    lastChange = now;
    int n = static_cast<int>(frameStarts.size());
    if (currentFrame < n - 1) duration = frameStarts[currentFrame + 1] - frameStarts[currentFrame];
    currentFrame = (currentFrame + 1) % n;
}

void TGlyphImage::Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) {
    if (!surface) return;
    RECT r = {x + dx, y + dy, x + dx + width, y + dy + height};
    RECT hit;
    if (!::IntersectRect(&hit, &r, &clip)) return;
    if (frameCount > 1 && image) {
        // Time is checked only when the picture meets the clip, so one scrolled out of view stays
        // on its frame.
        AdvanceFrame(Now());
        if (image->GetLastStatus() == Gdiplus::Ok) image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, currentFrame);
        surface->DrawImage(image.get(), r, clip, destX, destY, target, duration, timerId);
        return;
    }
    surface->DrawImageCell(path, r, clip, destX, destY, target, cellX, cellY, cellPage);
}

void TGlyphImage::GetPictureData(std::string& hex, std::wstring& ext, SIZE& natural, SIZE& display,
                                 int& frames) const {
    // Everything except hex is filled before the file is read; an unreadable file therefore yields
    // an empty hex beside valid sizes. A path without a dot is returned whole as ext.
    frames = frameCount;
    size_t dot = path.rfind(L'.');
    ext = dot == std::wstring::npos ? path : path.substr(dot + 1);
    natural = SIZE{naturalWidth, naturalHeight};
    display = SIZE{width, height};
    hex.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return;
    static const char digits[] = "0123456789abcdef";
    hex.resize(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // High half first: byte 0x4F becomes "4f".
        hex[2 * i] = digits[b >> 4];
        hex[2 * i + 1] = digits[b & 15];
    }
}
