// The search dialog: suggestions from the book's labels, the search itself and opening a result.
#include "CDlgSearch.h"

#include "CDlgDiary.h"
#include "PageSearch.h"
#include "SqlFunctions.h"
#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

// ComboEditProc is static and has no object to ask, so the edit's earlier procedure travels with
// the window as this property.
const wchar_t kPrevProcProp[] = L"PenwellSearchEditProc";
constexpr int kViewGap = 7;

}  // namespace

CDlgSearch::CDlgSearch() : CDlg(kTemplate, nullptr) {}

// Destroying the window here, while view_ and this class's overrides still exist, keeps messages
// sent during the destruction from reaching a half-destroyed object.
CDlgSearch::~CDlgSearch() {
    if (::IsWindow(Handle())) Destroy();
}

void CDlgSearch::SetDiary(CDlgDiary* diary) {
    diary_ = diary;
    SetOwnerWnd(diary ? diary->Handle() : nullptr);
}

void CDlgSearch::ShowForDiary() {
    if (!diary_) return;
    const HWND page = diary_->Handle();
    // Only the first call creates and centres the window. Later calls just show it, so it
    // reappears where the user left it.
    if (!Handle()) {
        SetOwner(page);
        if (!CreateModeless()) return;
        // Centred in screen coordinates: a page from 100 to 900 and a dialog 300 wide give left =
        // 100 + (800 - 300) / 2 = 350.
        RECT p = {}, r = {};
        ::GetWindowRect(page, &p);
        ::GetWindowRect(Handle(), &r);
        ::SetWindowPos(Handle(), nullptr, p.left + ((p.right - p.left) - (r.right - r.left)) / 2,
                       p.top + ((p.bottom - p.top) - (r.bottom - r.top)) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!::IsWindowVisible(Handle())) ::ShowWindow(Handle(), SW_SHOW);
}

bool CDlgSearch::OnInitDialog() {
    CDlg::OnInitDialog();
    HWND self = Handle();
    HWND find = ::GetDlgItem(self, kFind);
    TCtrlImage(find, ::GetModuleHandleW(nullptr), kFindPng, 14, 4, 0, 102, g_AppColor);
    TCtrlLinearGradienBk(find, g_AppColor, 1, 1);
    FillSuggestions();
    HookComboEdit();
    HWND combo = ::GetDlgItem(self, kText);
    RECT c = {}, client = {};
    TToParentRect(&c, combo);
    ::GetClientRect(self, &client);
    // The list starts 7 pixels under the combo box, shares its left edge, runs to the client's
    // right edge and stops 7 pixels above the bottom.
    view_.CreateView(RECT{c.left, c.bottom + kViewGap, client.right, client.bottom - kViewGap}, self,
                     WS_CHILD | WS_VISIBLE);
    return true;
}

void CDlgSearch::FillSuggestions() {
    HWND combo = ::GetDlgItem(Handle(), kText);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The list was emptied first, so without a book no suggestions of an earlier one remain.
    if (!diary_ || !diary_->Stores().book) return;
    SqlRows rows;
    QueryRows(*diary_->Stores().book,
              {L"select distinct DispLabel from T_PageLabelS order by DispLabel ASC ", {}}, rows, Handle(), false);
    for (const SqlRow& row : rows)
        if (!row.empty() && !row[0].empty())
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row[0].c_str()));
}

// Enter in the combo box's edit runs the search: the program's message loop does no dialog navigation.
void CDlgSearch::HookComboEdit() {
    HWND edit = ::FindWindowExW(::GetDlgItem(Handle(), kText), nullptr, L"Edit", nullptr);
    // The property also marks an edit that is already hooked. A second hook would store
    // ComboEditProc as its own predecessor, and each message would then call itself without end.
    if (!edit || ::GetPropW(edit, kPrevProcProp)) return;
    const LONG_PTR previous = ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc));
    ::SetPropW(edit, kPrevProcProp, reinterpret_cast<HANDLE>(previous));
}

LRESULT CALLBACK CDlgSearch::ComboEditProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = reinterpret_cast<WNDPROC>(::GetPropW(wnd, kPrevProcProp));
    // One press of Enter arrives as WM_KEYDOWN and then as WM_CHAR. The first runs the search, the
    // second is only swallowed. While the list is dropped down both go on to the edit, so Enter
    // can still pick a suggestion.
    const bool enter = (msg == WM_KEYDOWN && wParam == VK_RETURN) || (msg == WM_CHAR && wParam == L'\r');
    if (enter && !::SendMessageW(::GetParent(wnd), CB_GETDROPPEDSTATE, 0, 0)) {
        HWND dialog = ::GetParent(::GetParent(wnd));
        if (msg == WM_KEYDOWN)
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFind, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dialog, kFind)));
        return 0;  // the Enter character itself is not typed (no beep)
    }
    // The edit's last message: the hook is undone here, yet the call below still works because
    // `previous` was read on entry.
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(wnd, kPrevProcProp);
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    return previous ? ::CallWindowProcW(previous, wnd, msg, wParam, lParam) : ::DefWindowProcW(wnd, msg, wParam, lParam);
}

void CDlgSearch::OnSearch() {
    const std::wstring text = GetItemText(Handle(), kText, false);
    if (text.empty() || !diary_ || !diary_->Stores().book) return;
    std::vector<PageSearchResult> results;
    // Empty text, no book or a failed search returns before ClearItems, so the earlier results
    // stay on view.
    if (!SearchPages(*diary_->Stores().book, text, Handle(), true, results)) return;
    view_.ClearItems();
    // AddResult measures and stores a result but gives it no position; LayoutItems stacks them, so
    // one Relayout after the loop is enough.
    for (const PageSearchResult& r : results) view_.AddResult(r.snippets, r.pageIdt, r.date);
    view_.Relayout();
    TDoInvalidateAndPaint(view_.Handle(), 0, 0, 0, 0);
}

void CDlgSearch::OnResultChosen() {
    SearchResultItem item;
    // Works on a copy of the item, so the list may change while the page opens. A key that matches
    // no result opens nothing.
    if (diary_ && view_.FindResult(view_.GetSelectedKey(), item)) diary_->OpenPageById(item.pageIdt);
}

// Hides instead of destroying: text, results and position are kept for the next ShowForDiary.
void CDlgSearch::OnCancel() { ::ShowWindow(Handle(), SW_HIDE); }

bool CDlgSearch::OnCommand(UINT id, UINT code, HWND control) {
    if (id == kFind) {
        OnSearch();
        return true;
    }
    return CDlg::OnCommand(id, code, control);
}

LRESULT CDlgSearch::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The sender's handle is compared so that the same message from another view goes to the base
    // class.
    if (msg == WM_PENWELL_ITEMCHOSEN && reinterpret_cast<HWND>(wParam) == view_.Handle()) {
        OnResultChosen();
        return 0;
    }
    return CDlg::WindowProc(msg, wParam, lParam);
}
