// The editor window's input: mouse, links, cursors, keys, the caret timer, animation timers and focus.
#include "RichEdit.h"

#include <windowsx.h>

#include <cwchar>

#include "ShellOpen.h"
#include "VantleApi.h"

namespace {

constexpr int kCursorIBeam = 32513;  // IDC_IBEAM
constexpr int kCursorHand = 32649;   // IDC_HAND
constexpr int kCursorSizeAll = 32646;  // IDC_SIZEALL

// GetKeyState sets the high bit while the key is down (the low bit is the toggle state) and
// reports the keyboard as of the message being handled, not as of this instant.
bool CtrlHeld() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftHeld() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void ShowCursorById(int id) { ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(id))); }

// "9:05 2016-03-07": hour, minute, year, month, day of the local time.
std::wstring TimeStamp() {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    wchar_t text[40];
    std::swprintf(text, 40, L"%d:%02d %04d-%02d-%02d", st.wHour, st.wMinute, st.wYear, st.wMonth, st.wDay);
    return text;
}

}  // namespace

const TLinkArea* TRichEdit::LinkAt(POINT p) const {
    for (const TGlyphParagraph& para : document.paragraphs)
        for (const TLinkArea& link : para.links)
            if (::PtInRect(&link.rect, p)) return &link;
    return nullptr;
}

// ---- mouse ----

void TRichEdit::PointDown(int x, int y) {
    ::SetFocus(hwnd);
    const POINT p = ToDocument(x, y);
    dragState = 2;
    RECT picture;
    // A picture is picked only while the resize frame is hidden; a click that arrives with the
    // frame already shown hides it and places the caret instead.
    if (document.IsImageAtPoint(p.x, p.y, &picture) && !FrameShown()) {
        ::ShowWindow(frame.Handle(), SW_SHOWNA);
        // Exactly the picture is selected: the caret before it, the other end after it.
        const TDocPos hit = document.HitTest(FALSE, p.x, p.y);
        document.caret = hit;
        document.anchor = hit;
        // For a picture at index 4 the caret stays at 4 and the anchor goes to 5.
        document.anchor.index = hit.index + 1;
        PlaceResizeFrame();
        Repaint();
        return;
    }
    HideFrame();
    document.SetCaretByPoint(TRUE, TRUE, p.x, p.y);
    ScrollCaretIntoView(0);
    SetCaret(1);
    Repaint();
}

void TRichEdit::OnLButtonDown(UINT keys, int x, int y) {
    TWnd::OnLButtonDown(keys, x, y);
    ::SetCapture(hwnd);
    PointDown(x, y);
    // The caret has been placed by now, with or without Ctrl; only a Ctrl click goes on to look
    // for a link.
    if (!(keys & MK_CONTROL) && !CtrlHeld()) return;
    if (const TLinkArea* link = LinkAt(ToDocument(x, y))) {
        // Only web and mail addresses reach the shell; "www." addresses as http.
        const std::wstring address = ShellAddressOfLink(link->url);
        if (!address.empty()) ShellOpen(address.c_str());
    }
}

void TRichEdit::OnMouseMove(UINT keys, int x, int y) {
    TWnd::OnMouseMove(keys, x, y);
    // The button must be down both in the window's own flag and in the message, so a release that
    // this window did not see cannot leave the selection following the mouse.
    if (dragState != 2 || FrameShown() || !pressed || !(keys & MK_LBUTTON)) return;
    const POINT p = ToDocument(x, y);
    if (document.DragTo(p.x, p.y)) {
        KillCaretTimer();
        ScrollCaretIntoView(1);
        SetCaret(0);
        Repaint();
    } else {
        SetCaret(1);
        RestartCaretTimer(0);
        TDoPaint(hwnd, RECT{});
    }
}

void TRichEdit::OnLButtonUp(UINT keys, int x, int y) {
    TWnd::OnLButtonUp(keys, x, y);
    RestartCaretTimer(0);
    // ReleaseCapture would also end a capture held by another window of this thread, hence the
    // test.
    if (::GetCapture() == hwnd) ::ReleaseCapture();
}

void TRichEdit::OnLButtonDblClk(UINT, int x, int y) {
    const POINT p = ToDocument(x, y);
    document.OpenImageAt(p.x, p.y);
}

void TRichEdit::OnMouseHover(UINT keys, int x, int y) {
    TWnd::OnMouseHover(keys, x, y);
    UpdateCursor(x, y);
}

// This only picks the cursor's id from client coordinates; the cursor itself changes when the
// posted WM_SETCURSOR reaches OnSetCursor.
void TRichEdit::UpdateCursor(int x, int y) {
    if (CtrlHeld()) {
        if (!LinkAt(ToDocument(x, y))) return;
        cursor = kCursorHand;
    } else {
        cursor = kCursorIBeam;
    }
    ::PostMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEHOVER));
}

// Hits outside the client area and caption return FALSE and leave the cursor to other handling.
// For the rest, a result of 1 tells Windows that the cursor is set.
BOOL TRichEdit::OnSetCursor(HWND, UINT hit, UINT, LRESULT* result) {
    if (hit == HTCLIENT)
        ShowCursorById(cursor);
    else if (hit == HTCAPTION)
        ShowCursorById(kCursorSizeAll);
    else
        return FALSE;
    if (result) *result = 1;
    return TRUE;
}

// ---- keys ----

void TRichEdit::OnKeyUp(UINT key, UINT, UINT) {
    // When Ctrl is the key released, GetKeyState already reports it up, so UpdateCursor takes its
    // other branch and brings the I-beam back.
    if (key != VK_CONTROL || cursor != kCursorHand) return;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(hwnd, &pt);
    UpdateCursor(pt.x, pt.y);
}

void TRichEdit::OnKeyDown(UINT key, UINT, UINT) {
    if (!readOnly) {
        if (key == VK_F5) {
            InsertText(TimeStamp());
            return;
        }
        // The virtual-key codes of letters equal their capital ASCII codes, whatever the state of
        // Shift or Caps Lock.
        if (CtrlHeld() && key >= 'A' && key <= 'Z') {
            switch (key) {
            case 'A':
                document.SelectAll();
                PlaceResizeFrame();
                Repaint();
                return;
            case 'B': ToggleStyle(1); return;
            case 'I': ToggleStyle(2); return;
            case 'U': ToggleStyle(4); return;
            case 'K': ToggleStyle(8); return;
            // Copy, cut and paste are sent as messages, so the keys and any outside sender take
            // the same path through PostDispatch.
            case 'C': ::SendMessageW(hwnd, WM_COPY, 0, 0); return;
            case 'X': ::SendMessageW(hwnd, WM_CUT, 0, 0); return;
            case 'V': ::SendMessageW(hwnd, WM_PASTE, 0, 0); return;
            case 'Y': Redo(); return;
            case 'Z': Undo(); return;
            default: break;  // no shortcut: on to the caret keys
            }
        }
    }
    // Shift keeps the anchor where it is, so the caret keys extend the selection; Ctrl+Home and Ctrl+End go to
    // the document's ends.
    const TDocPos anchorBefore = document.anchor;
    // Delete is not in this list: the old anchor may lie past the text it removes, so it must not
    // be put back afterwards.
    const bool extend = ShiftHeld() && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN ||
                                        key == VK_HOME || key == VK_END);
    // The paragraph test protects back() below, which is undefined on an empty vector; without
    // paragraphs the key falls through to plain Home or End.
    if (CtrlHeld() && (key == VK_HOME || key == VK_END) && !document.paragraphs.empty()) {
        if (key == VK_HOME)
            document.caret = TDocPos{};
        else {
            document.caret.para = static_cast<int>(document.paragraphs.size()) - 1;
            // With three paragraphs, the last one 7 long, the caret becomes paragraph 2, index 7:
            // behind the last character.
            document.caret.index = document.paragraphs.back().Length();
        }
        document.anchor = extend ? anchorBefore : document.caret;
        document.RememberCaretPoint();
        AfterCaretKey();
        return;
    }
    switch (key) {
    case VK_LEFT: document.MoveLeft(); break;
    case VK_RIGHT: document.MoveRight(); break;
    case VK_UP: document.MoveUp(); break;
    case VK_DOWN: document.MoveDown(); break;
    case VK_HOME: document.MoveHome(); break;
    case VK_END: document.MoveEnd(); break;
    case VK_DELETE:
        if (readOnly) return;
        document.DeleteForward();
        break;
    case VK_CONTROL:
        // A held Ctrl repeats its key-down message, so nothing is done once the hand shows. The
        // first press shows it over a link without waiting for the mouse to move.
        if (cursor != kCursorHand) {
            POINT pt;
            ::GetCursorPos(&pt);
            ::ScreenToClient(hwnd, &pt);
            UpdateCursor(pt.x, pt.y);
        }
        return;
    default:
        return;
    }
    // The calls above may have moved the anchor; putting the saved one back leaves the selection
    // running from it to the new caret.
    if (extend) document.anchor = anchorBefore;
    AfterCaretKey();
}

// Stopping and restarting the timer around SetCaret(1) begins a fresh blink period, so the caret
// is visible right after a move. The current format is updated because the caret may now stand in
// differently formatted text.
void TRichEdit::AfterCaretKey() {
    KillCaretTimer();
    SetCaret(1);
    RestartCaretTimer(0);
    UpdateScrollBars();
    ScrollCaretIntoView(0);
    document.UpdateCurrentFormat();
    Repaint();
}

void TRichEdit::OnChar(UINT ch, UINT, UINT) {
    // Ctrl combinations also arrive here as control characters (Ctrl+B as 2) after OnKeyDown has
    // dealt with them; without this test they would be inserted as text. Escape is 27.
    if (CtrlHeld() || readOnly || ch == 27) return;
    if (ch == 8)
        document.Backspace();
    else
        document.InsertChar(static_cast<wchar_t>(ch), &view);
    AfterTyping();
}

// Unlike AfterCaretKey this follows a change of text, so the layout is renewed before the scroll
// bars and the scrolling that depend on it.
void TRichEdit::AfterTyping() {
    HideFrame();
    KillCaretTimer();
    UpdateLayout();
    SetCaret(1);
    RestartCaretTimer(0);
    UpdateScrollBars();
    ScrollCaretIntoView(0);
    Repaint();
}

// ---- timers and focus ----

void TRichEdit::OnTimer(UINT_PTR id) {
    if (id == kCaretTimer) {
        if (document.HasSelection()) {
            KillCaretTimer();
            return;
        }
        // Even phases hide the caret and odd ones show it, so from phase 0 the first tick hides a
        // caret that was just shown.
        SetCaret(caretPhase % 2 == 0 ? 0 : 1);
        TDoPaint(hwnd, RECT{});
        ++caretPhase;
        return;
    }
    const RECT picture = view.GetTimerRect(static_cast<UINT>(id));
    if (::IsRectEmpty(&picture)) return;  // not an animated picture of this editor
    ::KillTimer(hwnd, id);
    // Drawing the picture again moves it on and sets its timer for the next frame; one scrolled out of
    // sight waits until it is drawn again.
    const RECT r = ToClient(picture);
    if (!::IsRectEmpty(&r)) TDoInvalidateAndPaint(hwnd, r.left, r.top, r.right, r.bottom);
}

void TRichEdit::OnSetFocus(HWND) {
    if (!readOnly) {
        SetCaret(1);
        RestartCaretTimer(1);
    }
    RepaintFrame();  // the outline shows while the editor has the focus
}

void TRichEdit::OnKillFocus(HWND) {
    KillCaretTimer();
    SetCaret(0);
    TDoPaint(hwnd, RECT{});
    RepaintFrame();
}

// ---- messages without a handler of their own ----

void TRichEdit::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The handle is copied first because the base dispatch may delete this object. The test below
    // reads no member: it compares the pointer with what the saved handle maps to now, and leaves
    // before hwnd or document is touched.
    const HWND wnd = hwnd;
    TWnd::PostDispatch(msg, wParam, lParam, result);
    // WM_NCDESTROY deleted this object; so may a handler that destroyed the window.
    if (msg == WM_NCDESTROY || FromHandle(wnd) != this || !::IsWindow(wnd)) return;
    switch (msg) {
    case WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) info->ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
        break;
    case WM_ENABLE:
        if (wParam) {
            // The caret blinks again only in the editor that has the focus.
            if (::GetFocus() == hwnd) {
                document.SetCaretSwitch(1);
                RestartCaretTimer(0);
            }
        } else {
            document.SetCaretSwitch(0);
            KillCaretTimer();
        }
        break;
    case WM_GETDLGCODE: {
        const MSG* asked = reinterpret_cast<const MSG*>(lParam);
        // A dialog asks with the message it is about to process; only for a character does the
        // editor claim it, Tab included. Other questions keep the answer the base dispatch gave.
        if (asked && asked->message == WM_CHAR && result) *result = DLGC_WANTCHARS | DLGC_WANTTAB;
        break;
    }
    case WM_COPY:
    case WM_CUT:
        CopyToClipboard(msg == WM_CUT);
        break;
    case WM_PASTE:
        Paste();
        break;
    default:
        break;
    }
}
