// The label pop-up: the catalogue of used labels, adding a label to the page, the colour for new labels.
#include "CDlgLabelManagerMenu.h"

#include <algorithm>
#include <cwchar>

#include "CDlgColorSel.h"
#include "DbNames.h"
#include "MenuHold.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "TextUtils.h"
#include "ThemeColors.h"
#include "VantleApi.h"

// The whole text must be a decimal number that fits 32 bits. "4278190335" gives 0xFF0000FF; "12x"
// stops at the x and "4294967296" is too large, so both give the theme colour. A leading minus is
// tested separately because wcstoull accepts a sign and wraps the value.
DWORD StoredLabelColor(const std::wstring& text) {
    if (text.empty()) return g_AppColor;
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
    if (!end || *end || text[0] == L'-' || value == 0 || value > 0xFFFFFFFFull) return g_AppColor;
    return static_cast<DWORD>(value);
}

CDlgLabelManagerMenu::CDlgLabelManagerMenu(HWND owner, const std::wstring& pageIdt)
    : CDlgMenu(kTemplate, owner, false), view_(CLabelView::kPlusMark | CLabelView::kCrossMark), pageIdt_(pageIdt) {}

bool CDlgLabelManagerMenu::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    HWND self = Handle();
    RECT client;
    ::GetClientRect(self, &client);
    RECT heading = {};
    TToParentRect(&heading, ::GetDlgItem(self, kHeading));
    // The view must exist before LoadUsedLabels, which fills it and then sets its final place.
    view_.CreateView({7, heading.bottom, client.right - 5, heading.bottom + 7}, self, WS_CHILD | WS_VISIBLE);
    LoadUsedLabels();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    HWND headingWnd = ::GetDlgItem(self, kHeading);
    TCtrlImage(headingWnd, module, 160, 13, 0, 0, 102, g_AppColor);
    TCtrlUnline(headingWnd, g_AppColor, 1, 0, -1, 103);
    HWND edit = ::GetDlgItem(self, kEdit);
    TCtrlUnline(edit, g_AppColor, 1, 0, 1, 103);
    TEditSetDefShowText(edit, L"添加新的标签...");
    HWND add = ::GetDlgItem(self, kAdd);
    TCtrlImage(add, module, 161, 14, 4, 0, 102, g_AppColor);
    TCtrlLinearGradienBk(add, g_AppColor, 0, 1);
    ::SetWindowTextW(self, L"LabelManagerMenu");
    newColor_ = g_AppColor;
    if (book_ && book_->IsOpen()) {
        const std::wstring stored = SysConfGet(*book_, db::key::kLabelColor, self);
        // A stored "0" means that no fixed colour was chosen, so the theme colour set above stays.
        if (!stored.empty() && stored != L"0") newColor_ = StoredLabelColor(stored);
    }
    TCtrlBkColor(::GetDlgItem(self, kSwatch), newColor_, 1);
    return true;
}

// Can be called before the window exists and then does nothing. Without an open book the view is
// emptied and laid out all the same.
void CDlgLabelManagerMenu::LoadUsedLabels() {
    HWND self = Handle();
    if (!self || !view_.Handle()) return;
    view_.ClearItems();
    SqlRows rows;
    if (book_ && book_->IsOpen())
        QueryRows(*book_, {L"select Disp,Color from T_LabelS order by UpdateDateTime DESC, rowid DESC", {}}, rows,
                  self, false);
    for (const SqlRow& row : rows)
        if (!row.empty()) view_.AddLabel(row[0], StoredLabelColor(row.size() > 1 ? row[1] : L""));
    PlaceLabelViewBelow(self, view_, kHeading);
    TDoInvalidateAndPaint(self, 0, 0, 0, 0);
}

// The catalogue row is keyed by the label's text, so typing a known label addresses its existing
// row with the new colour and time. The new time is also what brings it to the front of the list.
void CDlgLabelManagerMenu::AddTyped() {
    const std::wstring text = GetItemText(Handle(), kEdit, true);
    if (text.empty() || !book_) return;
    ScopedMenuHold hold(*this);  // a failed write shows its box over the pop-up
    const std::wstring now = GetNowText();
    SetRecord(*book_, db::col::kDisp, db::kLabelS, db::col::kDisp, text, Handle(),
              {{db::col::kColor, std::to_wstring(newColor_)}, {db::col::kUpdateDateTime, now}});
    LoadUsedLabels();
    ApplyToPage(text, newColor_);
}

// The key is page and text together. The colour is copied into the page's row, so a later change
// in the catalogue does not recolour labels already applied. The callback runs only after a
// successful write. AddTyped and OnLabelClick already hold the pop-up when they call this, so
// holds have to nest.
void CDlgLabelManagerMenu::ApplyToPage(const std::wstring& text, DWORD argb) {
    if (!book_ || pageIdt_.empty()) return;
    ScopedMenuHold hold(*this);
    const bool done = SetRecordByKeys(*book_, db::col::kID, db::kPageLabelS, {db::col::kIdtPage, db::col::kDispLabel},
                                      {pageIdt_, text}, Handle(),
                                      {{db::col::kIdtPage, pageIdt_},
                                       {db::col::kDispLabel, text},
                                       {db::col::kColor, std::to_wstring(argb)},
                                       {db::col::kUpdateDateTime, GetNowText()}});
    if (done && onPageLabels_) onPageLabels_();
}

// The cross removes the label from the catalogue only; pages that carry it keep their own rows.
// The plus applies it to the page in the colour it has here.
void CDlgLabelManagerMenu::OnLabelClick(int area, int index) {
    LabelItem item;
    if (!view_.GetLabelItem(index, &item) || !book_) return;
    ScopedMenuHold hold(*this);
    if (area == CLabelView::kCrossMark) {
        DeleteRecords(*book_, db::kLabelS, Handle(), {{db::col::kDisp, item.text}});
        LoadUsedLabels();
    } else if (area == CLabelView::kPlusMark) {
        ApplyToPage(item.text, item.normalColor);
    }
}

void CDlgLabelManagerMenu::OpenColorPicker() {
    ScopedMenuHold hold(*this);
    // The leading :: is required, since the member of the same name hides the free function. The
    // previous handle is passed in, and the result is kept for IsStayOpen and the own-window test.
    colorPicker_ = ::OpenColorPicker(Handle(), ::GetDlgItem(Handle(), kSwatch), true, colorPicker_);
}

// 0 is kept as chosen, in newColor_ and in the settings, while the swatch shows the theme colour
// for it. A label added then is stored with "0" and is read back in whatever theme colour applies
// at that time.
void CDlgLabelManagerMenu::OnColorChosen(DWORD argb) {
    newColor_ = argb;
    HWND swatch = ::GetDlgItem(Handle(), kSwatch);
    TCtrlBkColor(swatch, argb ? argb : g_AppColor, 1);
    TDoInvalidateAndPaint(swatch, 0, 0, 0, 0);
    ScopedMenuHold hold(*this);
    if (book_) SysConfSet(*book_, db::key::kLabelColor, std::to_wstring(argb), Handle());
}

// A picker that is being held open holds this pop-up open as well. Its handle may be out of date,
// so it is tested before use.
bool CDlgLabelManagerMenu::IsStayOpen() {
    if (stayOpen_) return true;
    if (colorPicker_ && ::IsWindow(colorPicker_))
        if (auto* picker = dynamic_cast<CDlgMenu*>(classlib::Window::FromHandle(colorPicker_)))
            return picker->IsStayOpen();
    return false;
}

bool CDlgLabelManagerMenu::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
        case kAdd: AddTyped(); return true;
        case kSwatch: OpenColorPicker(); return true;
        default: return CDlgMenu::OnCommand(id, code, control);
    }
}

LRESULT CDlgLabelManagerMenu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PENWELL_LABELCLICK:
            OnLabelClick(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case WM_PENWELL_COLORCHOSEN:
            OnColorChosen(static_cast<DWORD>(wParam));
            return 0;
        // Answering 1 claims the window in lParam as the pop-up's own. The colour picker is
        // claimed, and while the pop-up is held open so is every live window; otherwise the base
        // class decides.
        case WM_PENWELL_ISOWNWND: {
            HWND about = reinterpret_cast<HWND>(lParam);
            if (!about || !::IsWindow(about)) return 0;
            if (about == colorPicker_ || IsStayOpen()) return 1;
            return CDlgMenu::WindowProc(msg, wParam, lParam);
        }
        default:
            return CDlgMenu::WindowProc(msg, wParam, lParam);
    }
}
