/*
 * Shows one picture as a child window of a page and turns the user's actions on it into commands
 * posted to that page. The image is drawn into a cached surface, which is rebuilt when the file,
 * the size or the animation frame changes; painting blends that surface with the current opacity
 * into the target it is given. Being enabled means being active: the window then has a border, and
 * losing the focus disables it, which makes the page store its place. Opacity changes show at once
 * but are reported only after the slider has rested.
 */
#include "CWndImage.h"

#include "AppFiles.h"
#include "CDlgMenuDelImage.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "Raii.h"
#include "ShellOpenFile.h"
#include "ThemeColors.h"
#include "VantleApi.h"

bool CWndImage::CreateOnPage(HWND page, const RECT& r) {
    // The style is child, visible and disabled. While a child window is disabled, Windows gives
    // its mouse input to the parent, so the page receives the clicks until the picture is enabled.
    return Create(0, nullptr, L"", 0x58000000, r.left, r.top, r.right - r.left, r.bottom - r.top, page, nullptr);
}

void CWndImage::SetImageFile(const std::wstring& path) {
    image_.SetFile(Handle(), path);
    // The file is drawn from memory, so the old copy can go at once.
    file_.Reset(path);
    RebuildSurface();
}

void CWndImage::RebuildSurface() {
    // A file may be set before the window exists; WM_CREATE then builds the surface.
    if (!::IsWindow(Handle())) return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    surface_.reset(TCreateColorHDC(Handle(), client.right, client.bottom, 0));
    if (surface_ && !image_.Draw(surface_.get(), 0, 0, client.right, client.bottom))
        TGdiPlusFillRectangle(surface_.get(), 0xFFFF00FF, 0, 0, client.right, client.bottom);
    // WM_SIZE and WM_MOVE compare against this size to tell what changed.
    lastClient_ = client;
}

void CWndImage::Repaint() { TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0); }

void CWndImage::RepaintPage() {
    HWND page = ::GetParent(Handle());
    if (page) TDoInvalidateAndPaint(page, 0, 0, 0, 0);
}

LRESULT CWndImage::Paint(const TPaintRequest* request) {
    RECT client, hit;
    ::GetClientRect(Handle(), &client);
    // The target's origin is the top left corner of request->area, not of this window, hence the
    // subtraction in the final blend: an area starting at 10 puts window column 10 at target
    // column 0.
    if (!request || !request->hdc || !::IntersectRect(&hit, &client, &request->area)) return 0;
    // Picture and border are first joined at full strength in a frame of their own, so that the
    // opacity applies once to the whole and the border fades with the picture.
    VantleDc frame(TCreateColorHDC(Handle(), client.right, client.bottom, 0));
    if (!frame) return 0;
    if (surface_) TAlphaBlend2(frame.get(), 0, 0, client.right, client.bottom, surface_.get(), 0, 0, 255);
    if (::IsWindowEnabled(Handle()))
        TGdiPlusDrawRectange(frame.get(), g_AppColor, 1, 0, 0, client.right - 1, client.bottom - 1, client);
    // Percent to a byte, rounded down: 100 gives 255, 50 gives 127.
    const BYTE alpha = static_cast<BYTE>(opacity_ / 100.0 * 255.0);
    TAlphaBlend2(request->hdc, hit.left - request->area.left, hit.top - request->area.top, hit.right - hit.left,
                 hit.bottom - hit.top, frame.get(), hit.left, hit.top, alpha);
    return 2;
}

void CWndImage::OpenMenu() {
    // The menu is deleted here only if its window could not be created. Afterwards just the handle
    // is kept, and MenuWindow checks it with IsWindow before giving it out.
    auto* menu = new CDlgMenuDelImage(Handle(), opacity_);
    if (!menu->CreateModeless()) {
        delete menu;
        return;
    }
    menu_ = menu->Handle();
    ::ShowWindow(menu_, SW_SHOW);
}

void CWndImage::OnAlphaChosen(int percent) {
    const int chosen = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // An unchanged value must not restart the timer, or it would cause a needless save. The
    // comparison uses the clamped value, so 130 at full opacity counts as unchanged.
    if (chosen == opacity_) return;
    SetOpacity(chosen);
    ::KillTimer(Handle(), kAlphaTimer);
    // The timer starts afresh with each change: slider moves less than 300 ms apart lead to a
    // single save after the last one.
    Repaint();
    ::SetTimer(Handle(), kAlphaTimer, kAlphaSettle, nullptr);
}

void CWndImage::OnTimerTick(UINT_PTR id) {
    if (id == kAlphaTimer) {
        ::KillTimer(Handle(), kAlphaTimer);
        // The slider has rested: the page stores the opacity and takes a new snapshot.
        ::PostMessageW(::GetParent(Handle()), WM_COMMAND, ID_IMAGE_SAVEALPHA, reinterpret_cast<LPARAM>(Handle()));
        return;
    }
    // Lets through only the timer the image uses at present; a late tick of another one must not
    // advance the animation.
    if (id != image_.TimerId() || !TImage::IsFrameTimer(id)) return;
    ::KillTimer(Handle(), id);
    if (image_.FrameCount() > 1) RebuildSurface();  // draws the next frame and starts the timer again
    Repaint();
}

void CWndImage::OpenImageFile() {
    std::wstring path = image_.GetPath();
    if (path.empty()) return;
    if (GetFileExt(path).empty()) {
        // A file without an extension is opened as a copy that has one (an existing copy is kept).
        const std::wstring copy = path + L".png";
        ::CopyFileW(path.c_str(), copy.c_str(), TRUE);
        // The copy may be new or may have been there already. If it could not be made and none
        // exists, FileExists below ends the call.
        path = copy;
    }
    // Only a picture goes to the shell: the extension of the file name decides, never the folders'.
    if (!IsImageExt(GetFileExt(path)) || !FileExists(path)) return;
    OpenFileWithShell(path);
}

LRESULT CWndImage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            // -1 makes the window's creation fail, so nothing is set up after it.
            if (Default(msg, wParam, lParam) == -1) return -1;
            RebuildSurface();
            TSubWndAddType(Handle(), 8);
            TSubMoveSizeClientMove(Handle(), TRUE, TRUE);
            TCtrlBkColor(Handle(), 0, 1);
            return 0;
        }
        case WM_SIZE: {
            LRESULT r = Default(msg, wParam, lParam);
            // Has to be saved before RebuildSurface, which overwrites lastClient_.
            const RECT before = lastClient_;
            RebuildSurface();
            if (before.right != lastClient_.right || before.bottom != lastClient_.bottom) RepaintPage();
            return r;
        }
        case WM_MOVE: {
            LRESULT r = Default(msg, wParam, lParam);
            RECT client;
            ::GetClientRect(Handle(), &client);
            // WM_MOVE comes before WM_SIZE when both change. The size then already differs from
            // lastClient_, and the page is left to WM_SIZE instead of being painted twice.
            if (client.right == lastClient_.right && client.bottom == lastClient_.bottom) RepaintPage();
            return r;
        }
        case TM_PAINTTODC:
            return Paint(reinterpret_cast<const TPaintRequest*>(lParam));
        // Disabling the window raises WM_ENABLE below, which removes the border and has the place
        // stored.
        case WM_KILLFOCUS: {
            LRESULT r = Default(msg, wParam, lParam);
            ::EnableWindow(Handle(), FALSE);
            return r;
        }
        case WM_ENABLE: {
            LRESULT r = Default(msg, wParam, lParam);
            // The border depends on the enabled state, so it has to be painted again in both
            // directions.
            Repaint();
            // The command names this picture, so that the page stores this one's place, whichever is active.
            if (!wParam && ::IsWindowVisible(Handle()))
                ::PostMessageW(::GetParent(Handle()), WM_COMMAND, ID_IMAGE_SAVEPOS, reinterpret_cast<LPARAM>(Handle()));
            return r;
        }
        case WM_CONTEXTMENU:
            OpenMenu();
            return 0;
        case WM_COMMAND:
            // The menu's commands come here first and are passed on with this window's handle,
            // which tells the page which picture is meant.
            if (LOWORD(wParam) == ID_PAGE_DELETEIMAGE || LOWORD(wParam) == ID_PAGE_CHANGEIMAGE) {
                ::PostMessageW(::GetParent(Handle()), WM_COMMAND, LOWORD(wParam), reinterpret_cast<LPARAM>(Handle()));
                return 0;
            }
            break;
        case WM_PENWELL_IMAGEALPHA:
            OnAlphaChosen(static_cast<int>(wParam));
            return 0;
        case WM_TIMER: {
            LRESULT r = Default(msg, wParam, lParam);
            OnTimerTick(wParam);
            return r;
        }
        case WM_LBUTTONDBLCLK: {
            LRESULT r = Default(msg, wParam, lParam);
            OpenImageFile();
            return r;
        }
        default:
            break;
    }
    return classlib::Window::WindowProc(msg, wParam, lParam);
}
