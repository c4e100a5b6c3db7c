// The date-time picker skin: the focused-field probe, the value drawn field by field, the chevron.
#include "TDateTimeCtrl.h"

#include <commctrl.h>
#include <oleauto.h>

#include <vector>

#include "AppTheme.h"
#include "ChildWindows.h"
#include "ControlPaint.h"
#include "NumberText.h"
#include "TDrawManager.h"
#include "Text.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"

namespace {

WindowObjectMap<TDateTimeCtrl>& Pickers() {
    static auto* map = new WindowObjectMap<TDateTimeCtrl>;
    return *map;
}

// Width of the drop-down button of a picker that has one and does not report it.
constexpr int kDropWidth = 20;
// Notifications after which the picker shows a new value.
constexpr UINT kCloseUp = static_cast<UINT>(-753), kCalSelChange = static_cast<UINT>(-749),
               kCalSelect = static_cast<UINT>(-746);

// The picker's value; false when it has none (no date, or the control failed).
bool ReadValue(HWND picker, SYSTEMTIME* out) {
    *out = {};
    return ::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(out)) == GDT_VALID;
}

// The picker's text split at its numbers: pieces[2k] is the text before the k-th number, numbers[k] the
// number's text; the last piece is the text after the last number.
struct TextParts {
    std::vector<std::wstring> pieces;
    std::vector<std::wstring> numbers;
};

TextParts SplitAtNumbers(const std::wstring& text) {
    TextParts parts;
    std::wstring current;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] >= L'0' && text[i] <= L'9') {
            parts.pieces.push_back(current);
            current.clear();
            size_t j = i;
            while (j < text.size() && text[j] >= L'0' && text[j] <= L'9') ++j;
            parts.numbers.push_back(text.substr(i, j - i));
            i = j;
        } else {
            current += text[i++];
        }
    }
    parts.pieces.push_back(current);
    return parts;
}

// One piece of the painted value: a separator (code 0) or a field.
struct Piece {
    std::wstring text;
    wchar_t code;
};

}  // namespace

std::wstring DateTimeProbeText(const SYSTEMTIME* value, bool timePicker) {
    const int a = value ? (timePicker ? value->wHour : value->wYear) : -1;
    const int b = value ? (timePicker ? value->wMinute : value->wMonth) : -1;
    const int c = value ? (timePicker ? value->wSecond : value->wDay) : -1;
    return classlib::FormatText(timePicker ? L"%02d:%02d:%02d" : L"%04d:%02d:%02d", a, b, c);
}

wchar_t DateTimeProbeDigit(const std::wstring& text) {
    for (wchar_t digit = L'1'; digit <= L'9'; ++digit)
        if (text.find(digit) == std::wstring::npos) return digit;
    return L':';
}

wchar_t DateTimeChangedField(const SYSTEMTIME& before, const SYSTEMTIME& after, bool timePicker) {
    if (timePicker) {
        if (before.wHour != after.wHour) return L'H';
        if (before.wMinute != after.wMinute) return L'M';
        if (before.wSecond != after.wSecond) return L'S';
    } else {
        if (before.wYear != after.wYear) return L'Y';
        if (before.wMonth != after.wMonth) return L'm';
        if (before.wDay != after.wDay) return L'D';
    }
    return L'T';
}

wchar_t DateTimeSteppedField(const SYSTEMTIME& before, const SYSTEMTIME& after, bool timePicker) {
    if (timePicker && before.wMinute == after.wMinute && before.wSecond == after.wSecond &&
        (before.wHour + 12) % 24 == after.wHour % 24)
        return L'T';
    return DateTimeChangedField(before, after, timePicker);
}

TDateTimeCtrl* FindTDateTimeCtrl(HWND wnd) { return Pickers().Find(wnd); }

TSub* NewTDateTimeCtrl() { return new TDateTimeCtrl; }

TDateTimeCtrl::~TDateTimeCtrl() { Pickers().Leave(hwnd, this); }

BOOL TDateTimeCtrl::OnAttach() {
    Pickers().Enter(hwnd, this);
    TSub::OnAttach();
    DrawManager().Add(-1, new TDrawBorder(hwnd, GetAppColor()), hwnd);
    return TRUE;
}

bool TDateTimeCtrl::TimePicker() const {
    return (::GetWindowLongW(hwnd, GWL_STYLE) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
}

void TDateTimeCtrl::Repaint() {
    if (!probing_) RepaintWhole(hwnd);
}

void TDateTimeCtrl::DetectField() {
    focusField = 0;
    // Typed keys reach only the field that has the focus; without the focus there is none to find.
    if (probing_ || ::GetFocus() != hwnd) return;
    SYSTEMTIME before = {};
    const LRESULT got = ::SendMessageW(hwnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&before));
    // A picker without a date would get one from the typed digit and keep it.
    if (got == GDT_NONE) return;
    const bool time = TimePicker();
    const bool valid = got == GDT_VALID;
    const wchar_t digit = DateTimeProbeDigit(DateTimeProbeText(valid ? &before : nullptr, time));
    probing_ = true;
    ::SendMessageW(hwnd, WM_CHAR, digit, 1);
    SYSTEMTIME after = {};
    ReadValue(hwnd, &after);
    focusField = DateTimeChangedField(before, after, time);
    // A control that keeps a typed digit until its field is full shows no change yet: Up steps the
    // focused field instead (an AM/PM marker moves the hour by 12).
    if (focusField == L'T' && valid) {
        ::SendMessageW(hwnd, WM_KEYDOWN, VK_UP, 1);
        ReadValue(hwnd, &after);
        focusField = DateTimeSteppedField(before, after, time);
    }
    // Leaving the field and coming back ends the typing there: a control that keeps a typed digit
    // until its field is full would otherwise apply the probe's digit later.
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_RIGHT, 1);
    ::SendMessageW(hwnd, WM_KEYDOWN, VK_LEFT, 1);
    if (valid) ::SendMessageW(hwnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&before));
    probing_ = false;
}

void TDateTimeCtrl::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive() || !::IsWindow(hwnd)) return;
    const HWND wnd = hwnd;
    if (msg == WM_CREATE) {
        std::vector<HWND> children;
        GetChildWindows(children, wnd, false);
        if (!children.empty()) TSubWnd(children.front());
    } else if (msg == WM_NOTIFY && lParam) {
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        if (code == kCloseUp || code == kCalSelChange || code == kCalSelect) Repaint();
    }
}

void TDateTimeCtrl::OnLButtonDown(UINT, int, int) {
    DetectField();
    Repaint();
}

void TDateTimeCtrl::OnKeyDown(UINT key, UINT, UINT) {
    if (probing_) return;
    if (key == VK_LEFT || key == VK_RIGHT) {
        DetectField();
        Repaint();
    } else if (key == VK_UP || key == VK_DOWN) {
        Repaint();
    }
}

void TDateTimeCtrl::OnChar(UINT, UINT, UINT) {
    if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) Repaint();
}

void TDateTimeCtrl::OnMouseHover(UINT, int, int) { Repaint(); }

void TDateTimeCtrl::OnMouseLeave() { Repaint(); }

RECT TDateTimeCtrl::DropButton() const {
    RECT client;
    ::GetClientRect(hwnd, &client);
    RECT button = {};
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & (DTS_UPDOWN | 0x0008))) {
        button = {client.right - kDropWidth, 0, client.right, client.bottom};
    } else {
        DATETIMEPICKERINFO info = {};
        info.cbSize = sizeof(info);
        if (::SendMessageW(hwnd, DTM_GETDATETIMEPICKERINFO, 0, reinterpret_cast<LPARAM>(&info))) button = info.rcButton;
    }
    RECT met;
    if (::IsRectEmpty(&button) || button.right - button.left > client.right - 3 ||
        button.bottom - button.top > client.bottom || !::IntersectRect(&met, &button, &client))
        return RECT{};
    return button;
}

void TDateTimeCtrl::DrawClient(RECT area, TPaintContext* ctx) {
    RECT client, met;
    ::GetClientRect(hwnd, &client);
    if (!ctx || !ctx->dc || !::IntersectRect(&met, &client, &area)) return;
    const DWORD app = GetAppColor(), ink = GetAppTextColor();

    // The value, field by field, with the separators of the control's own text.
    raii::SurfaceDc value = NewPicture(client.right, client.bottom);
    const std::wstring shown = WholeWindowText(hwnd);
    DATE date = 0;
    SYSTEMTIME t = {};
    if (value && !shown.empty() &&
        SUCCEEDED(::VarDateFromStr(const_cast<OLECHAR*>(shown.c_str()), LOCALE_USER_DEFAULT, 0, &date)) &&
        ::VariantTimeToSystemTime(date, &t)) {
        const TextParts parts = SplitAtNumbers(shown);
        const bool time = TimePicker();
        const int numbers[3] = {time ? t.wHour : t.wYear, time ? t.wMinute : t.wMonth, time ? t.wSecond : t.wDay};
        const wchar_t codes[3] = {time ? L'H' : L'Y', time ? L'M' : L'm', time ? L'S' : L'D'};
        const size_t fields = std::max<size_t>(1, std::min<size_t>(3, parts.numbers.size()));
        std::vector<Piece> pieces;
        for (size_t k = 0; k < fields; ++k) {
            pieces.push_back({k < parts.pieces.size() ? parts.pieces[k] : std::wstring(), 0});
            const bool plainYear = !time && k == 0;
            pieces.push_back({plainYear ? IntToText(numbers[k]) : classlib::FormatText(L"%02d", numbers[k]), codes[k]});
        }
        const std::wstring rest = fields < parts.pieces.size() ? parts.pieces[fields] : std::wstring();
        pieces.push_back({rest, time ? L'T' : wchar_t(0)});
        int x = 3;
        for (const Piece& piece : pieces) {
            if (piece.text.empty()) continue;
            const SIZE size = ControlTextSize(hwnd, piece.text);
            const bool focused = piece.code && piece.code == focusField;
            if (focused) {
                const int top = (client.bottom - size.cy) / 2;
                TGdiPlusFillRectangle(value.get(), app, x, top, x + size.cx, top + size.cy);
            }
            DrawControlText(hwnd, value.get(), piece.text, RECT{x, 0, x + size.cx, client.bottom},
                            focused ? 0xFFFFFFFF : ink);
            x += size.cx;
        }
    }
    BlendPictureInArea(ctx->dc, area, value.get(), client);

    // The drop-down button.
    const RECT button = DropButton();
    const int w = button.right - button.left, h = button.bottom - button.top;
    raii::SurfaceDc face = NewPicture(w, h);
    if (!face) return;
    DrawChevron(face.get(), app, w / 2, h / 2, true);
    HWND calendar = reinterpret_cast<HWND>(::SendMessageW(hwnd, DTM_GETMONTHCAL, 0, 0));
    const bool open = calendar && ::IsWindowVisible(calendar);
    const bool over = CursorIn(hwnd, button);
    if (open || over) TGdiPlusFillRectangle(face.get(), app, 0, 0, 1, h);
    if (open || over) TGdiPlusFillRectangle(face.get(), ScaleAlpha(app, open ? 0.2 : 0.1), 0, 0, w, h);
    BlendPictureInArea(ctx->dc, area, face.get(), button);
}
