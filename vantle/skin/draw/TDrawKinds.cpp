// The fifteen kinds of drawing objects: sizes, colours and drawing.
#include <shlwapi.h>

#include <algorithm>

#include "AppTheme.h"
#include "GdiDraw.h"
#include "GdiplusUtils.h"
#include "TDraw.h"
#include "TDrawManager.h"
#include "WindowText.h"

using namespace Gdiplus;

namespace {

// Gives the kinds their sizes and looks. GetSize runs during layout and Draw during painting, both
// working from the owner window as it is at that moment. Some kinds paint in rect-local
// coordinates through DrawScratch; menu backgrounds, lines, text, colour fills and borders go
// straight to the target through helpers that subtract the area's corner. Colours are ARGB, and
// fading one changes only its alpha byte.
DWORD ScaleAlpha(DWORD argb, double factor) {
    const DWORD a = static_cast<DWORD>((argb >> 24) * factor);
    return (std::min<DWORD>(a, 255) << 24) | (argb & 0x00FFFFFF);
}

// Gives null on every failure, which Draw takes as having no picture.
std::unique_ptr<Image> LoadFileImage(const wchar_t* path) {
    if (!path || !*path || !EnsureGdiplus()) return nullptr;
    // Read into memory so that the file stays free for the program.
    raii::File file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    if (!file) return nullptr;
    LARGE_INTEGER size = {};
    // The limit keeps the size within the 32-bit counts used below; an empty file has nothing to
    // decode.
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > 256 * 1024 * 1024) return nullptr;
    std::vector<BYTE> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        return nullptr;
    raii::Com<IStream> stream;
    // The stream holds its own copy of the bytes, so the vector can go when the function returns.
    stream.attach(::SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!stream) return nullptr;
    std::unique_ptr<Image> image(new Image(stream.get()));
    // The constructor cannot report a failed decode itself, so the status is asked for.
    if (image->GetLastStatus() != Ok) return nullptr;
    return image;
}

// Other bits in state, such as the 16 that TDrawBorder tests, do not count as active.
bool IsActive(UINT state) { return (state & (kStateHover | kStatePressed | kStateChecked)) != 0; }

}  // namespace

// ---- 1: round clipped image

TDrawImageClipCC::TDrawImageClipCC(HWND owner, UINT id, HINSTANCE mod, DWORD ring, int anchorCode)
    : TDraw(owner, anchorCode, 0, 0, 0, 0), pngId(id), module(mod), image_(TLoadImageFromResouce(id, mod, L"PNG")) {
    kind = kDrawImageClipCC;
    color = ring;
}

TDrawImageClipCC::TDrawImageClipCC(HWND owner, const wchar_t* file, DWORD ring, int anchorCode)
    : TDraw(owner, anchorCode, 0, 0, 0, 0), fromFile(TRUE) {
    kind = kDrawImageClipCC;
    color = ring;
    // At most MAX_PATH characters are kept. With a null file the path stays empty and no image is
    // loaded.
    if (file) path.assign(file, std::min<size_t>(::lstrlenW(file), MAX_PATH));
    image_ = LoadFileImage(path.c_str());
}

void TDrawImageClipCC::Draw(RECT area, HDC target) {
    // Read at each paint, so a changed application colour shows at the next one.
    const DWORD app = GetAppColor();
    const bool active = IsActive(state);
    DrawScratch(area, target, [&](HDC dc, int w, int h) {
        if (!fromFile) {
            // Active, the disc takes the application colour and the picture turns white; otherwise
            // the disc is white with a thin ring.
            TGdiplusFillEllipse(dc, active ? app : 0xFFFFFFFF, 0, 0, w, h);
            if (!active) TGdiPlusDrawEllipse(dc, app, 1, 0, 0, w - 1, h - 1);
            if (image_) {
                // The picture gets a surface of its own because recolouring touches every pixel
                // that is not transparent; done on dc, it would whiten the disc as well.
                raii::SurfaceDc picture(CreateSurfaceDC(nullptr, w, h));
                // Leaves only the lambda, so the disc painted so far is still blended onto the
                // target.
                if (!picture) return;
                TGdiPlusDrawImage(picture.get(), image_.get(), 0, 0, w, h, FALSE, TRUE);
                if (active) TColorMemHDC(nullptr, picture.get(), 0, 0, w, h, 0xFFFFFFFF);
                TAlphaBlend2(dc, 0, 0, w, h, picture.get(), 0, 0, 255);
            }
        } else {
            if (image_) TGdiPlusDrawImage(dc, image_.get(), 0, 0, w, h, FALSE, TRUE);
            // Drawn after the picture so that the ring lies on top. When idle, an opaque colour
            // drops from alpha 255 to 161.
            TGdiPlusDrawEllipse(dc, active ? app : ScaleAlpha(app, 0.632), 1, 0, 0, w - 1, h - 1);
        }
    });
}

// ---- 2: radio and check glyphs

TDrawRadio::TDrawRadio(HWND owner, DWORD argb, int dx, int dy)
    : TDraw(owner, kAnchorClientLeftMiddle, 15, 15, dx, dy) {
    kind = kDrawRadioCheck;
    color = argb;
}

void TDrawRadio::Draw(RECT area, HDC target) {
    DrawScratch(area, target, [&](HDC dc, int, int h) {
        // A disabled button shows only the grey ring, without the dot even when it is checked.
        if (!OwnerEnabled()) {
            TGdiPlusDrawEllipse(dc, 0xFF7F7F7F, 1, 1, 1, 14, 14);
            return;
        }
        // GDI+ draws a pen of width 0 one pixel thick, so hovering makes the ring twice as strong.
        TGdiPlusDrawEllipse(dc, color, (state & kStateHover) ? 2 : 0, 1, 1, 13, 13);
        if (state & kStateChecked) {
            // At the usual height of 15 both offsets are 4, which puts the dot between 4 and 10.
            const int l = (15 - 6) / 2, t = (h - 6) / 2;
            TGdiplusFillEllipse(dc, color, l, t, l + 6, t + 6);
        }
    });
}

TDrawCheck::TDrawCheck(HWND owner, DWORD argb, int dx, int dy)
    : TDraw(owner, kAnchorClientLeftMiddle, 13, 13, dx, dy) {
    kind = kDrawRadioCheck;
    color = argb;
}

void TDrawCheck::Draw(RECT area, HDC target) {
    DrawScratch(area, target, [&](HDC dc, int w, int h) {
        // The empty clip makes TGdiPlusDrawRectange stroke the frame with one pen.
        const RECT none = {};
        if (!OwnerEnabled()) {
            TGdiPlusDrawRectange(dc, 0xFF7F7F7F, 1, 0, 0, w, h, none);
            return;
        }
        // The thicker hover frame grows inwards, so the box keeps its outer size.
        TGdiPlusDrawRectange(dc, color, (state & kStateHover) ? 2 : 1, 0, 0, w, h, none);
        if (state & kStateChecked) {
            // The tick is a short stroke down and a long one up that overlap near the bottom;
            // neither is at 45 degrees, so both are smoothed.
            TGdiPlusDrawLine(dc, color, 2, 6, 5, 10, 1);
            TGdiPlusDrawLine(dc, color, 4, 10, 10, 3, 1);
        }
    });
}

// ---- window-sized kinds

void WholeWindowDraw::GetSize(SIZE* out) {
    RECT r = DrawWindowRect(hwnd);
    if (anchor == kAnchorClient) ::GetClientRect(hwnd, &r);
    if (out) *out = {r.right - r.left, r.bottom - r.top};
}

TDrawImageBk4State::TDrawImageBk4State(HWND owner, UINT id, HINSTANCE mod, int anchorCode)
    : WholeWindowDraw(owner, anchorCode, 0, 0, 0, 0), image_(TLoadImageFromResouce(id, mod, L"PNG")) {
    kind = kDrawImageBk4State;
}

int TDrawImageBk4State::FrameCount() const {
    // The width is the divisor below, so an empty picture counts as one frame.
    if (!image_ || image_->GetWidth() == 0) return 1;
    // A strip 20 wide and 80 high has 4 frames; one wider than it is high still has 1.
    return std::max<int>(1, static_cast<int>(image_->GetHeight() / image_->GetWidth()));
}

int TDrawImageBk4State::FrameIndex() const {
    // Disabled wins over pressed or checked, and those win over hover.
    int frame = 0;
    if (!OwnerEnabled())
        frame = 3;
    else if (state & (kStatePressed | kStateChecked))
        frame = 2;
    else if (state & kStateHover)
        frame = 1;
    // A shorter strip falls back to its last frame: with 3 frames a disabled owner shows frame 2.
    return std::min(frame, FrameCount() - 1);
}

void TDrawImageBk4State::Draw(RECT area, HDC target) {
    if (!image_) return;
    const int side = static_cast<int>(image_->GetWidth());
    // With frames 20 wide, frame 2 covers rows 40 to 60.
    const RECT source = {0, FrameIndex() * side, side, (FrameIndex() + 1) * side};
    DrawScratch(area, target, [&](HDC dc, int w, int h) { TGdiPlusDrawImageRect(image_.get(), dc, 0, 0, w, h, source); });
}

TDrawLinearGradienBk::TDrawLinearGradienBk(HWND owner, DWORD argb, int m, int anchorCode)
    : WholeWindowDraw(owner, anchorCode, 0, 0, 0, 0), mode(m) {
    kind = kDrawLinearGradienBk;
    color = argb;
}

namespace {

// The top has the same red, green and blue with alpha 0, so the colour fades out without changing
// hue. DrawScratch calls this only for a rect with a height above 0.
void VerticalGradient(HDC dc, int w, int h, DWORD bottom) {
    if (!EnsureGdiplus()) return;
    Graphics graphics(dc);
    // One pixel taller than the area so that the last row gets the end colour.
    LinearGradientBrush brush(Point(0, 0), Point(0, h), Color(0x00000000 | (bottom & 0x00FFFFFF)), Color(bottom));
    graphics.FillRectangle(&brush, 0, 0, w, h);
}

}  // namespace

void TDrawLinearGradienBk::Draw(RECT area, HDC target) {
    DrawScratch(area, target, [&](HDC dc, int w, int h) {
        const RECT none = {};
        // With mode 0 a disabled owner gets no look of its own and falls through to the state
        // checks.
        if (!OwnerEnabled() && mode) {
            VerticalGradient(dc, w, h, 0x0C000000);
            TGdiPlusDrawRectange(dc, 0x40000000, 1, 0, 0, w, h, none);
            return;
        }
        // Pressed or checked gives a flat fill and a frame, hover alone just the frame, and idle a
        // gradient with a frame when mode is set.
        if (state & (kStatePressed | kStateChecked)) {
            // An opaque colour goes from alpha 255 to 51.
            TGdiPlusFillRectangle(dc, ScaleAlpha(color, 0.2), 0, 0, w, h);
        } else if (state == 0) {
            if (!mode) return;
            VerticalGradient(dc, w, h, ScaleAlpha(color, 0.2));
        }
        TGdiPlusDrawRectange(dc, color, 1, 0, 0, w, h, none);
    });
}

TDrawMenuBk::TDrawMenuBk(HWND owner, DWORD argb, int m, int anchorCode)
    : WholeWindowDraw(owner, anchorCode, 0, 0, 0, 0), mode(m) {
    kind = kDrawMenuBk;
    color = argb;
}

void TDrawMenuBk::Draw(RECT area, HDC target) {
    // Idle, it paints nothing, so what lies below stays visible.
    if (IsActive(state)) TFillRectInArea(color, rect, hwnd, area, target);
}

// ---- 7 and 15: lines

LineDraw::LineDraw(HWND owner, int k, DWORD argb, int w, int dx, int dy, int anchorCode)
    : TDraw(owner, anchorCode, 0, 0, dx, dy), width(w) {
    kind = k;
    color = argb;
}

void LineDraw::GetSize(SIZE* out) {
    RECT w = DrawWindowRect(hwnd), c = {};
    ::GetClientRect(hwnd, &c);
    if (!out) return;
    // One extent is 0 on purpose: rect then has equal top and bottom, or equal left and right, and
    // its corners are the end points of a straight line.
    if (kind == kDrawUnderLine)
        *out = {w.right - w.left, 0};
    else
        *out = {0, anchor == kAnchorClientTopLeft ? w.bottom - w.top : c.bottom - c.top};
}

void LineDraw::Draw(RECT area, HDC target) {
    // The negated corner of the area moves window coordinates into the target, where (0, 0) is
    // that corner.
    TDrawLineInArea(color, width, rect.left, rect.top, rect.right, rect.bottom, -area.left, -area.top, target);
}

// ---- 8: image

TDrawImage::TDrawImage(HWND owner, HINSTANCE mod, UINT id, int size, int dx, int dy, int anchorCode, DWORD t)
    : TDraw(owner, anchorCode, size, size, dx, dy), tint(t), image_(TLoadImageFromResouce(id, mod, L"PNG")) {
    kind = kDrawImageKind;
}

void TDrawImage::Draw(RECT area, HDC target) {
    if (!image_) return;
    // On an active menu item the picture turns white to match the text.
    const DWORD recolour = DrawManager().HasActiveMenuBk(hwnd) ? 0xFFFFFFFF : tint;
    DrawScratch(area, target, [&](HDC dc, int w, int h) {
        TGdiPlusDrawImage(dc, image_.get(), 0, 0, w, h, TRUE, FALSE);
        // Tests tint and not recolour, so a picture without a tint keeps its own colours on an
        // active item too.
        if (tint >> 24) TColorMemHDC(nullptr, dc, 0, 0, w, h, recolour);
    });
}

// ---- 9: window text

TDrawWndText::TDrawWndText(HWND owner, DWORD argb, int dx, int dy, int anchorCode)
    : TDraw(owner, anchorCode, 0, 0, dx, dy) {
    kind = kDrawWndText;
    color = argb;
}

void TDrawWndText::GetSize(SIZE* out) {
    if (!out) return;
    const std::wstring text = WholeWindowText(hwnd);
    TGetTextSizeDefault(out, hwnd, text.c_str());
    RECT limit = DrawWindowRect(hwnd);
    // Text centred at the top is limited by the client width, other anchors by the window width.
    if (anchor == kAnchorTopCentre) ::GetClientRect(hwnd, &limit);
    const int width = limit.right - limit.left;
    // Text too wide for the limit takes the full width and the height it needs when wrapped to it.
    // A width of 0 leaves the single-line size.
    if (out->cx > width && width > 0) *out = {width, TGetTextHeightDefault(hwnd, text.c_str(), width, 1.0, FALSE)};
}

void TDrawWndText::Draw(RECT area, HDC target) {
    // Without a layout result the text uses the whole window.
    RECT box = ::IsRectEmpty(&rect) ? DrawWindowRect(hwnd) : rect;
    const DWORD argb = DrawManager().HasActiveMenuBk(hwnd) ? 0xFFFFFFFF : color;
    TDrawTextInArea(hwnd, WholeWindowText(hwnd), argb, box, area, target);
}

// ---- 10: background colour

TDrawBkColor::TDrawBkColor(HWND owner, DWORD argb, int anchorCode, RECT in)
    : TDraw(owner, anchorCode, 0, 0, 0, 0), insets(in) {
    kind = kDrawBkColor;
    color = argb;
}

void TDrawBkColor::Draw(RECT area, HDC target) {
    RECT r = ::IsRectEmpty(&rect) ? DrawWindowRect(hwnd) : rect;
    r.left += insets.left;
    r.top += insets.top;
    r.right -= insets.right;
    r.bottom -= insets.bottom;
    // The check has to come first: TFillRectInArea takes an empty rect as the whole window, so
    // insets that use up the area would otherwise fill everything.
    if (r.right > r.left && r.bottom > r.top) TFillRectInArea(color, r, hwnd, area, target);
}

// ---- 11: border

TDrawBorder::TDrawBorder(HWND owner, DWORD argb) : TDraw(owner, kAnchorWindow, 0, 0, 0, 0) {
    kind = kDrawBorder;
    color = argb;
}

void TDrawBorder::Draw(RECT area, HDC target) {
    DWORD argb = color;
    // The state is compared as a whole value here, not bit by bit: 8 hides the border, 17 makes it
    // grey, and 16 fades it while the owner lacks the focus.
    if (state == 8) return;
    if (state == 17) argb = 0xFFBCBCBC;
    if (state == 16 && ::GetFocus() != hwnd) argb = ScaleAlpha(color, 0.318);
    // The frame follows the window's current rectangle and does not use rect.
    TGdiPlusDrawWndFrame(hwnd, argb, area, target);
}

// ---- 12-14: caption buttons

CaptionButtonDraw::CaptionButtonDraw(HWND owner, int k, DWORD argb, int dx, int dy, int anchorCode)
    : TDraw(owner, anchorCode, 0, 0, dx, dy) {
    kind = k;
    color = argb;
}

void CaptionButtonDraw::GetSize(SIZE* out) {
    // The window's top in client coordinates is minus the height above the client area: a top of
    // -31 gives a button of 46 by 31. Without such a strip the size is 0 and the layout passes
    // over the button.
    const int h = -DrawWindowRect(hwnd).top;
    if (out) *out = h > 0 ? SIZE{h * 3 / 2, h} : SIZE{0, 0};
}

void CaptionButtonDraw::Draw(RECT area, HDC target) {
    const bool filled = (state & (kStatePressed | kStateHover)) != 0;
    DrawScratch(area, target, [&](HDC dc, int w, int h) {
        // Pressed comes before hover because both bits can be set together.
        if (state & kStatePressed)
            TGdiPlusFillRectangle(dc, color, 0, 0, w, h);
        else if (state & kStateHover)
            TGdiPlusFillRectangle(dc, ScaleAlpha(color, 0.618), 0, 0, w, h);
        // On a filled button the symbol is white; otherwise it has the button's own colour.
        const DWORD ink = filled ? 0xFFFFFFFF : color;
        // For 46 by 31 and a glyph of 10 the square runs from (18, 10) to (28, 20).
        const int l = (w - glyph) / 2, t = (h - glyph) / 2, r = l + glyph, b = t + glyph;
        const RECT none = {};
        switch (kind) {
        case kDrawClose:
            // Both diagonals are at 45 degrees, so they are drawn without smoothing.
            TGdiPlusDrawLine(dc, ink, l, t, r, b, 1);
            TGdiPlusDrawLine(dc, ink, l, b, r, t, 1);
            break;
        case kDrawMax:
            // A maximized window shows two overlapping squares: the front one whole, and of the
            // back one only the top and right edges.
            if (::IsZoomed(hwnd)) {
                TGdiPlusDrawRectange(dc, ink, 1, l, t + 2, r - 2, b, none);
                TGdiPlusDrawLine(dc, ink, l + 2, t, r, t, 1);
                TGdiPlusDrawLine(dc, ink, r - 1, t, r - 1, b - 2, 1);
            } else {
                TGdiPlusDrawRectange(dc, ink, 1, l, t, r, b, none);
            }
            break;
        default:
            // A bar one pixel high through the middle of the square.
            TGdiPlusFillRectangle(dc, ink, l, t + glyph / 2, r, t + glyph / 2 + 1);
            break;
        }
    });
}
