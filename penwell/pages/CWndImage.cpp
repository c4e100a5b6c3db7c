#include "CWndImage.h"

#include "GdiplusUtils.h"
#include "Raii.h"
#include "ThemeColors.h"
#include "VantleApi.h"

void TImage::SetFile(HWND owner, const std::wstring& path) {
    owner_ = owner;
    if (SameTextNoCase(path, path_)) return;
    path_ = path;
    frameCount_ = LoadsAsImage(path) ? 1 : frameCount_;
}

BOOL TImage::Draw(HDC dc, int left, int top, int right, int bottom) {
    if (frameCount_ <= 0 || path_.empty() || !EnsureGdiplus()) return FALSE;
    std::unique_ptr<Gdiplus::Image> image = LoadImageDetached(path_);
    if (!image) return FALSE;
    return TGdiPlusDrawImage(dc, image.get(), left, top, right - left, bottom - top, FALSE, FALSE);
}

void TImage::Clear() {
    frameCount_ = 0;
    owner_ = nullptr;
    path_.clear();
}

bool CWndImage::CreateOnPage(HWND page, const RECT& r) {
    return Create(0, nullptr, L"", 0x58000000, r.left, r.top, r.right - r.left, r.bottom - r.top, page, nullptr);
}

void CWndImage::SetImageFile(const std::wstring& path) {
    image_.SetFile(Handle(), path);
    // The file is drawn from memory, so the old copy can go at once.
    file_.Reset(path);
    RebuildSurface();
}

void CWndImage::RebuildSurface() {
    if (!::IsWindow(Handle())) return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    surface_.reset(TCreateColorHDC(Handle(), client.right, client.bottom, 0));
    if (surface_ && !image_.Draw(surface_.get(), 0, 0, client.right, client.bottom))
        TGdiPlusFillRectangle(surface_.get(), 0xFFFF00FF, 0, 0, client.right, client.bottom);
    lastClient_ = client;
}

void CWndImage::RepaintPage() {
    HWND page = ::GetParent(Handle());
    if (page) TDoInvalidateAndPaint(page, 0, 0, 0, 0);
}

LRESULT CWndImage::Paint(const TPaintRequest* request) {
    RECT client, hit;
    ::GetClientRect(Handle(), &client);
    if (!request || !request->hdc || !::IntersectRect(&hit, &client, &request->area)) return 0;
    VantleDc frame(TCreateColorHDC(Handle(), client.right, client.bottom, 0));
    if (!frame) return 0;
    if (surface_) TAlphaBlend2(frame.get(), 0, 0, client.right, client.bottom, surface_.get(), 0, 0, 255);
    if (::IsWindowEnabled(Handle()))
        TGdiPlusDrawRectange(frame.get(), g_AppColor, 1, 0, 0, client.right - 1, client.bottom - 1, client);
    const BYTE alpha = static_cast<BYTE>(opacity_ / 100.0 * 255.0);
    TAlphaBlend2(request->hdc, hit.left - request->area.left, hit.top - request->area.top, hit.right - hit.left,
                 hit.bottom - hit.top, frame.get(), hit.left, hit.top, alpha);
    return 2;
}

LRESULT CWndImage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            if (Default(msg, wParam, lParam) == -1) return -1;
            RebuildSurface();
            TSubWndAddType(Handle(), 8);
            TSubMoveSizeClientMove(Handle(), TRUE, TRUE);
            TCtrlBkColor(Handle(), 0, 1);
            return 0;
        }
        case WM_SIZE: {
            LRESULT r = Default(msg, wParam, lParam);
            const RECT before = lastClient_;
            RebuildSurface();
            if (before.right != lastClient_.right || before.bottom != lastClient_.bottom) RepaintPage();
            return r;
        }
        case WM_MOVE: {
            LRESULT r = Default(msg, wParam, lParam);
            RECT client;
            ::GetClientRect(Handle(), &client);
            if (client.right == lastClient_.right && client.bottom == lastClient_.bottom) RepaintPage();
            return r;
        }
        case TM_PAINTTODC:
            return Paint(reinterpret_cast<const TPaintRequest*>(lParam));
        case WM_KILLFOCUS: {
            LRESULT r = Default(msg, wParam, lParam);
            ::EnableWindow(Handle(), FALSE);
            return r;
        }
        case WM_ENABLE: {
            LRESULT r = Default(msg, wParam, lParam);
            TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
            // The command names this picture, so that the page stores this one's place, whichever is active.
            if (!wParam && ::IsWindowVisible(Handle()))
                ::PostMessageW(::GetParent(Handle()), WM_COMMAND, ID_IMAGE_SAVEPOS, reinterpret_cast<LPARAM>(Handle()));
            return r;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == ID_PAGE_DELETEIMAGE || LOWORD(wParam) == ID_PAGE_CHANGEIMAGE) {
                ::PostMessageW(::GetParent(Handle()), WM_COMMAND, LOWORD(wParam), reinterpret_cast<LPARAM>(Handle()));
                return 0;
            }
            break;
        default:
            break;
    }
    return classlib::Window::WindowProc(msg, wParam, lParam);
}
