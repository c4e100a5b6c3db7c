// Avatar editor.
#include "CDlgLoginImageSet.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "AppFiles.h"
#include "ConfFile.h"
#include "Connections.h"
#include "DbNames.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "Log.h"
#include "MsgBox.h"
#include "OpenFileAsk.h"
#include "ProgramFolders.h"
#include "SqlFunctions.h"
#include "Surface.h"
#include "ThemeColors.h"
#include "VantleApi.h"

using Gdiplus::Bitmap;

namespace {

// Lets the user turn, zoom and drag a picture behind a circular opening and stores the chosen
// square as the login picture. For painting and for OnOK alike, TurnedPicture supplies the
// decoded, rotated file from a cache, and Square turns slider position and drag offsets into a
// source square. PaintClientPart shows that square under a veil; StoreSquare cuts it from the full
// picture, saves it as PNG and writes it to the user database. Mouse, slider and buttons change
// the shared state and ask for a repaint; Square clamps the offsets when it next runs.
const wchar_t kCaption[] = L"Penwell";
// Black with alpha 0x7F, 127 of 255, so the part outside the circle shows at about half its
// brightness.
constexpr DWORD kVeil = 0x7F000000;

const wchar_t kPictureFilter[] = L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|";
// The current folder stays the program's own: relative paths elsewhere must not move with the user's choice.
constexpr DWORD kPictureFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

bool Meets(const RECT& a, const RECT& b) {
    RECT r;
    return ::IntersectRect(&r, &a, &b) != FALSE;
}

// The file read into memory and decoded, so that the file stays free; null when it is no picture.
std::unique_ptr<Bitmap> LoadPictureFile(const std::wstring& path) {
    std::string bytes;
    if (!EnsureGdiplus() || !ReadWholeFile(path, bytes) || bytes.empty()) return nullptr;
    raii::Com<IStream> stream;
    // SHCreateMemStream copies the bytes, so the stream does not depend on the local string; the
    // bitmap keeps its own reference to the stream after the local pointer is gone.
    stream.attach(::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!stream) return nullptr;
    std::unique_ptr<Bitmap> decoded(new Bitmap(stream.get()));
    // The constructor reports no failure by itself: a file that is no picture shows up only in the
    // status.
    if (decoded->GetLastStatus() != Gdiplus::Ok || decoded->GetWidth() == 0 || decoded->GetHeight() == 0) return nullptr;
    return decoded;
}

// The picture's pixels as 32-bit ARGB, turned clockwise by 0, 90, 180 or 270 degrees, in a bitmap of its own.
std::unique_ptr<Bitmap> TurnPicture(Bitmap& picture, int degrees) {
    const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData in = {};
    // LockBits converts to 32-bit ARGB whatever the file's own format, so one pixel is one
    // uint32_t below.
    if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &in) != Gdiplus::Ok) return nullptr;
    const bool swap = degrees == 90 || degrees == 270;
    const int tw = swap ? h : w, th = swap ? w : h;
    std::unique_ptr<Bitmap> turned(new Bitmap(tw, th, PixelFormat32bppARGB));
    Gdiplus::Rect target(0, 0, tw, th);
    Gdiplus::BitmapData out = {};
    if (turned->GetLastStatus() != Gdiplus::Ok ||
        turned->LockBits(&target, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &out) != Gdiplus::Ok) {
        picture.UnlockBits(&in);
        return nullptr;
    }
    auto source = [&](int x, int y) {
        // Stride counts bytes and a pixel takes four, so Stride / 4 is the step from one row to
        // the next in pixels.
        return static_cast<const uint32_t*>(in.Scan0)[static_cast<ptrdiff_t>(y) * (in.Stride / 4) + x];
    };
    for (int y = 0; y < th; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(out.Scan0) + static_cast<ptrdiff_t>(y) * out.Stride);
        for (int x = 0; x < tw; ++x) {
            // For w = 3 and h = 2 turned by 90, the target pixel (0, 0) comes from source(0, 1),
            // the lower left corner, which a clockwise turn brings to the upper left. Turned by
            // 270 it comes from source(2, 0), the upper right corner.
            switch (degrees) {
                case 90: row[x] = source(y, h - 1 - x); break;
                case 180: row[x] = source(w - 1 - x, h - 1 - y); break;
                case 270: row[x] = source(w - 1 - y, x); break;
                default: row[x] = source(x, y); break;
            }
        }
    }
    turned->UnlockBits(&out);
    picture.UnlockBits(&in);
    return turned;
}

// Draws the source square of the picture over the whole of a kCrop x kCrop target, edges not faded.
void DrawSquare(Gdiplus::Graphics& g, Bitmap& picture, const RECT& source) {
    Gdiplus::ImageAttributes edges;
    // Mirrored tiling gives the filter picture pixels beyond the border; otherwise it would mix in
    // transparent ones and fade the edge.
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(&picture, Gdiplus::Rect(0, 0, CDlgLoginImageSet::kCrop, CDlgLoginImageSet::kCrop), source.left,
                source.top, source.right - source.left, source.bottom - source.top, Gdiplus::UnitPixel, &edges);
}

}  // namespace

// Maps a crop x crop window, placed at the offsets on the scaled picture, back to a square of the
// picture itself. For crop 200 and a picture of 800 x 400 the slider at 0 gives scale 0.5 and a
// source side of 400; at 50 of 0..100 the scale is 0.5 + 0.5 * 50 / 100 = 0.75 and the side
// int(200 / 0.75) = 266. The offsets are in scaled pixels and are clamped in place, so the
// caller's values change.
AvatarSquare ComputeAvatarSquare(int crop, int width, int height, bool hasSlider, int position, int rangeMin,
                                 int rangeMax, int* offsetX, int* offsetY) {
    AvatarSquare square;
    if (width <= 0 || height <= 0 || crop <= 0) return square;
    double x = static_cast<double>(crop) / std::min(width, height);
    // Only a picture whose shorter side exceeds the square can be zoomed, from the fitting scale
    // up to 1; a smaller one keeps its enlarging scale. The range test avoids a division by zero.
    if (x < 1 && hasSlider && rangeMax != rangeMin) x = x + (1 - x) * position / (rangeMax - rangeMin);
    square.scale = x;
    int& ox = *offsetX;
    int& oy = *offsetY;
    if (ox < 0) ox = 0;
    if (oy < 0) oy = 0;
    // With crop 200, scale 0.75 and width 800 the scaled picture is 600 wide, so an offset of 500
    // is cut to 600 - 200 = 400. The max keeps rounding from giving a negative offset.
    if (ox + crop > x * width) ox = std::max(0, static_cast<int>(x * width - crop));
    if (oy + crop > x * height) oy = std::max(0, static_cast<int>(x * height - crop));
    const int left = static_cast<int>(ox / x), top = static_cast<int>(oy / x), side = static_cast<int>(crop / x);
    square.source = {left, top, left + side, top + side};
    return square;
}

// One decoded and turned picture with the facts it was made from. A change of path, angle, write
// time or size makes TurnedPicture build a new one, which also drops the scaled copy.
struct CDlgLoginImageSet::TurnedCache {
    std::wstring path;
    int angle = 0;
    FILETIME written = {};
    ULONGLONG size = 0;
    std::unique_ptr<Bitmap> picture;  // null: the file is no picture
    // The picture at the scale last painted: a drag step then copies pixels instead of scaling a photo.
    std::unique_ptr<Bitmap> scaled;
    double scaledAt = 0;
};

CDlgLoginImageSet::CDlgLoginImageSet(HWND owner, const std::wstring& startPath) : CDlg(IDD, owner), path_(startPath) {
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    // The icons are loaded without LR_SHARED and so belong to this object. If one fails to load,
    // its handle is null and WM_SETCURSOR leaves the cursor alone.
    hoverCursor_.reset(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(188), IMAGE_ICON, 20, 20, 0)));
    dragCursor_.reset(static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(187), IMAGE_ICON, 20, 20, 0)));
}

CDlgLoginImageSet::~CDlgLoginImageSet() = default;

int CDlgLoginImageSet::SliderPosition() const {
    return static_cast<int>(::SendMessageW(Item(kSlider), TBM_GETPOS, 0, 0));
}

bool CDlgLoginImageSet::OnInitDialog() {
    CDlg::OnInitDialog();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    struct Glyph {
        int id;
        UINT png;
        int size;
    } glyphs[] = {{kZoomIn, 161, 14}, {kZoomOut, 179, 18}, {kTurnRight, 181, 18}, {kTurnLeft, 180, 18}};
    for (const Glyph& g : glyphs) {
        TCtrlImage(Item(g.id), module, g.png, g.size, 0, 0, 104, g_AppColor);
        TCtrlLinearGradienBk(Item(g.id), g_AppColor, 0, 1);
    }
    TCtrlLinearGradienBk(Item(kChoose), g_AppColor, 1, 1);
    TCtrlLinearGradienBk(Item(IDOK), g_AppColor, 1, 1);
    ::SendMessageW(Item(kSlider), TBM_SETPOS, TRUE, 0);
    ::SendMessageW(Item(kSlider), TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    // The client area: the square and a strip of 64 pixels for the controls under it.
    RECT r = {0, 0, kCrop, kCrop + 64};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
    const int w = r.right - r.left, h = r.bottom - r.top;
    ::SetWindowPos(Handle(), nullptr, (::GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                   (::GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    TCtrlBkColor(Handle(), 0, 1);
    return true;
}

// The returned bitmap belongs to cache_ and lives until a later call replaces the cache, so
// callers must not keep it across calls. Null means no path, no such file, a directory or a file
// that does not decode.
Gdiplus::Bitmap* CDlgLoginImageSet::TurnedPicture() {
    if (path_.empty()) return nullptr;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    const ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Turn can leave angle_ negative: -90 becomes (-90 + 360) % 360 = 270, so both ways of turning
    // to the same position count as one angle in the cache.
    const int degrees = ((angle_ % 360) + 360) % 360;
    if (cache_ && cache_->path == path_ && cache_->angle == degrees && cache_->size == size &&
        ::CompareFileTime(&cache_->written, &data.ftLastWriteTime) == 0)
        return cache_->picture.get();
    std::unique_ptr<TurnedCache> fresh(new TurnedCache);
    fresh->path = path_;
    fresh->angle = degrees;
    fresh->written = data.ftLastWriteTime;
    fresh->size = size;
    std::unique_ptr<Bitmap> loaded = LoadPictureFile(path_);
    // A failed decode is cached as a null picture, so repaints do not read the same unusable file
    // again.
    if (loaded) fresh->picture = TurnPicture(*loaded, degrees);
    cache_ = std::move(fresh);
    return cache_->picture.get();
}

Gdiplus::Bitmap* CDlgLoginImageSet::ScaledPicture(Gdiplus::Bitmap& picture, double scale) {
    // The scaled copy lives in the cache next to its source, so a bitmap from elsewhere is
    // refused.
    if (!cache_ || cache_->picture.get() != &picture) return nullptr;
    if (cache_->scaled && cache_->scaledAt == scale) return cache_->scaled.get();
    cache_->scaled.reset();
    // At least the square's size: the clamped offsets keep the square inside.
    const int w = std::max(kCrop, static_cast<int>(std::ceil(picture.GetWidth() * scale)));
    const int h = std::max(kCrop, static_cast<int>(std::ceil(picture.GetHeight() * scale)));
    std::unique_ptr<Bitmap> scaled(new Bitmap(w, h, PixelFormat32bppARGB));
    if (scaled->GetLastStatus() != Gdiplus::Ok) return nullptr;
    {
        Gdiplus::Graphics g(scaled.get());
        Gdiplus::ImageAttributes edges;
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(&picture, Gdiplus::Rect(0, 0, static_cast<INT>(picture.GetWidth() * scale),
                                            static_cast<INT>(picture.GetHeight() * scale)),
                    0, 0, static_cast<INT>(picture.GetWidth()), static_cast<INT>(picture.GetHeight()),
                    Gdiplus::UnitPixel, &edges);
    }
    cache_->scaled = std::move(scaled);
    cache_->scaledAt = scale;
    return cache_->scaled.get();
}

AvatarSquare CDlgLoginImageSet::Square(Gdiplus::Bitmap& picture) {
    HWND slider = Item(kSlider);
    const int lo = slider ? static_cast<int>(::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0)) : 0;
    const int hi = slider ? static_cast<int>(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0)) : 0;
    return ComputeAvatarSquare(kCrop, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()),
                               slider != nullptr, SliderPosition(), lo, hi, &offsetX_, &offsetY_);
}

int CDlgLoginImageSet::PaintWindowPart(int left, int top, int right, int bottom, HDC* target) {
    if (target) TGdiPlusFillRectangle(*target, 0xFFFFFFFF, 0, 0, right - left, bottom - top);
    return 0;
}

int CDlgLoginImageSet::PaintClientPart(int left, int top, int right, int bottom, HDC* target) {
    const RECT area = {left, top, right, bottom};
    const RECT square = {0, 0, kCrop, kCrop};
    if (!target || !Meets(area, square)) return 0;
    Bitmap* picture = TurnedPicture();
    if (!picture) return 0;
    const AvatarSquare place = Square(*picture);
    if (::IsRectEmpty(&place.source)) return 0;
    // What is shown comes from the picture at the painted scale; the stored square is cut from the picture itself.
    Bitmap* shown = picture;
    RECT source = place.source;
    if (place.scale < 1) {
        if (Bitmap* scaled = ScaledPicture(*picture, place.scale)) {
            shown = scaled;
            // The offsets are in scaled pixels, so they address the scaled copy directly; the call
            // to Square above has already clamped them.
            source = {offsetX_, offsetY_, offsetX_ + kCrop, offsetY_ + kCrop};
        }
    }
    // Plain: the square as it will be stored; final: the same under the veil, with the circle cut free.
    Bitmap plain(kCrop, kCrop, PixelFormat32bppARGB);
    raii::SurfaceDc final(CreateSurfaceDC(nullptr, kCrop, kCrop, nullptr, 0xFF));
    if (plain.GetLastStatus() != Gdiplus::Ok || !final) return 0;
    {
        Gdiplus::Graphics g(&plain);
        g.Clear(Gdiplus::Color(0xFFFFFFFF));
        DrawSquare(g, *shown, source);
    }
    {
        Gdiplus::Graphics g(final.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        g.DrawImage(&plain, 0, 0, kCrop, kCrop);
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeNone);
        Gdiplus::SolidBrush veil{Gdiplus::Color(kVeil)};
        g.FillRectangle(&veil, 0, 0, kCrop, kCrop);
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        // The brush paints from plain, so the ellipse puts the unveiled pixels back over the veil
        // and leaves only the part outside the circle dark.
        Gdiplus::TextureBrush texture(&plain);
        g.FillEllipse(&texture, -1, -1, kCrop + 1, kCrop + 1);
    }
    ::BitBlt(*target, -left, -top, kCrop, kCrop, final.get(), 0, 0, SRCCOPY);
    return 0;
}

void CDlgLoginImageSet::RepaintSquare() { TDoInvalidateAndPaint(Handle(), 0, 0, kCrop, kCrop); }

void CDlgLoginImageSet::Turn(int step) {
    // A full turn folds back to 0: from 270 one more step to the right gives 0 instead of 360, and
    // from -270 to the left likewise.
    if (step < 0)
        angle_ = angle_ == -270 ? 0 : angle_ - 90;
    else
        angle_ = angle_ == 270 ? 0 : angle_ + 90;
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

void CDlgLoginImageSet::Zoom(int step) {
    const int position = SliderPosition();
    if ((step > 0 && position >= 100) || (step < 0 && position <= 0)) return;
    const int next = std::max(0, std::min(100, position + step));
    ::SendMessageW(Item(kSlider), TBM_SETPOS, TRUE, next);
    // Recorded so that SliderMoved does not repaint a second time for a position already drawn.
    lastPosition_ = next;
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

void CDlgLoginImageSet::SliderMoved() {
    const int position = SliderPosition();
    // Both WM_HSCROLL and the trackbar's release notification end here; the comparison keeps the
    // second from repainting.
    if (position == lastPosition_) return;
    lastPosition_ = position;
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

void CDlgLoginImageSet::ChoosePicture() {
    const std::wstring chosen = AskOpenFile(Handle(), kPictureFlags, kPictureFilter);
    if (chosen.empty()) return;
    // Angle, offsets and slider stay as they are; the next run of Square clamps the offsets to the
    // new picture.
    path_ = chosen;
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
}

bool CDlgLoginImageSet::StoreSquare(Gdiplus::Bitmap& picture, const RECT& source) {
    Bitmap square(kCrop, kCrop, PixelFormat32bppARGB);
    if (square.GetLastStatus() != Gdiplus::Ok) return false;
    {
        Gdiplus::Graphics g(&square);
        DrawSquare(g, picture, source);
    }
    CLSID png;
    if (GetEncoderClsid(L"image/png", &png) < 0) return false;
    const std::wstring folder = GetProgramFolder() + kTempFolderName;
    const std::wstring file = folder + MakeUniqueFileName(L"image_tmp", folder, L"", L".png");
    if (square.Save(file.c_str(), &png, nullptr) != Gdiplus::Ok || !FileExists(file)) return false;
    if (!WriteBlobField(GetUserDataDb(), db::col::kData, db::kSysConf, db::col::kIdt, db::key::kLoginImage, file)) {
        ::DeleteFileW(file.c_str());
        return false;
    }
    // path_ moves to the new file only once the database has the picture; after a failure it still
    // names the earlier one.
    path_ = file;
    return true;
}

void CDlgLoginImageSet::OnOK() {
    Bitmap* picture = TurnedPicture();
    if (!picture) {
        ShowMsgBox(L"请选择图像！", kCaption, Handle(), kMsgBoxIconInfo);
        return;
    }
    // The square is worked out again, so the stored part follows the current offsets and slider
    // even if no paint came between.
    const AvatarSquare place = Square(*picture);
    if (::IsRectEmpty(&place.source)) {
        EndModal(IDOK);
        return;
    }
    if (StoreSquare(*picture, place.source)) {
        EndModal(IDOK);
        return;
    }
    // The login shows only what is stored: a picture that did not reach the database is not handed back.
    g_Log.Write(TLog::Error, L"login picture not stored");
    ShowMsgBox(L"保存头像失败，头像未更改！", kCaption, Handle(), kMsgBoxIconInfo);
    EndModal(IDCANCEL);
}

void CDlgLoginImageSet::OnCancel() { EndModal(IDCANCEL); }

bool CDlgLoginImageSet::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED) {
        switch (static_cast<int>(id)) {
            case kTurnLeft: Turn(-1); return true;
            case kTurnRight: Turn(1); return true;
            case kZoomIn: Zoom(5); return true;
            case kZoomOut: Zoom(-5); return true;
            case kChoose: ChoosePicture(); return true;
            default: break;
        }
    }
    return CDlg::OnCommand(id, code, control);
}

LRESULT CDlgLoginImageSet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (msg) {
        case WM_LBUTTONDOWN: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            // The start point of the drag; the posted WM_SETCURSOR then changes the cursor at once
            // instead of with the next mouse move.
            last_ = p;
            ::PostMessageW(Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), MAKELPARAM(HTCLIENT, msg));
            return r;
        }
        case WM_LBUTTONUP: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            ::PostMessageW(Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Handle()), MAKELPARAM(HTCLIENT, msg));
            return r;
        }
        case WM_MOUSEMOVE: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            if ((wParam & MK_LBUTTON) && (p.x != last_.x || p.y != last_.y)) {
                // Pulling the picture 10 pixels to the left adds 10 to offsetX_, which moves the
                // square to the right across it. Values outside the picture are cut by Square
                // during the repaint.
                offsetX_ += last_.x - p.x;
                offsetY_ += last_.y - p.y;
                last_ = p;
                RepaintSquare();
            }
            return r;
        }
        case WM_SETCURSOR: {
            POINT at;
            ::GetCursorPos(&at);
            ::ScreenToClient(Handle(), &at);
            if (at.x >= 0 && at.y >= 0 && at.x < kCrop && at.y < kCrop) {
                // A negative GetKeyState means the button is down. The TRUE returned below keeps
                // default handling from setting another cursor.
                HICON cursor = (::GetKeyState(VK_LBUTTON) < 0 ? dragCursor_ : hoverCursor_).get();
                if (cursor) ::SetCursor(cursor);
                return TRUE;
            }
            return CDlg::WindowProc(msg, wParam, lParam);
        }
        case WM_HSCROLL: {
            LRESULT r = CDlg::WindowProc(msg, wParam, lParam);
            SliderMoved();
            return r;
        }
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->idFrom == static_cast<UINT_PTR>(kSlider) && header->code == NM_RELEASEDCAPTURE) {
                SliderMoved();
                return 0;
            }
            return CDlg::WindowProc(msg, wParam, lParam);
        }
        default:
            return CDlg::WindowProc(msg, wParam, lParam);
    }
}
