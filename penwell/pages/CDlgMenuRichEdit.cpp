/*
 * Runs one floating tool bar that formats whichever text box is being edited. ShowFor sets the
 * box, places the window and leads to Refresh, which copies the editor's state into the buttons
 * and fields. Commands go the other way: OnCommand looks the editor up again from the box handle
 * and changes it. The colour picker answers with a message that OnColorChosen applies to the
 * button remembered in colorTarget_. Both pickers count as part of the tool bar in IsOwnWindow,
 * and a change of box reaches them through SetTargetBox.
 */
#include "CDlgMenuRichEdit.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "CDlgColorSel.h"
#include "ChildWindows.h"
#include "Fonts.h"
#include "TextUtils.h"
#include "ThemeColors.h"
#include "ToolBarBox.h"
#include "WebSearch.h"

// The window behind this object is made later, by EnsureWindow, and made again if it has been
// destroyed.
CDlgMenuRichEdit g_RichEditToolBar;

namespace {

// One row per image button. OnInitDialog walks the table three times: for the images, for the
// check style and for the tips, so a button added here gets all of them.
struct ToolButton {
    int id;
    const wchar_t* tip;
    UINT png;
    int size;
    // Marks a button that shows an on/off state, kept in step with the editor by SetItemCheck.
    bool check;
};

// In the order the buttons are skinned.
const ToolButton kButtons[] = {
    {CDlgMenuRichEdit::kCut, L"剪切", 256, 14, false},
    {CDlgMenuRichEdit::kCopy, L"复制", 238, 14, false},
    {CDlgMenuRichEdit::kPaste, L"粘贴", 240, 14, false},
    {CDlgMenuRichEdit::kInsertPicture, L"插入图片", 211, 14, false},
    {CDlgMenuRichEdit::kWrap, L"自动换行", 246, 12, true},
    {CDlgMenuRichEdit::kAutoSize, L"自适应文本大小", 261, 15, true},
    {CDlgMenuRichEdit::kUndo, L"撤销", 271, 14, false},
    {CDlgMenuRichEdit::kRedo, L"重复", 269, 14, false},
    {CDlgMenuRichEdit::kBackspace, L"退格", 274, 12, false},
    {CDlgMenuRichEdit::kDeleteBox, L"删除编辑框", 162, 12, false},
    {CDlgMenuRichEdit::kSearch, L"百度搜索选择内容", 258, 14, false},
    {CDlgMenuRichEdit::kUrl, L"启用网址解析", 223, 14, true},
    {CDlgMenuRichEdit::kBold, L"粗体", 241, 10, true},
    {CDlgMenuRichEdit::kItalic, L"斜体", 255, 10, true},
    {CDlgMenuRichEdit::kUnderline, L"下划线", 250, 10, true},
    {CDlgMenuRichEdit::kStrike, L"删除线", 251, 12, true},
    {CDlgMenuRichEdit::kTextColor, L"文本颜色", 249, 16, false},
    {CDlgMenuRichEdit::kBackColor, L"高亮颜色", 252, 13, false},
    {CDlgMenuRichEdit::kClearFormat, L"清除格式", 267, 16, false},
    {CDlgMenuRichEdit::kLineIcon, L"段落图标", 216, 18, false},
    {CDlgMenuRichEdit::kGrow, L"增大字体", 254, 17, false},
    {CDlgMenuRichEdit::kShrink, L"减小字体", 248, 17, false},
};

// The first and last entries equal the limits that ApplyLineHeightText clamps to, 1 and 5.
const wchar_t* const kLineHeights[] = {L"1", L"1.15", L"1.5", L"2", L"3", L"4", L"5"};
// The last entry equals kMaxFontSize. Sizes between the entries, or below 8, can still be typed or
// reached with the grow and shrink buttons.
const wchar_t* const kFontSizes[] = {L"8",  L"9",  L"10", L"11", L"12", L"14", L"16", L"18",
                                     L"20", L"22", L"24", L"26", L"28", L"36", L"48", L"72"};

// The colour a button shows: a colour without alpha (no colour) shows as the theme colour.
DWORD ShownColor(DWORD argb) { return argb < 0x1000000 ? g_AppColor : argb; }

void SetText(HWND dialog, int id, const std::wstring& text) {
    if (HWND control = ::GetDlgItem(dialog, id)) ::SetWindowTextW(control, text.c_str());
}

}  // namespace

CDlgMenuRichEdit::CDlgMenuRichEdit() : CDlg(kTemplate, nullptr) {}

// A handle that no longer names a window counts as none, and the tool bar is made again for the
// page given now. A live window keeps the owner it was made with.
bool CDlgMenuRichEdit::EnsureWindow(HWND page) {
    if (Handle() && ::IsWindow(Handle())) return true;
    SetOwnerWnd(page);
    return CreateModeless();
}

void CDlgMenuRichEdit::SetTargetBox(HWND box) {
    if (box != target_) CloseColorPicker();  // its colour was meant for the box served before
    target_ = box;
    // The icon picker keeps its own copy of the target, so it has to follow each change made here.
    icons_.SetTargetBox(box);
}

void CDlgMenuRichEdit::ShowFor(HWND box) {
    if (!box || !::IsWindow(box)) return;
    if (!EnsureWindow(::GetParent(box))) return;
    // Set before the window is shown: the refresh on WM_SHOWWINDOW reads the target and would
    // otherwise copy the state of the box served before.
    SetTargetBox(box);
    RECT b;
    ::GetWindowRect(box, &b);
    HWND self = Handle();
    ::SetWindowPos(self, nullptr, b.left, b.bottom + 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read before ShowWindow, because afterwards the window is visible in either case.
    const bool wasShown = ::IsWindowVisible(self) != FALSE;
    ::ShowWindow(self, SW_SHOWNOACTIVATE);
    ::SetWindowPos(self, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Showing refreshes through WM_SHOWWINDOW; an already shown tool bar changes boxes here.
    if (wasShown) Refresh();
    TDoInvalidateAndPaint(self, 0, 0, 0, 0);
}

// Hiding also closes the colour picker, through OnShowWindow. The target is kept, unlike in
// ForgetBox.
void CDlgMenuRichEdit::HideFor(HWND box) {
    if (box && box == target_ && Handle() && ::IsWindowVisible(Handle())) ::ShowWindow(Handle(), SW_HIDE);
}

void CDlgMenuRichEdit::ForgetBox(HWND box) {
    if (!box) return;
    if (box == target_) {
        if (Handle() && ::IsWindowVisible(Handle())) ::ShowWindow(Handle(), SW_HIDE);
        target_ = nullptr;
    }
    // Compared separately from target_, since the icon picker holds its own handle and may still
    // name this box when the tool bar does not.
    if (icons_.TargetBox() == box) {
        icons_.SetTargetBox(nullptr);
        if (icons_.Handle() && ::IsWindowVisible(icons_.Handle())) ::ShowWindow(icons_.Handle(), SW_HIDE);
    }
}

// Returns the box only while its window exists. A dead handle is forgotten on the way, which also
// hides the tool bar, so a mere lookup of the editor can have that effect.
HWND CDlgMenuRichEdit::LiveTarget() {
    if (target_ && ::IsWindow(target_)) return target_;
    if (target_) ForgetBox(target_);
    return nullptr;
}

// Callers test the result for null before they touch the editor, as the box can go between two
// commands.
HWND CDlgMenuRichEdit::Editor() { return ToolBarEditor(LiveTarget()); }

void CDlgMenuRichEdit::FocusBox() {
    if (HWND editor = Editor()) ::SetFocus(editor);
}

bool CDlgMenuRichEdit::IsOwnWindow(HWND wnd) {
    if (!wnd || !Handle()) return false;
    if (CDlg::IsOwnWindow(wnd)) return true;
    // A visible colour picker counts with its child windows and with whatever it claims for
    // itself. It is asked by message because only its handle is kept here.
    if (colorPicker_ && ::IsWindow(colorPicker_) && ::IsWindowVisible(colorPicker_) &&
        (wnd == colorPicker_ || ::IsChild(colorPicker_, wnd) ||
         ::SendMessageW(colorPicker_, WM_PENWELL_ISOWNWND, 0, reinterpret_cast<LPARAM>(wnd))))
        return true;
    return icons_.Handle() && icons_.IsOwnWindow(wnd);
}

bool CDlgMenuRichEdit::IsBusy() {
    if (colorPicker_ && ::IsWindow(colorPicker_) && ::IsWindowVisible(colorPicker_)) {
        // FromHandle gives the object behind the window. If that is not a CDlgColorSel, the cast
        // gives null and the picker does not count as held open.
        auto* picker = dynamic_cast<CDlgColorSel*>(classlib::Window::FromHandle(colorPicker_));
        if (picker && picker->IsStayOpen()) return true;
    }
    return icons_.IsBusy();
}

LRESULT CDlgMenuRichEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PENWELL_COLORCHOSEN:
            OnColorChosen(static_cast<DWORD>(wParam));
            return 0;
        // The same question this class puts to its colour picker, answered for the tool bar: the
        // window asked about comes in lParam.
        case WM_PENWELL_ISOWNWND:
            return IsOwnWindow(reinterpret_cast<HWND>(lParam)) ? 1 : 0;
        default:
            return CDlg::WindowProc(msg, wParam, lParam);
    }
}

bool CDlgMenuRichEdit::OnInitDialog() {
    const bool result = CDlg::OnInitDialog();
    HWND self = Handle();
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    for (const ToolButton& b : kButtons) {
        HWND button = ::GetDlgItem(self, b.id);
        const int y = (b.id == kDeleteBox || b.id == kClearFormat) ? 1 : 0;
        TCtrlImage(button, module, b.png, b.size, 0, y, 104, g_AppColor);
        TCtrlMenuBk(button, g_AppColor, b.check ? 1 : 0, 1);
    }
    // The line-height field shows its symbol and takes no typing: heights are chosen from the list.
    HWND lineHeight = ::GetDlgItem(self, kLineHeight);
    // GW_CHILD gives the edit field inside the combo box. Without the combo box or its field the
    // whole block is skipped.
    if (HWND field = lineHeight ? ::GetWindow(lineHeight, GW_CHILD) : nullptr) {
        TCtrlImage(field, module, 257, 15, 0, 2, 5, g_AppColor);
        ::SetWindowLongPtrW(field, GWL_STYLE, ::GetWindowLongPtrW(field, GWL_STYLE) | ES_READONLY);
        ::SendMessageW(field, EM_SETREADONLY, TRUE, 0);
        ::SetWindowPos(field, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    for (const ToolButton& b : kButtons) {
        if (!b.check) continue;
        HWND button = ::GetDlgItem(self, b.id);
        // The low four bits of the style are the button type. BS_3STATE replaces it because that
        // type does not change its own mark on a click: the mark shows only what SetItemCheck was
        // told after asking the editor.
        const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
        ::SendMessageW(button, BM_SETSTYLE, static_cast<WPARAM>((style & ~0x0F) | BS_3STATE), FALSE);
    }
    TSubShadowSetRadius(self, 5);
    icons_.SetTargetBox(target_);
    for (const wchar_t* text : kLineHeights)
        ::SendDlgItemMessageW(self, kLineHeight, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    for (const wchar_t* text : kFontSizes)
        ::SendDlgItemMessageW(self, kFontSize, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ::SendDlgItemMessageW(self, kFontName, CB_RESETCONTENT, 0, 0);
    std::vector<std::wstring> faces;
    ListFontFamilies(faces, ANSI_CHARSET);
    ListFontFamilies(faces, GB2312_CHARSET);
    for (const std::wstring& face : faces)
        ::SendDlgItemMessageW(self, kFontName, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    ::SendDlgItemMessageW(self, kFontName, CB_SETDROPPEDWIDTH, 200, 0);
    // The height reaches down to the lowest control.
    RECT w;
    ::GetWindowRect(self, &w);
    std::vector<HWND> children;
    GetChildWindows(children, self, false);
    // Window and child rectangles are both in screen coordinates, so lowest minus w.top is a
    // height: with the top at 100 and the lowest control ending at 164, the window becomes 64
    // high. Its width stays.
    LONG lowest = w.top;
    for (HWND child : children) {
        RECT c;
        ::GetWindowRect(child, &c);
        if (c.bottom > lowest) lowest = c.bottom;
    }
    ::SetWindowPos(self, nullptr, 0, 0, w.right - w.left, lowest - w.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const ToolButton& b : kButtons) SetItemTip(self, b.id, b.tip);
    TCtrlBkColor(self, 0xFFFFFFFF, 1);
    return result;
}

void CDlgMenuRichEdit::OnShowWindow(BOOL shown, UINT status) {
    CDlg::OnShowWindow(shown, status);
    // Refreshing at each showing picks up what changed in the box while the tool bar was hidden.
    if (shown) Refresh();
    else CloseColorPicker();  // the picker never takes the activation, so it goes with the tool bar
}

bool CDlgMenuRichEdit::CloseColorPicker() {
    HWND picker = colorPicker_;
    // Cleared before the window is destroyed, so code that runs during the destruction finds no
    // picker in the member.
    colorPicker_ = nullptr;
    if (!picker || !::IsWindow(picker)) return false;
    const bool shown = ::IsWindowVisible(picker) != FALSE;
    ::DestroyWindow(picker);  // it deletes itself
    // Only a picker that was visible is remembered, since PickerShownAt asks whether a key could
    // have been meant for it.
    if (shown) {
        pickerClosed_ = true;
        // Message times count on this same tick clock, which lets PickerShownAt compare the two.
        pickerClosedAt_ = ::GetTickCount();
    }
    return shown;
}

// The signed difference stays right when the tick counter wraps: closed at 0x00000010 with a
// message from 0xFFFFFFF0 gives 32, so the message came first. Equal times give 0 and count as
// after the closing. pickerClosed_ keeps the initial time of 0 from being taken for a real
// closing.
bool CDlgMenuRichEdit::PickerShownAt(DWORD messageTime) const {
    if (colorPicker_ && ::IsWindow(colorPicker_) && ::IsWindowVisible(colorPicker_)) return true;
    // Keys wait in the queue while the program is busy: one made before the picker closed was pressed at it.
    return pickerClosed_ && static_cast<LONG>(pickerClosedAt_ - messageTime) > 0;
}

void CDlgMenuRichEdit::Refresh() {
    HWND self = Handle();
    HWND e = Editor();
    // Without a window or a live editor the controls keep what they showed last.
    if (!self || !e) return;
    SetItemCheck(self, kWrap, TRichEditIsAutoChangeLine(e) != 0);
    SetItemCheck(self, kAutoSize, TRichEditIsAutoExternWH(e) != 0);
    SetItemCheck(self, kUrl, TRichEditIsEnableUrl(e) != 0);
    // One bit per style: a value of 5 is 1 + 4, which checks bold and underline and clears italic
    // and strike-out.
    const int style = TRichEditGetFontStyle(e);
    SetItemCheck(self, kBold, (style & 1) != 0);
    SetItemCheck(self, kItalic, (style & 2) != 0);
    SetItemCheck(self, kUnderline, (style & 4) != 0);
    SetItemCheck(self, kStrike, (style & 8) != 0);
    // The alpha is the top byte: 0x00FF0000 lies below 0x1000000 and is shown as the theme colour,
    // while 0xFFFF0000 is shown as it is.
    TCtrlColor_B(::GetDlgItem(self, kTextColor), ShownColor(TRichEditGetCurTextColor(e)));
    TCtrlColor_B(::GetDlgItem(self, kBackColor), ShownColor(TRichEditGetCurTextBkColor(e)));
    // Whole heights are written without decimals: 2 gives "2", while 1.5 gives "1.50".
    const double height = TRichEditGetCurLineHeight(e);
    SetText(self, kLineHeight, FormatDouble(height != std::floor(height) ? L"%0.2f" : L"%0.0f", height));
    SetText(self, kFontSize, std::to_wstring(TRichEditGetFontSize(e)));
    wchar_t face[260] = {};
    TRichEditGetCurFontName(e, face, 260);
    SetText(self, kFontName, face);
    TDoInvalidateAndPaint(self, 0, 0, 0, 0);
}

// Reads the chosen entry from the list rather than the edit field, because the field still holds
// the old text when CBN_SELCHANGE arrives. Gives an empty string when nothing is selected.
std::wstring CDlgMenuRichEdit::ComboChoice(int id) {
    HWND combo = ::GetDlgItem(Handle(), id);
    const LRESULT index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return std::wstring();
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR || length < 0) return std::wstring();
    // One character more than the length, for the terminator that CB_GETLBTEXT writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    // CB_GETLBTEXTLEN may report more than the real length, so the text is cut at its terminator.
    text.resize(std::wcslen(text.c_str()));
    return text;
}

bool CDlgMenuRichEdit::OnCommand(UINT id, UINT code, HWND control) {
    // The three combo boxes come first because they are told apart by notification code; the
    // buttons below react to BN_CLICKED alone.
    switch (id) {
        case kFontName:
            if (code == CBN_SELCHANGE) ApplyFontNameText(ComboChoice(kFontName), false);
            // Typed text has to match a listed font, as it arrives after each keystroke and is
            // mostly a half-written name. A name picked from the list needs no such test.
            if (code == CBN_EDITCHANGE) ApplyFontNameText(GetItemText(Handle(), kFontName, true), true);
            return true;
        case kFontSize:
            if (code == CBN_SELCHANGE) {
                ApplyFontSizeText(ComboChoice(kFontSize));
                // The keyboard returns to the box after a pick from the list, but not after
                // typing, which would take the field away after the first digit.
                FocusBox();
            }
            if (code == CBN_EDITCHANGE) {
                const std::wstring text = GetItemText(Handle(), kFontSize, true);
                // An emptied field is skipped. It would be read as 0 and written back while the
                // user is about to type a new size.
                if (!text.empty()) ApplyFontSizeText(text);
            }
            return true;
        case kLineHeight:
            if (code == CBN_SELCHANGE) ApplyLineHeightText(ComboChoice(kLineHeight));
            if (code == CBN_EDITCHANGE) {
                const std::wstring text = GetItemText(Handle(), kLineHeight, true);
                if (!text.empty()) ApplyLineHeightText(text);
            }
            return true;
        default:
            break;
    }
    if (code != BN_CLICKED) return classlib::Dialog::OnCommand(id, code, control);
    HWND e = Editor();
    if (!e) return true;  // the box is gone: nothing to act on
    switch (id) {
        case kCut: TRichEditDoCut(e); FocusBox(); break;
        case kCopy: TRichEditDoCopy(e); FocusBox(); break;
        case kPaste: TRichEditPaste(e); FocusBox(); break;
        case kInsertPicture: {
            ::ShowWindow(Handle(), SW_HIDE);
            if (ToolBarBox* box = FindToolBarBox(target_)) box->InsertPicture();
            // FocusBox looks the editor up again, so a box that went away during the insertion is
            // not given the focus.
            FocusBox();
            break;
        }
        case kWrap:
        case kAutoSize:
        case kUrl: Toggle(static_cast<int>(id)); break;
        case kUndo: TRichEditUndo(e); break;
        case kRedo: TRichEditRedo(e); break;
        case kBackspace: TRichEditDoBackspace(e); FocusBox(); break;
        case kDeleteBox:
            // The box may be destroyed by its question: nothing of it is touched afterwards.
            if (ToolBarBox* box = FindToolBarBox(target_)) box->AskDelete();
            break;
        case kSearch: SearchSelection(); break;
        case kBold: ToggleStyle(kBold, 1); break;
        case kItalic: ToggleStyle(kItalic, 2); break;
        case kUnderline: ToggleStyle(kUnderline, 4); break;
        case kStrike: ToggleStyle(kStrike, 8); break;
        case kTextColor:
        case kBackColor: OpenColorPicker(static_cast<int>(id)); break;
        case kClearFormat: TRichEditClearFormat(e); break;
        case kLineIcon: OpenIconPicker(); break;
        // Steps from the size the editor reports, not from the field's text. ApplyFontSize keeps
        // the result in range, so growing from 72 stays at 72.
        case kGrow: ApplyFontSize(TRichEditGetFontSize(e) + 1); FocusBox(); break;
        case kShrink: ApplyFontSize(TRichEditGetFontSize(e) - 1); FocusBox(); break;
        default: return classlib::Dialog::OnCommand(id, code, control);
    }
    return true;
}

void CDlgMenuRichEdit::Toggle(int id) {
    HWND e = Editor();
    if (!e) return;
    // The three toggles differ only in which pair of functions reads and sets the state, so the
    // pair is chosen first and the rest is shared.
    BOOL (*is)(HWND) = nullptr;
    void (*set)(HWND, BOOL) = nullptr;
    switch (id) {
        case kWrap: is = TRichEditIsAutoChangeLine, set = TRichEditSetAutoChangeLine; break;
        case kAutoSize: is = TRichEditIsAutoExternWH, set = TRichEditEnableAutoExternWH; break;
        // OnCommand sends three ids here, so what remains is kUrl.
        default: is = TRichEditIsEnableUrl, set = TRichEditEnableUrl; break;
    }
    set(e, !is(e));
    // The state is read back after the change: the button, and below it the box's stored setting,
    // follow what the editor reports rather than what was asked for.
    SetItemCheck(Handle(), id, is(e) != 0);
    const bool on = is(e) != 0;
    if (ToolBarBox* box = FindToolBarBox(target_)) {
        if (id == kWrap) box->StoreAutoChangeLine(on);
        else if (id == kAutoSize) box->StoreAutoExternWH(on);
        else box->StoreEnableUrl(on);
    }
    FocusBox();
}

void CDlgMenuRichEdit::ToggleStyle(int id, int bit) {
    HWND e = Editor();
    if (!e) return;
    // Only the one bit is passed, and the button is then set from the style read back from the
    // editor.
    TRichEditSetFontStyle(e, bit);
    FocusBox();
    SetItemCheck(Handle(), id, (TRichEditGetFontStyle(e) & bit) != 0);
}

void CDlgMenuRichEdit::ApplyFontSize(int points) {
    HWND e = Editor();
    if (!e) return;
    // Limits the size before it reaches either the field or the editor: 80 becomes 72 and -1
    // becomes 0.
    if (points > kMaxFontSize) points = kMaxFontSize;
    if (points < 0) points = 0;
    // The field is rewritten only when it says something else, so that typing in it keeps its caret.
    const std::wstring text = std::to_wstring(points);
    // Typing "12" gives the same text and leaves the field alone, while "99" is rewritten as "72".
    if (GetItemText(Handle(), kFontSize, false) != text) SetText(Handle(), kFontSize, text);
    TRichEditSetFontSize(e, points);
    TDoInvalidateAndPaint(::GetDlgItem(Handle(), kFontSize), 0, 0, 0, 0);
}

void CDlgMenuRichEdit::ApplyFontSizeText(const std::wstring& text) {
    // Reads the leading number only: "12pt" gives 12, and text without a number gives 0.
    ApplyFontSize(static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)));
}

void CDlgMenuRichEdit::ApplyLineHeightText(const std::wstring& text) {
    HWND e = Editor();
    if (!e) return;
    double value = std::wcstod(text.c_str(), nullptr);
    bool clamped = false;
    // wcstod also accepts "nan" and "inf". A NaN would pass both range tests, so such values are
    // caught here and become 1, as does text without a number.
    if (!std::isfinite(value) || value < 1) {
        value = 1;
        clamped = true;
    } else if (value > 5) {
        value = 5;
        clamped = true;
    }
    TRichEditSetLineHeight(e, static_cast<float>(value));
    // Only a corrected value is written back: "7" turns into "5", while "1.15" stays as it was
    // entered.
    if (clamped) SetText(Handle(), kLineHeight, FormatDouble(L"%0.0f", value));
    FocusBox();
}

void CDlgMenuRichEdit::ApplyFontNameText(const std::wstring& text, bool mustBeListed) {
    HWND e = Editor();
    // An empty name is ignored, which covers both a cleared field and a list without a selection.
    if (!e || text.empty()) return;
    if (mustBeListed) {
        HWND combo = ::GetDlgItem(Handle(), kFontName);
        const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
        bool listed = false;
        for (LRESULT i = 0; i < count && !listed; ++i) {
            const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
            // A negative length is the error answer; the entry is passed over and the search goes
            // on.
            if (length < 0) continue;
            std::wstring entry(static_cast<size_t>(length) + 1, L'\0');
            ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
            // Letter case is ignored, and a match ends the loop through its condition.
            listed = ::_wcsicmp(entry.c_str(), text.c_str()) == 0;
        }
        // With "Ari" typed and only "Arial" listed, the text keeps its font until the name is
        // complete.
        if (!listed) return;
    }
    TRichEditSetFontName(e, text.c_str());
    FocusBox();
}

void CDlgMenuRichEdit::OpenColorPicker(int id) {
    HWND button = ::GetDlgItem(Handle(), id);
    if (!button) return;
    // One picker at a time: an older one still open is closed (it deletes itself).
    HWND previous = colorPicker_;
    colorPicker_ = nullptr;
    // The message with the chosen colour does not say which button it was for, so the button is
    // remembered here until OnColorChosen needs it.
    colorTarget_ = id;
    // The picker leaves the activation with the page, and the keyboard goes back to the box, as for the other
    // buttons: a colour cell clicked closes it, Esc in the box closes it, and so does the end of the edit.
    colorPicker_ = ::OpenColorPicker(Handle(), button, id == kBackColor, previous, false);
    FocusBox();
}

void CDlgMenuRichEdit::ShowButtonColor(int id, DWORD argb) {
    HWND button = ::GetDlgItem(Handle(), id);
    TCtrlColor_B(button, ShownColor(argb));
    TDoInvalidate(button, RECT{});
}

void CDlgMenuRichEdit::OnColorChosen(DWORD argb) {
    HWND e = Editor();
    if (!e) return;
    if (colorTarget_ == kTextColor) {
        if (argb < 0x1000000) return;  // text always has a colour: "no colour" is not applied to it
        TRichEditSetTextColor(e, argb);
    } else if (colorTarget_ == kBackColor) {
        // Unlike the text colour, the background takes "no colour" too, so a value without alpha
        // is passed on.
        TRichEditSetTextBkColor(e, argb);
    } else {
        // No colour button has been remembered: nothing is applied and the picker is left as it
        // is.
        return;
    }
    ShowButtonColor(colorTarget_, argb);
    // The choice is made: the picker goes and typing goes on in the box.
    CloseColorPicker();
    FocusBox();
}

void CDlgMenuRichEdit::SearchSelection() {
    HWND e = Editor();
    // A missing editor counts as an empty selection, and neither starts a search.
    const int length = e ? TRichEditGetSelLength(e) : 0;
    if (length <= 0) return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    TRichEditGetSelText(e, &text[0], length + 1);
    // Drops the terminator and anything after it, so that the search gets only the text that was
    // copied.
    text.resize(std::wcslen(text.c_str()));
    OpenWebSearch(text);
}

void CDlgMenuRichEdit::OpenIconPicker() {
    HWND button = ::GetDlgItem(Handle(), kLineIcon);
    if (!button) return;
    RECT r;
    ::GetWindowRect(button, &r);
    // The button's rectangle, in screen coordinates, is handed over before the window is made or
    // shown.
    CDlg::SetAnchor(&icons_, r.left, r.top, r.right, r.bottom);
    icons_.SetTargetBox(target_);
    // The picker's window is kept between uses and made again only when it no longer exists. If
    // that fails, nothing is shown.
    if (!icons_.Handle() || !::IsWindow(icons_.Handle())) {
        icons_.SetOwnerWnd(Handle());
        if (!icons_.CreateModeless()) return;
    }
    if (!::IsWindowVisible(icons_.Handle())) ::ShowWindow(icons_.Handle(), SW_SHOW);
}
