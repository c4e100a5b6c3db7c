#include "CWndRichEdit.h"

#include "AppFiles.h"
#include "CDlgDiary.h"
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

RichEditToolBarHooks g_toolBar;

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

bool IsDirectChildOf(HWND wnd, HWND parent) {
    return wnd && (::GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CHILD) && ::GetParent(wnd) == parent;
}

}  // namespace

void SetRichEditToolBarHooks(const RichEditToolBarHooks& hooks) { g_toolBar = hooks; }
const RichEditToolBarHooks& GetRichEditToolBarHooks() { return g_toolBar; }

CWndRichEdit::CWndRichEdit(CDlgDiary* page)
    : page_(page), idt_(MakeUniqueFileName(L"RichEdit_", L"", L"", L"")) {}

bool CWndRichEdit::CreateOnPage(HWND page, const RECT& r, DWORD style) {
    return Create(0, L"TRichEdit", L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, page, nullptr);
}

void CWndRichEdit::HideToolBar() {
    if (g_toolBar.hide) g_toolBar.hide();
}

bool CWndRichEdit::ToolBarShown() const { return g_toolBar.isShown && g_toolBar.isShown(); }

void CWndRichEdit::ShowToolBar() {
    if (g_toolBar.show) g_toolBar.show(this);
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
        deleting_ = true;
        if (page_) page_->DeleteTextBox(idt_);  // the page keeps this object until the message is handled
        ending_ = false;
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
    if (ShowMsgBox(L"确定要删除吗？", L"Lisket", owner, kMsgBoxYesNo | kMsgBoxIconQuestion) == kMsgBoxResultYes) {
        deleting_ = true;
        if (page_) page_->DeleteTextBox(idt_);
        return;
    }
    modalOpen_ = false;
    ::SetFocus(Handle());
}

void CWndRichEdit::InsertPicture() {
    modalOpen_ = true;
    HideToolBar();
    const std::wstring path = ChoosePictureFile(Handle());
    if (!path.empty()) TRichEditInsertImage(Handle(), path.c_str());
    modalOpen_ = false;
    ::SetFocus(Handle());
}

void CWndRichEdit::StoreFlag(const wchar_t* column, BOOL on) {
    if (!page_ || !page_->Stores().book) return;
    SetRecord(*page_->Stores().book, db::col::kIdt, db::kRichEditS, db::col::kIdt, idt_, Handle(),
              {{column, IntToText(on ? 1 : 0)}});
}

void CWndRichEdit::StoreAutoChangeLine(BOOL on) { StoreFlag(db::col::kAutoChangeLine, on); }
void CWndRichEdit::StoreAutoExternWH(BOOL on) { StoreFlag(db::col::kAutoExternWH, on); }
void CWndRichEdit::StoreEnableUrl(BOOL on) { StoreFlag(db::col::kIsEnableUrl, on); }

bool CWndRichEdit::KeepsEditing(HWND focus) const {
    if (focus == Handle() || IsDirectChildOf(focus, Handle())) return true;
    return g_toolBar.ownsWindow && g_toolBar.ownsWindow(focus);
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
    if (KeepsEditing(::GetFocus()) || (g_toolBar.isBusy && g_toolBar.isBusy())) return;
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
            if (g_toolBar.create) g_toolBar.create(::GetParent(Handle()));
            TakeLastRect();
            return 0;
        }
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
        case WM_CHAR: {
            LRESULT r = Default(msg, wParam, lParam);
            if (wParam == 27) EndEdit();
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
                StoreAutoExternWH(FALSE);
            }
            return r;
        }
        case WM_LBUTTONUP: {
            LRESULT r = Default(msg, wParam, lParam);
            if (ToolBarShown() && g_toolBar.refresh) g_toolBar.refresh(this);
            return r;
        }
        case WM_KEYUP: {
            LRESULT r = Default(msg, wParam, lParam);
            const bool moveKey = wParam >= VK_END && wParam <= VK_DOWN;
            if ((moveKey || (::GetKeyState(VK_CONTROL) & 0x8000)) && ToolBarShown() && g_toolBar.refresh)
                g_toolBar.refresh(this);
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
