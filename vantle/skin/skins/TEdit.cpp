// The edit skin: characters drawn at the control's own positions, selection, caret, hint and insets.
#include "TEdit.h"

#include <algorithm>
#include <cstdlib>

#include "AppTheme.h"
#include "ControlPaint.h"
#include "TDrawManager.h"
#include "VantleApi.h"
#include "WindowObjectMap.h"

namespace {

WindowObjectMap<TEdit>& Edits() {
    static auto* map = new WindowObjectMap<TEdit>;
    return *map;
}

// Border states: focused, not focused, not focused and read-only.
constexpr UINT kBorderFocused = 0, kBorderUnfocused = 16, kBorderReadOnly = 17;

// The answer to WM_GETDLGCODE in want-Return mode: every key, and the characters.
constexpr LRESULT kWantReturnDlgCode = DLGC_WANTALLKEYS | DLGC_WANTCHARS;

// Widths of one glyph (a character, or a surrogate pair) in the device context's font.
ABC GlyphAbc(HDC dc, const wchar_t* glyph, int count) {
    ABC abc = {0, 0, 0};
    if (count == 1 && ::GetCharABCWidthsW(dc, glyph[0], glyph[0], &abc)) return abc;
    SIZE size = {};
    if (count == 1) {
        INT width = 0;
        if (::GetCharWidth32W(dc, glyph[0], glyph[0], &width)) abc.abcB = static_cast<UINT>(std::max(width, 0));
    } else if (::GetTextExtentPoint32W(dc, glyph, count, &size)) {
        abc.abcB = static_cast<UINT>(std::max<LONG>(size.cx, 0));
    }
    return abc;
}

int Advance(const ABC& abc) { return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC; }

// The edit's text with what it needs to place each glyph: its font in a memory device context.
class EditGlyphs {
public:
    EditGlyphs(HWND edit, const std::wstring& text)
        : edit_(edit), text_(text), password_((::GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD) != 0) {
        raii::WindowDc windowDc(edit);
        mem_.reset(::CreateCompatibleDC(windowDc.get()));
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0));
        if (mem_) old_ = ::SelectObject(mem_.get(), font ? font : ::GetStockObject(SYSTEM_FONT));
    }
    ~EditGlyphs() {
        if (mem_ && old_) ::SelectObject(mem_.get(), old_);
    }
    size_t size() const { return text_.size(); }
    // Number of text units of the glyph that starts at i.
    int Units(size_t i) const {
        if (password_ || i + 1 >= text_.size()) return 1;
        return IS_HIGH_SURROGATE(text_[i]) && IS_LOW_SURROGATE(text_[i + 1]) ? 2 : 1;
    }
    std::wstring Glyph(size_t i) const { return password_ ? std::wstring(1, L'*') : text_.substr(i, Units(i)); }
    ABC Abc(size_t i) const {
        const std::wstring g = Glyph(i);
        return mem_ ? GlyphAbc(mem_.get(), g.c_str(), static_cast<int>(g.size())) : ABC{0, 0, 0};
    }
    // The control's position of the character at i; false when it gives none.
    bool Pos(size_t i, POINT* out) const {
        const LRESULT r = ::SendMessageW(edit_, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
        if (static_cast<LONG>(r) == -1) return false;
        out->x = static_cast<short>(LOWORD(r));
        out->y = static_cast<short>(HIWORD(r));
        return true;
    }
    // The position just after the character at i: its position plus its advance width.
    bool After(size_t i, POINT* out) const {
        if (!Pos(i, out)) return false;
        out->x += Advance(Abc(i));
        return true;
    }

private:
    HWND edit_;
    const std::wstring& text_;
    bool password_;
    raii::MemDc mem_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

TEdit* FindTEdit(HWND wnd) { return Edits().Find(wnd); }

TSub* NewTEdit() { return new TEdit; }

int EditVerticalPad(int height, int externalLeading, int textHeight) {
    return std::max(0, (height - externalLeading - textHeight) / 2);
}

TEdit::~TEdit() {
    if (hwnd && ::IsWindow(hwnd)) ::KillTimer(hwnd, kEditCaretTimer);
    Edits().Leave(hwnd, this);
}

BOOL TEdit::OnAttach() {
    Edits().Enter(hwnd, this);
    TSub::OnAttach();
    if (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
        borderId = DrawManager().Add(-1, new TDrawBorder(hwnd, GetAppColor()), hwnd);
        // Faint until the edit has the focus (the focused look is full strength in either state).
        DrawManager().SetState(borderId, (::GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) ? kBorderReadOnly
                                                                                           : kBorderUnfocused);
    }
    return TRUE;
}

void TEdit::AddImage(int id) {
    if (!id) return;
    imageIds.push_back(id);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TEdit::OnNcCalcSize(WPARAM, LPARAM lParam) {
    if (!lParam) return;
    // Both forms of the message start with the client rectangle.
    RECT* r = reinterpret_cast<RECT*>(lParam);
    TEXTMETRICW tm = {};
    {
        raii::WindowDc dc(hwnd);
        if (dc) ::GetTextMetricsW(dc.get(), &tm);
    }
    const int pad = EditVerticalPad(r->bottom - r->top, tm.tmExternalLeading, tm.tmHeight);
    leftInset = rightInset = 0;
    TDrawManager& dm = DrawManager();
    for (int id : imageIds) {
        TDraw* d = dm.Find(id);
        const int size = d ? std::max<LONG>(dm.GetSize(id).cx, 0) : 0;
        if (d && d->anchor == kAnchorRightMiddle)
            rightInset = size;
        else
            leftInset += size;
    }
    r->left += leftInset;
    r->right -= rightInset;
    r->top += pad;
    r->bottom -= pad;
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
}

bool TEdit::CaretMayShow() const {
    DWORD start = 0, end = 0;
    ::SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == end || end == 0;
}

void TEdit::StartTimer() { ::SetTimer(hwnd, kEditCaretTimer, kEditCaretPeriod, nullptr); }

void TEdit::StopTimer() { ::KillTimer(hwnd, kEditCaretTimer); }

void TEdit::ShowCaretNow() {
    caretPhase = 1;
    RepaintWhole(hwnd);
    StopTimer();
    StartTimer();
}

void TEdit::OnSetFocus(HWND) {
    StopTimer();
    if (borderId) DrawManager().SetState(borderId, kBorderFocused);
    caretPhase = 0;
    OnTimer(kEditCaretTimer);
    StartTimer();
}

void TEdit::OnKillFocus(HWND) {
    if (borderId)
        DrawManager().SetState(borderId, (::GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) ? kBorderReadOnly
                                                                                             : kBorderUnfocused);
    caretPhase = 0;
    RepaintWhole(hwnd);
    StopTimer();
}

void TEdit::OnTimer(UINT_PTR id) {
    if (id != kEditCaretTimer) return;
    if (::GetFocus() == hwnd) {
        ++caretPhase;
    } else {
        StopTimer();
        caretPhase = 0;
    }
    RepaintWhole(hwnd);
}

void TEdit::OnLButtonDown(UINT, int, int) {
    ::SetFocus(hwnd);
    caretPhase = 1;
    RepaintWhole(hwnd);
    StopTimer();
}

void TEdit::OnLButtonUp(UINT, int, int) {
    if (CaretMayShow()) StartTimer();
}

void TEdit::OnMouseMove(UINT keys, int, int) {
    if (!(keys & MK_LBUTTON)) return;
    if (!CaretMayShow()) {
        caretPhase = 0;
        RepaintWhole(hwnd);
    } else {
        caretPhase = 1;
    }
}

void TEdit::OnKeyDown(UINT key, UINT, UINT) {
    // End, Home, the arrows, and Delete, which changes the text without a character message.
    if ((key >= VK_END && key <= VK_DOWN) || key == VK_DELETE) ShowCaretNow();
}

void TEdit::OnNcLButtonDown(UINT, int, int) { ::SetFocus(hwnd); }

BOOL TEdit::OnSetCursor(HWND, UINT, UINT, LRESULT* result) { return SetCursorHandled(IDC_IBEAM, result); }

BOOL TEdit::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);  // the base's focus change runs other windows' code
    if (TSub::PreFilter(msg, wParam, lParam, result)) return TRUE;
    if (!alive()) return FALSE;
    // The blink tick is the skin's alone: the control's own timer handling would scroll a selection.
    if (msg == WM_TIMER && wParam == kEditCaretTimer) {
        OnTimer(kEditCaretTimer);
        *result = 0;
        return TRUE;
    }
    // In want-Return mode Return is the parent's: the control would otherwise pass it on to the dialog's
    // default button itself. Its character still comes, and reports it.
    if (msg == WM_KEYDOWN && wParam == VK_RETURN && wantReturn) {
        *result = 0;
        return TRUE;
    }
    return FALSE;
}

void TEdit::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive() || !::IsWindow(hwnd)) return;
    const HWND wnd = hwnd;
    switch (msg) {
    case WM_CHAR:
        ShowCaretNow();
        if (wParam == VK_RETURN && alive() && wantReturn)
            ::PostMessageW(::GetParent(wnd), TM_EDITRETURN, VK_RETURN, reinterpret_cast<LPARAM>(wnd));
        break;
    case WM_GETDLGCODE:
        if (wantReturn && lParam) {
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            if (m->message == WM_KEYDOWN || m->message == WM_CHAR) *result = kWantReturnDlgCode;
        }
        break;
    default:
        break;
    }
}

void TEdit::DrawClient(RECT area, TPaintContext* ctx) {
    if (!ctx || !ctx->dc) return;
    HDC dc = ctx->dc;
    RECT client;
    ::GetClientRect(hwnd, &client);
    const int height = client.bottom, ox = -area.left, oy = -area.top;
    const DWORD ink = GetAppTextColor();
    auto caretAt = [&](int x, int y) { TGdiPlusDrawLine(dc, ink, x + ox, y + oy, x + ox, y + height + oy, 2); };
    const std::wstring text = WholeWindowText(hwnd);
    if (text.empty()) {
        const RECT window = DrawWindowRect(hwnd);
        RECT met;
        if (::IntersectRect(&met, &window, &area) && !hintText.empty()) {
            RECT box = client;
            box.left += 4;
            ::OffsetRect(&box, ox, oy);
            DrawControlText(hwnd, dc, hintText, box, kEditHintColor);
        }
        if (caretPhase & 1) caretAt(3, 0);
        return;
    }
    EditGlyphs glyphs(hwnd, text);
    DWORD start = 0, end = 0;
    ::SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t length = text.size();
    start = static_cast<DWORD>(std::min<size_t>(start, length));
    end = static_cast<DWORD>(std::min<size_t>(end, length));
    if (end < start) std::swap(start, end);
    if (start < end) {
        POINT from = {}, to = {};
        if (glyphs.Pos(start, &from)) {
            if (!glyphs.Pos(end, &to)) glyphs.After(std::min<size_t>(end - 1, length - 1), &to);
            TGdiPlusFillRectangle(dc, GetAppColor(), from.x + ox, oy, to.x + ox, height + oy);
        }
    }
    for (size_t i = 0; i < length; i += glyphs.Units(i)) {
        POINT at;
        if (!glyphs.Pos(i, &at)) continue;
        const ABC abc = glyphs.Abc(i);
        const int left = at.x + (abc.abcA < 0 ? abc.abcA : 0);
        const int width = std::abs(abc.abcA) + static_cast<int>(abc.abcB) + std::abs(abc.abcC);
        RECT box = {left, at.y, left + width, at.y + height}, met;
        if (width <= 0 || !::IntersectRect(&met, &box, &ctx->clip)) continue;
        const bool selected = i >= start && i < end;
        ::OffsetRect(&box, ox, oy);
        DrawControlText(hwnd, dc, glyphs.Glyph(i), box, selected ? 0xFFFFFFFF : ink);
    }
    if ((caretPhase & 1) && (start == end || end == 0)) {
        POINT at;
        if (end < length) {
            if (glyphs.Pos(end, &at)) caretAt(at.x, at.y);
        } else if (glyphs.After(length - 1, &at)) {
            caretAt(at.x + 2, at.y);
        }
    }
}

namespace {

// The edit skin of an "Edit" window, skinning it first when it has none; null for any other window.
TEdit* SkinnedEdit(HWND wnd) {
    if (!::IsWindow(wnd) || !HasClass(wnd, L"Edit")) return nullptr;
    if (!FindTEdit(wnd)) TSubWnd(wnd);
    return FindTEdit(wnd);
}

}  // namespace

void TEditSetDefShowText(HWND edit, const wchar_t* text) {
    if (TEdit* skin = SkinnedEdit(edit)) skin->SetHintText(text ? text : L"");
}

void TEditEnableWantRet(HWND edit, BOOL enable) {
    if (TEdit* skin = SkinnedEdit(edit)) skin->wantReturn = enable;
}
