#include "CWndRichEdit.h"

#include "AppFiles.h"
#include "CDlgDiary.h"
#include "CDlgMenuRichEdit.h"
#include "DbNames.h"
#include "MsgBox.h"
#include "NumberText.h"
#include "PageFiles.h"
#include "PictureChooser.h"
#include "SqlFunctions.h"
#include "VantleApi.h"

namespace {

constexpr UINT_PTR kFocusTimer = 3432;
constexpr UINT kFocusCheckMs = 500;
constexpr UINT kMoveSizeFrame = 8;

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

bool IsDirectChildOf(HWND wnd, HWND parent) {
    return wnd && (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) && ::GetParent(wnd) == parent;
}

}  // namespace

CWndRichEdit::CWndRichEdit(CDlgDiary* page)
    : page_(page), idt_(MakeUniqueFileName(L"RichEdit_", L"", L"", L"")) {}

CWndRichEdit::~CWndRichEdit() {
    *alive_ = false;
    // The window outlives this part of the object while the base destroys it: the tool bar lets go first.
    if (Handle()) DetachToolBarBox(Handle());
}

bool CWndRichEdit::CreateOnPage(HWND page, const RECT& r, DWORD style) {
    return Create(0, L"TRichEdit", L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, page, nullptr);
}

void CWndRichEdit::HideToolBar() { g_RichEditToolBar.HideFor(Handle()); }

// Shown and serving this box.
bool CWndRichEdit::ToolBarShown() const {
    HWND bar = g_RichEditToolBar.Handle();
    return bar && ::IsWindowVisible(bar) && g_RichEditToolBar.TargetBox() == Handle();
}

void CWndRichEdit::ShowToolBar() { g_RichEditToolBar.ShowFor(Handle()); }

bool CWndRichEdit::PickerShownAt(DWORD time) const {
    return ToolBarShown() && g_RichEditToolBar.PickerShownAt(time);
}

void CWndRichEdit::TakeLastRect() { ::GetWindowRect(Handle(), &lastRect_); }

void CWndRichEdit::EndEdit() {
    HideToolBar();
    // Disabling the box takes its focus away, which asks again: one end at a time. While the page
    // destroys its items nothing is saved or deleted from here; the page ended the edits before.
    if (deleting_ || ending_ || !::IsWindow(Handle())) return;
    if (page_ && page_->ItemsBeingDestroyed()) return;
    ending_ = true;
    ::KillTimer(Handle(), kFocusTimer);
    if (TRichEditIsEmpty(Handle())) {
        // The page deletes this object: nothing of it is touched once it is asked.
        deleting_ = true;
        DeleteThroughPage();
        return;
    }
    ::EnableWindow(Handle(), FALSE);
    TRichEditSetNoSel(Handle());
    TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
    if (page_) page_->SaveTextBox(idt_);
    ending_ = false;
}

void CWndRichEdit::AskDelete() {
    modalOpen_ = true;
    HideToolBar();
    HWND owner = page_ ? page_->Handle() : nullptr;
    const std::shared_ptr<bool> alive = alive_;
    const int answer = ShowMsgBox(L"确定要删除吗？", L"Penwell", owner, kMsgBoxYesNo | kMsgBoxIconQuestion);
    if (!*alive || !::IsWindow(Handle())) return;  // the page's items went while the question was open
    if (answer == kMsgBoxResultYes) {
        deleting_ = true;
        DeleteThroughPage();
        return;
    }
    modalOpen_ = false;
    ::SetFocus(Handle());
}

void CWndRichEdit::DeleteThroughPage() {
    // Copies first: the page may free this object before it returns.
    CDlgDiary* page = page_;
    const std::wstring idt = idt_;
    if (page) page->DeleteTextBox(idt);
}

void CWndRichEdit::InsertPicture() {
    modalOpen_ = true;
    HideToolBar();
    const std::shared_ptr<bool> alive = alive_;
    const std::wstring path = AskPictureFile(Handle());
    if (!*alive || !::IsWindow(Handle())) return;  // the page's items went while the dialog was open
    if (!path.empty()) TRichEditInsertImage(Handle(), path.c_str());
    modalOpen_ = false;
    ::SetFocus(Handle());
}

void CWndRichEdit::StoreFlag(const wchar_t* column, bool on) {
    if (!page_ || !page_->Stores().book) return;
    SetRecord(*page_->Stores().book, db::col::kIdt, db::kRichEditS, db::col::kIdt, idt_, Handle(),
              {{column, IntToText(on ? 1 : 0)}});
}

void CWndRichEdit::StoreAutoChangeLine(bool on) { StoreFlag(db::col::kAutoChangeLine, on); }
void CWndRichEdit::StoreAutoExternWH(bool on) { StoreFlag(db::col::kAutoExternWH, on); }
void CWndRichEdit::StoreEnableUrl(bool on) { StoreFlag(db::col::kIsEnableUrl, on); }

bool CWndRichEdit::KeepsEditing(HWND focus) const {
    if (focus == Handle() || IsDirectChildOf(focus, Handle())) return true;
    return focus && g_RichEditToolBar.IsOwnWindow(focus);
}

void CWndRichEdit::OnFocusLost(HWND newFocus) {
    if (modalOpen_ || newFocus == Handle()) return;
    if (KeepsEditing(newFocus)) {
        ::SetTimer(Handle(), kFocusTimer, kFocusCheckMs, nullptr);
        return;
    }
    EndEdit();
}

void CWndRichEdit::CheckFocus() {
    if (modalOpen_) return;
    if (!::IsWindowEnabled(Handle())) {  // a tick left over from an edit that has ended already
        ::KillTimer(Handle(), kFocusTimer);
        return;
    }
    if (KeepsEditing(::GetFocus()) || g_RichEditToolBar.IsBusy()) return;
    ::KillTimer(Handle(), kFocusTimer);
    EndEdit();
}

LRESULT CWndRichEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            if (Default(msg, wParam, lParam) == -1) return -1;
            TSubWndAddType(Handle(), kMoveSizeFrame);
            TSubMoveSizeOnlyShow(Handle(), TRUE);
            CSqlite* user = page_ ? page_->Stores().user : nullptr;
            if (user && user->IsOpen()) {
                const std::wstring face = Trimmed(SysConfGet(*user, db::key::kDefRichEditFont, Handle()));
                if (!face.empty()) TRichEditSetFontName(Handle(), face.c_str());
                const std::wstring size = Trimmed(SysConfGet(*user, db::key::kDefRichEditFontSize, Handle()));
                if (!size.empty() && StoredInt(size) > 0) TRichEditSetFontSize(Handle(), StoredInt(size));
            }
            g_RichEditToolBar.EnsureWindow(::GetParent(Handle()));
            AttachToolBarBox(Handle(), this);
            TakeLastRect();
            return 0;
        }
        case WM_DESTROY:
            DetachToolBarBox(Handle());
            break;
        case WM_KILLFOCUS: {
            LRESULT r = Default(msg, wParam, lParam);
            OnFocusLost(reinterpret_cast<HWND>(wParam));  // may end with the box deleted: nothing after it
            return r;
        }
        case WM_TIMER:
            if (wParam == kFocusTimer) {
                CheckFocus();
                return 0;
            }
            break;
        case WM_KEYDOWN:
            // An Esc pressed while the tool bar's colour picker still showed was meant for it, also when the
            // picker closed before the key came out of the queue (the key's time, not its character's, tells).
            if (wParam == VK_ESCAPE) escapeForPicker_ = PickerShownAt(static_cast<DWORD>(::GetMessageTime()));
            break;
        case WM_CHAR: {
            // Esc first closes the tool bar's colour picker, which leaves the keyboard with the box while it is open.
            if (wParam == 27 && (escapeForPicker_ || PickerShownAt(::GetTickCount()))) {
                escapeForPicker_ = false;
                g_RichEditToolBar.CloseColorPicker();
                return 0;
            }
            LRESULT r = Default(msg, wParam, lParam);
            if (wParam == 27 && ::IsWindowEnabled(Handle())) EndEdit();  // only an edit in progress ends
            return r;
        }
        case WM_CONTEXTMENU:
            if (ToolBarShown()) HideToolBar();
            else ShowToolBar();
            return 0;
        case WM_NCHITTEST: {
            LRESULT r = Default(msg, wParam, lParam);
            return (r == HTTOP || r == HTTOPLEFT || r == HTTOPRIGHT) ? HTCAPTION : r;
        }
        case WM_MOVE: {
            LRESULT r = Default(msg, wParam, lParam);
            if (ToolBarShown()) ShowToolBar();
            TakeLastRect();
            return r;
        }
        case WM_SIZE: {
            LRESULT r = classlib::Window::WindowProc(msg, wParam, lParam);
            if (ToolBarShown()) ShowToolBar();
            return r;
        }
        case WM_ENTERSIZEMOVE:
            TakeLastRect();
            break;
        case WM_EXITSIZEMOVE: {
            LRESULT r = Default(msg, wParam, lParam);
            RECT now;
            ::GetWindowRect(Handle(), &now);
            if (now.right - now.left != lastRect_.right - lastRect_.left ||
                now.bottom - now.top != lastRect_.bottom - lastRect_.top) {
                TRichEditEnableAutoExternWH(Handle(), FALSE);
                StoreAutoExternWH(false);
            }
            return r;
        }
        case WM_LBUTTONUP: {
            LRESULT r = Default(msg, wParam, lParam);
            if (ToolBarShown()) g_RichEditToolBar.Refresh();
            return r;
        }
        case WM_KEYUP: {
            LRESULT r = Default(msg, wParam, lParam);
            const bool moveKey = wParam >= VK_END && wParam <= VK_DOWN;
            if ((moveKey || (::GetKeyState(VK_CONTROL) & 0x8000)) && ToolBarShown()) g_RichEditToolBar.Refresh();
            return r;
        }
        case WM_ENABLE: {
            LRESULT r = Default(msg, wParam, lParam);
            CSqlite* user = page_ ? page_->Stores().user : nullptr;
            if (wParam && user && user->IsOpen() &&
                StoredInt(SysConfGet(*user, db::key::kEnableShowRichEditTool, Handle())) != 0)
                ShowToolBar();
            return r;
        }
        default:
            break;
    }
    return classlib::Window::WindowProc(msg, wParam, lParam);
}
