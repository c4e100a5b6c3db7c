#include "CDlgMsgBox.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "App.h"
#include "FileIo.h"
#include "ThemeColors.h"

namespace {

constexpr int kMargin = 11;       // client margin beyond the body, and gap from the icon holder
constexpr int kButtonRoom = 48;   // below the text, for the buttons
constexpr int kButtonGap = 20;

// Owner -> the boxes shown for it; boxes are added and removed on the UI thread, read by tests.
std::mutex& BoxesLock() {
    static std::mutex m;
    return m;
}
std::multimap<HWND, HWND>& Boxes() {
    static auto* map = new std::multimap<HWND, HWND>;
    return *map;
}

HWND MainWindowOfApp() {
    classlib::App* app = classlib::App::Current();
    classlib::Window* main = app ? app->MainWindow() : nullptr;
    HWND wnd = main ? main->Handle() : nullptr;
    return wnd && ::IsWindow(wnd) ? wnd : nullptr;
}

}  // namespace

CDlgMsgBox::CDlgMsgBox(HWND owner, std::wstring text, std::wstring caption, unsigned flags)
    // An owner that no longer exists counts as none.
    : CDlg(kTemplate, owner && ::IsWindow(owner) ? owner : nullptr),
      flags_(flags),
      text_(std::move(text)),
      caption_(std::move(caption)) {}

CDlgMsgBox::~CDlgMsgBox() { Unregister(); }

UINT CDlgMsgBox::IconId(unsigned flags) {
    if (flags & kMsgBoxIconBig) return 207;
    if (flags & kMsgBoxIconInfo) return 175;
    if (flags & kMsgBoxIconQuestion) return 176;
    return 0;
}

std::vector<int> CDlgMsgBox::Buttons(unsigned flags) {
    switch (flags & 0x0F) {
        case kMsgBoxOk: return {IDOK};
        case kMsgBoxYesNo: return {IDNO, IDYES};
        case kMsgBoxYesNoSkip: return {IDNO, kSkip, IDYES};
        default: return {};
    }
}

std::vector<HWND> CDlgMsgBox::BoxesOf(HWND owner) {
    std::lock_guard<std::mutex> lock(BoxesLock());
    std::vector<HWND> list;
    auto range = Boxes().equal_range(owner);
    for (auto it = range.first; it != range.second; ++it) list.push_back(it->second);
    return list;
}

void CDlgMsgBox::Unregister() {
    if (!registered_) return;
    registered_ = false;
    std::lock_guard<std::mutex> lock(BoxesLock());
    auto range = Boxes().equal_range(registeredUnder_);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == Handle()) {
            Boxes().erase(it);
            break;
        }
}

bool CDlgMsgBox::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND wnd = Handle();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    const UINT icon = IconId(flags_);

    // The text's size; a named RTF file is measured as its content only when asked to.
    const bool rtfFile = measureRtf_ && !text_.empty() && FileExists(text_);
    SIZE text = {};
    if (rtfFile) {
        text.cx = 320;
        text.cy = TGetTextHeightDefault(wnd, text_.c_str(), 320, 1.0, TRUE);
    } else {
        TGetTextSizeDefault(&text, wnd, (text_ + L"    ").c_str());
        // A long line wraps at the widest body.
        if (text.cx > kMaxBodyWidth) text.cy = TGetTextHeightDefault(wnd, text_.c_str(), kMaxBodyWidth, 1.0, FALSE);
    }

    TRegisterClass(L"TRichEdit", module, ::DefWindowProcW);

    HWND holder = ::GetDlgItem(wnd, kIconHolder);
    RECT h = {};
    if (holder) TToParentRect(&h, holder);
    const int holderW = h.right - h.left, holderH = h.bottom - h.top;
    RECT body = h;
    ::OffsetRect(&body, holderW + kMargin, text.cy < holderH ? (holderH - text.cy) / 2 : 0);
    body.right = body.left + std::max<int>(kMinBodyWidth, std::min<int>(kMaxBodyWidth, text.cx));
    int bodyH = std::max<int>(text.cy, holderH) + kButtonRoom;
    // Long texts (release notes come from the network) never push the box off the work area.
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT wr, cr;
    ::GetWindowRect(wnd, &wr);
    ::GetClientRect(wnd, &cr);
    const int frameH = (wr.bottom - wr.top) - cr.bottom;
    const int cap = (work.bottom - work.top) - frameH - body.top - kMargin;
    if (cap > kButtonRoom && bodyH > cap) bodyH = cap;
    body.bottom = body.top + bodyH;

    body_ = ::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, body.left, body.top,
                              body.right - body.left, body.bottom - body.top, wnd, nullptr, module, nullptr);
    if (body_) {
        TRichEditEnableInActiveHideBorder(body_, TRUE);
        TRichEditSetAutoChangeLine(body_, TRUE);
        TRichEditSetTextColor(body_, g_AppColorText);
        if (!(rtfFile && TRichEditLoadRtf(body_, text_.c_str(), FALSE))) {
            TRichEditInsertText(body_, text_.c_str());
            // The body's window text too, so that accessibility tools and watchers can read the message.
            ::SetWindowTextW(body_, text_.c_str());
        }
    }
    if (holder && icon) TCtrlImage(holder, module, icon, 32, 0, 0, 102, g_AppColor);
    ::SetWindowTextW(wnd, caption_.c_str());

    const std::vector<int> shown = Buttons(flags_);
    for (int id : shown) {
        HWND b = ::GetDlgItem(wnd, id);
        if (!b) continue;
        ::ShowWindow(b, SW_SHOWNA);
        TCtrlLinearGradienBk(b, g_AppColor, 1, 1);
    }

    // Client area 11 pixels beyond the body; then the buttons.
    ::GetWindowRect(wnd, &wr);
    const int frameW = (wr.right - wr.left) - cr.right;
    ::SetWindowPos(wnd, nullptr, 0, 0, body.right + kMargin + frameW, body.bottom + kMargin + frameH,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Relayout();

    HWND owner = OwnerWnd();
    if (owner) {
        std::vector<HWND> older = BoxesOf(owner);
        {
            std::lock_guard<std::mutex> lock(BoxesLock());
            Boxes().erase(owner);
        }
        for (HWND box : older) ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }

    // Centre on the owner, or on the desktop.
    ::GetWindowRect(wnd, &wr);
    RECT around = {};
    if (owner)
        ::GetWindowRect(owner, &around);
    else
        around = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const int w = wr.right - wr.left, ht = wr.bottom - wr.top;
    ::SetWindowPos(wnd, nullptr, (around.left + around.right - w) / 2, (around.top + around.bottom - ht) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    HWND under = owner ? owner : MainWindowOfApp();
    if (under) {
        std::lock_guard<std::mutex> lock(BoxesLock());
        Boxes().emplace(under, wnd);
        registered_ = true;
        registeredUnder_ = under;
    }
    TCtrlBkColor(wnd, 0xFFFFFFFF, 1);

    // The focus goes to the rightmost button, so that Enter never answers "是".
    if (!shown.empty()) {
        HWND first = ::GetDlgItem(wnd, shown.front());
        if (first) ::SetFocus(first);
    }
    return false;
}

void CDlgMsgBox::Relayout() {
    CDlg::Relayout();
    HWND wnd = Handle();
    if (!wnd) return;
    RECT client;
    ::GetClientRect(wnd, &client);
    int right = client.right;
    for (int id : Buttons(flags_)) {
        HWND b = ::GetDlgItem(wnd, id);
        if (!b) continue;
        RECT r;
        TToParentRect(&r, b);
        const int bw = r.right - r.left, bh = r.bottom - r.top;
        ::SetWindowPos(b, nullptr, right - bw, client.bottom - bh, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        right -= bw + kButtonGap;
    }
}

LRESULT CDlgMsgBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCHITTEST:
            return HTCAPTION;
        case DM_GETDEFID:
            // Only "确 定" is a default button: Enter in a Yes/No box answers no.
            return (flags_ & 0x0F) == kMsgBoxOk ? MAKELONG(IDOK, DC_HASDEFID) : 0;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDYES || id == IDNO || id == kSkip) {
                EndModal(id);
                return 0;
            }
            // Enter with no button focused (the focus in another program) arrives as IDOK:
            // a question box takes it as its safe answer, never as "是".
            if (id == IDOK && (flags_ & 0x0F) != kMsgBoxOk) {
                EndModal(IDNO);
                return 0;
            }
            break;
        }
        case WM_DESTROY:
            Unregister();
            break;
        default:
            break;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}

int ShowDialogMsgBox(const std::wstring& text, const std::wstring& caption, HWND owner, unsigned flags,
                     bool measureRtf) {
    CDlgMsgBox box(owner, text, caption, flags);
    box.measureRtf_ = measureRtf;
    INT_PTR result = box.RunModal();
    return result == -1 ? kMsgBoxResultCancel : static_cast<int>(result);
}

void InstallMsgBox() { SetMsgBoxImpl(&ShowDialogMsgBox); }
