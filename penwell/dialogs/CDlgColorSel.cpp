/*
 * Runs a pop-up colour picker whose cells are drawn and hit-tested by hand, beside buttons for the
 * system colour dialog and for no colour. WM_INITDIALOG builds the recent, theme and standard
 * cells below the first label; painting, hovering and clicking all read those same rectangles. A
 * picked colour first goes through RecordColor, which reorders the recent list and T_ColorHistory,
 * and is then posted to the owner as WM_PENWELL_COLORCHOSEN. stayOpen_ holds the picker open while
 * another dialog may take the activation. OpenColorPicker sets its options before it creates the
 * window, because initialisation reads them.
 */
#include "CDlgColorSel.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "SqlFunctions.h"
#include "TextUtils.h"
#include "ThemeColors.h"
#include "VantleDc.h"

namespace {

// Colours are 0xAARRGGBB, one inner list per grid row. PaintClientPart draws only when exactly 60
// theme cells exist and outlines rows 1 to 5 as one block, so a change of the table's size must be
// made there too.
const DWORD kTheme[6][10] = {
    {0xFF000000, 0xFFEEECE1, 0xFF1F497D, 0xFF4F81BD, 0xFFC0504D, 0xFF9BBB59, 0xFF8064A2, 0xFF4BACC6, 0xFFF79646,
     0xFFFFFFFF},
    {0xFF7F7F7F, 0xFFDDD9C3, 0xFFC6D9F0, 0xFFDBE5F1, 0xFFF2DCDB, 0xFFEBF1DD, 0xFFE5E0EC, 0xFFDBEEF3, 0xFFFDEADA,
     0xFFF2F2F2},
    {0xFF595959, 0xFFC4BD97, 0xFF8DB3E2, 0xFFB8CCE4, 0xFFE5B9B7, 0xFFD7E3BC, 0xFFCCC1D9, 0xFFB7DDE8, 0xFFFBD5B5,
     0xFFD8D8D8},
    {0xFF3F3F3F, 0xFF938953, 0xFF548DD4, 0xFF95B3D7, 0xFFD99694, 0xFFC3D69B, 0xFFB2A2C7, 0xFF92CDDC, 0xFFFAC08F,
     0xFFBFBFBF},
    {0xFF262626, 0xFF494429, 0xFF17365D, 0xFF366092, 0xFF953734, 0xFF76923C, 0xFF5F497A, 0xFF31859B, 0xFFE56C09,
     0xFFA5A5A5},
    {0xFF0C0C0C, 0xFF1D1B10, 0xFF0F243E, 0xFF244061, 0xFF632423, 0xFF4F6128, 0xFF3F3151, 0xFF205867, 0xFF974806,
     0xFF7F7F7F},
};
const DWORD kStandard[10] = {0xFFC00000, 0xFFFF0000, 0xFFFFC000, 0xFFFFFF00, 0xFF92D050,
                             0xFF00B050, 0xFF00B0F0, 0xFF0070C0, 0xFF002060, 0xFF7030A0};
// Offsets below BaseY. Row 0 stands apart; rows 1 to 5 are 15 pixels apart, which equals kCell, so
// their cells touch without a gap.
const int kThemeRows[6] = {57, 80, 95, 110, 125, 140};
constexpr int kRecentRow = 7, kStandardRow = 192;
constexpr DWORD kGrey = 0xFFE2E4E7;

// Borrowed, not owned, and shared by all pickers. While it is null, recent colours last only as
// long as the picker that collected them.
CSqlite* g_historyDb = nullptr;

bool SystemChooseColor(HWND owner, COLORREF* color) {
    // Static, so the custom colours a user mixes are still there the next time the dialog opens in
    // this process.
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc = {sizeof(cc)};
    cc.hwndOwner = owner;
    cc.rgbResult = *color;
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    // False means cancelled or failed; the caller's colour is then left as it was.
    if (!::ChooseColorW(&cc)) return false;
    *color = cc.rgbResult;
    return true;
}
CDlgColorSel::ChooseColorFn g_choose = &SystemChooseColor;

// Columns repeat every 22 pixels and a cell is 15 wide, which leaves a gap of 7. Column 3 starts
// at 17 + 3 * 22 = 83 and ends before 98.
RECT CellAt(int column, int y) {
    const int x = CDlgColorSel::kFirstColumn + column * CDlgColorSel::kPitch;
    return {x, y, x + CDlgColorSel::kCell, y + CDlgColorSel::kCell};
}

// Draws a 1-pixel outline just inside r.
void Outline(HDC dc, DWORD argb, const RECT& r) {
    TGdiPlusFillRectangle(dc, argb, r.left, r.top, r.right, r.top + 1);
    TGdiPlusFillRectangle(dc, argb, r.left, r.bottom - 1, r.right, r.bottom);
    TGdiPlusFillRectangle(dc, argb, r.left, r.top, r.left + 1, r.bottom);
    TGdiPlusFillRectangle(dc, argb, r.right - 1, r.top, r.right, r.bottom);
}

}  // namespace

void CDlgColorSel::SetHistoryDb(CSqlite* db) { g_historyDb = db; }
// Null puts the system dialog back, so g_choose can be called without a check.
void CDlgColorSel::SetChooseColor(ChooseColorFn fn) { g_choose = fn ? fn : &SystemChooseColor; }

// Create it with new: the true passed to CDlgMenu makes OnFinalRelease delete the object. The
// owner is also the window that receives the choice.
CDlgColorSel::CDlgColorSel(HWND owner)
    : CDlgMenu(kTemplate, owner, true), cursor_(::LoadCursorW(nullptr, IDC_HAND)), notifyWnd_(owner) {
    firstRatio_ = 0.0;
    secondRatio_ = 1.0;
    orientation_ = 1;
}

// The bottom of the recent label is the origin for every row of cells. Without that label the
// result is 0 and the rows count from the top.
int CDlgColorSel::BaseY() const {
    RECT r = {};
    HWND label = ::GetDlgItem(Handle(), kRecentLabel);
    if (label) TToParentRect(&r, label);
    return r.bottom;
}

bool CDlgColorSel::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    HWND wnd = Handle();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    const int labels[3] = {kRecentLabel, kThemeLabel, kStandardLabel};
    const UINT labelIcons[3] = {138, 139, 140};
    for (int i = 0; i < 3; ++i) {
        HWND label = ::GetDlgItem(wnd, labels[i]);
        TCtrlImage(label, module, labelIcons[i], 14, 0, 0, 102, g_AppColor);
        TCtrlUnline(label, g_AppColor, 1, 0, -1, 103);
    }
    TCtrlUnline(::GetDlgItem(wnd, kSeparator), g_AppColor, 1, 0, -1, 103);
    const int buttons[2] = {kMoreColors, kNoColor};
    const UINT buttonIcons[2] = {141, 224};
    for (int i = 0; i < 2; ++i) {
        HWND b = ::GetDlgItem(wnd, buttons[i]);
        TCtrlImage(b, module, buttonIcons[i], 14, 0, 0, 102, g_AppColor);
        TCtrlMenuBk(b, g_AppColor, 1, 1);
    }
    // Done during initialisation so that the window has its final height before
    // CDlgMenu::WindowProc places it at the anchor.
    ShowNoColorEntry();
    if (::IsRectEmpty(&Anchor())) {
        POINT p;
        ::GetCursorPos(&p);
        SetAnchor(this, p.x, p.y - 1, p.x + 7, p.y);
    }
    ::SetWindowTextW(wnd, L"ColorSel");
    // The dialog's default focus on a control would activate the picker.
    return takesActivation_;
}

void CDlgColorSel::ShowNoColorEntry() {
    HWND wnd = Handle();
    HWND b = ::GetDlgItem(wnd, kNoColor);
    if (!b) return;
    RECT br, wr;
    ::GetWindowRect(b, &br);
    ::GetWindowRect(wnd, &wr);
    const int h = br.bottom - br.top;
    // Tells whether the window still covers the button, so that a repeated call doesn't resize
    // twice. With the button at 280 to 300 and the window ending at 304, hiding moves the end to
    // 284; a second hide finds 284 < 300 and changes nothing, and showing brings back 304.
    const bool reaches = wr.bottom >= br.bottom;
    if (noColor_) {
        ::ShowWindow(b, SW_SHOWNA);
        if (!reaches) wr.bottom += h;
    } else {
        ::ShowWindow(b, SW_HIDE);
        if (reaches) wr.bottom -= h;
    }
    ::MoveWindow(wnd, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top, TRUE);
}

void CDlgColorSel::LoadRecent() {
    recent_.clear();
    if (!g_historyDb) return;
    SqlRows rows;
    // The newest come first, with ID deciding between equal times. The limit of 10 is kMaxRecent
    // written out and must change with it.
    if (!QueryRows(*g_historyDb, {L"select A,R,G,B from T_ColorHistory order by DateTime desc, ID desc limit 10", {}},
                   rows, Handle(), false))
        return;
    for (const SqlRow& row : rows) {
        if (row.size() != 4) continue;
        DWORD c = 0;
        // Shifts in A, R, G and B in column order: 255, 192, 0, 0 becomes 0xFFC00000. The mask
        // keeps an out-of-range number from spilling into its neighbours.
        for (const std::wstring& v : row) c = c << 8 | (static_cast<DWORD>(std::wcstol(v.c_str(), nullptr, 10)) & 0xFF);
        // The rectangle stays empty, and so can't be hit, until PlaceRecent fills it in.
        recent_.push_back({{}, c});
    }
}

void CDlgColorSel::PlaceRecent() {
    const int y = BaseY() + kRecentRow;
    for (size_t i = 0; i < recent_.size(); ++i) recent_[i].rect = CellAt(static_cast<int>(i), y);
}

void CDlgColorSel::PlaceCells() {
    const int y = BaseY();
    PlaceRecent();
    theme_.clear();
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 10; ++col) theme_.push_back({CellAt(col, y + kThemeRows[row]), kTheme[row][col]});
    standard_.clear();
    for (int col = 0; col < 10; ++col) standard_.push_back({CellAt(col, y + kStandardRow), kStandard[col]});
}

// Returns a copy, so the caller's cell survives a later reordering of recent_. PtInRect leaves out
// the right and bottom edges: in column 0, x = 31 hits and x = 32 falls in the gap.
ColorCell CDlgColorSel::HitTest(POINT p) const {
    for (const auto* list : {&recent_, &theme_, &standard_})
        for (const ColorCell& c : *list)
            if (::PtInRect(&c.rect, p)) return c;
    return {{}, 0};
}

int CDlgColorSel::PaintClientPart(int left, int top, int right, int bottom, HDC* target) {
    int result = CDlg::PaintClientPart(left, top, right, bottom, target);
    // Painting can come before PlaceCells has filled the lists; until then only the base's part is
    // drawn.
    if (theme_.size() != 60 || !target) return result;
    RECT client;
    ::GetClientRect(Handle(), &client);
    // Cells are drawn in client coordinates on a separate bitmap the size of the client area, and
    // only the requested part is blended onto the target at the end.
    VantleDc owned(TCreateColorHDC(Handle(), client.right, client.bottom, 0));
    HDC dc = owned.get();
    if (!dc) return result;
    auto framed = [&](const ColorCell& c) {
        Outline(dc, kGrey, c.rect);
        TGdiPlusFillRectangle(dc, c.argb, c.rect.left + 1, c.rect.top + 1, c.rect.right - 1, c.rect.bottom - 1);
    };
    for (const ColorCell& c : recent_) framed(c);
    for (int i = 0; i < 10; ++i) framed(theme_[i]);
    for (const ColorCell& c : standard_) framed(c);
    for (size_t i = 10; i < theme_.size(); ++i)
        TGdiPlusFillRectangle(dc, theme_[i].argb, theme_[i].rect.left, theme_[i].rect.top, theme_[i].rect.right,
                              theme_[i].rect.bottom);
    // The five touching rows share one outline per column, 5 * 15 = 75 pixels high. It is drawn
    // after the fills because it lies on the cells' outer pixels; the hover outline comes last so
    // that nothing covers it.
    const int y = BaseY() + kThemeRows[1];
    for (int col = 0; col < 10; ++col) {
        RECT column = CellAt(col, y);
        column.bottom = column.top + 5 * kCell;
        Outline(dc, kGrey, column);
    }
    if (!::IsRectEmpty(&hover_)) Outline(dc, g_AppColor, hover_);
    RECT area = {left, top, right, bottom}, met;
    // The target's origin is the requested area's corner, not the client's. For an area starting
    // at (100, 50), client point (100, 50) lands at (0, 0).
    if (::IntersectRect(&met, &client, &area))
        TAlphaBlend2(*target, met.left - left, met.top - top, met.right - met.left, met.bottom - met.top, dc, met.left,
                     met.top, 255);
    return result | 2;
}

// Posted, not sent, so the owner's handler doesn't run inside the picker's own click handling and
// may destroy the picker.
void CDlgColorSel::Post(DWORD argb) { ::PostMessageW(notifyWnd_, WM_PENWELL_COLORCHOSEN, argb, 0); }

void CDlgColorSel::RecordColor(DWORD c) {
    // Removing the colour before putting it in front keeps each colour in the list once.
    recent_.erase(std::remove_if(recent_.begin(), recent_.end(), [&](const ColorCell& x) { return x.argb == c; }),
                  recent_.end());
    recent_.insert(recent_.begin(), {{}, c});
    // The old value is put back at the end, because the kMoreColors path already holds the picker
    // open and still needs that after this returns.
    const bool wasOpen = stayOpen_;
    stayOpen_ = true;  // a message box must not close the picker
    HWND self = Handle();
    if (g_historyDb) {
        const std::wstring a = std::to_wstring(c >> 24 & 0xFF), r = std::to_wstring(c >> 16 & 0xFF),
                           g = std::to_wstring(c >> 8 & 0xFF), b = std::to_wstring(c & 0xFF);
        const std::wstring now = GetNowText();
        std::wstring id;
        // A known colour only gets a new DateTime, which moves it to the front without a second
        // row. 0xFFC00000 is looked up as 255, 192, 0, 0.
        if (QueryValue(*g_historyDb,
                       {L"select ID from T_ColorHistory where A = ? and R = ? and G = ? and B = ? order by ID limit 1",
                        {a, r, g, b}},
                       id, self, true) &&
            !id.empty())
            ExecSql(*g_historyDb, {L"update T_ColorHistory set DateTime = ? where ID = ?", {now, id}}, self, true);
        else
            ExecInsert(*g_historyDb,
                       {L"insert into T_ColorHistory (A, R, G, B, DateTime) values (?, ?, ?, ?, ?)", {a, r, g, b, now}},
                       self, true);
    }
    // At most one entry is dropped, since the list held no more than ten before the insert. The
    // delete sorts as LoadRecent does, so the rows it keeps are those the next picker loads.
    if (recent_.size() > static_cast<size_t>(kMaxRecent)) {
        recent_.resize(kMaxRecent);
        if (g_historyDb)
            ExecSql(*g_historyDb,
                    {L"delete from T_ColorHistory where ID NOT IN (select ID from T_ColorHistory order by DateTime "
                     L"DESC, ID DESC LIMIT 10)",
                     {}},
                    self, true);
    }
    stayOpen_ = wasOpen;
    PlaceRecent();
}

LRESULT CDlgColorSel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            LRESULT r = CDlgMenu::WindowProc(msg, wParam, lParam);
            // Cells come after the base's initialisation, and loading before placing, because
            // PlaceCells gives rectangles only to recent colours already in the list.
            LoadRecent();
            PlaceCells();
            return r;
        }
        case WM_MOUSEMOVE: {
            // The casts through short keep negative coordinates negative.
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ColorCell hit = HitTest(p);
            // Repaints only when the pointer enters another cell or a gap, not on each move.
            if (!::EqualRect(&hit.rect, &hover_)) {
                hover_ = hit.rect;
                ::SetCursor(::IsRectEmpty(&hover_) ? ::LoadCursorW(nullptr, IDC_ARROW) : cursor_);
                TDoInvalidateAndPaint(Handle(), 0, 0, 0, 0);
            }
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // The click itself still arrives, so a cell can be picked while the keyboard focus
            // stays in the other window.
            if (!takesActivation_) return MA_NOACTIVATE;
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == Handle()) {
                ::SetCursor(::IsRectEmpty(&hover_) ? ::LoadCursorW(nullptr, IDC_ARROW) : cursor_);
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN: {
            POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ColorCell hit = HitTest(p);
            if (!::IsRectEmpty(&hit.rect)) {
                chosen_ = hit.argb;
                RecordColor(hit.argb);
                Post(hit.argb);
            }
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kMoreColors && HIWORD(wParam) == BN_CLICKED) {
                stayOpen_ = true;
                // COLORREF keeps red in the low byte, so the channels are swapped here and back
                // below: 0xFFC00000 becomes 0x000000C0. The dialog has no alpha, so the result is
                // made opaque.
                COLORREF color = RGB(chosen_ >> 16 & 0xFF, chosen_ >> 8 & 0xFF, chosen_ & 0xFF);
                HWND self = Handle();
                if (g_choose(self, &color)) {
                    const DWORD argb = 0xFF000000 | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
                    chosen_ = argb;
                    RecordColor(argb);
                    Post(argb);
                }
                stayOpen_ = false;
                return 0;
            }
            if (LOWORD(wParam) == kNoColor && HIWORD(wParam) == BN_CLICKED) {
                // 0 stands for no colour; the table and dialog colours carry alpha 0xFF and can't
                // be mistaken for it. Neither chosen_ nor the history changes.
                Post(0);
                return 0;
            }
            break;
        default:
            break;
    }
    return CDlgMenu::WindowProc(msg, wParam, lParam);
}

HWND OpenColorPicker(HWND owner, HWND anchor, bool noColor, HWND previous, bool activate) {
    // The older picker may already have closed itself, so its handle is checked first.
    if (previous && ::IsWindow(previous)) ::DestroyWindow(previous);
    auto* picker = new CDlgColorSel(owner);
    picker->noColor_ = noColor;
    picker->takesActivation_ = activate;
    if (anchor) {
        RECT r;
        ::GetWindowRect(anchor, &r);
        CDlg::SetAnchor(picker, r.left, r.top, r.right, r.bottom);
    }
    // Held open while it shows: its own activation must not close it.
    picker->stayOpen_ = true;
    if (!picker->CreateModeless()) {
        delete picker;
        return nullptr;
    }
    HWND wnd = picker->Handle();
    if (activate) {
        ::ShowWindow(wnd, SW_SHOW);
    } else {
        ::SetWindowLongPtrW(wnd, GWL_EXSTYLE, ::GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
        ::ShowWindow(wnd, SW_SHOWNOACTIVATE);
        if (::IsWindow(wnd)) ::SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Showing can run handlers that destroy the window, and the picker object goes with it. The
    // object may be touched again only if the window still exists.
    if (!::IsWindow(wnd)) return nullptr;
    picker->stayOpen_ = false;
    return wnd;
}
