// The editor's exported functions: each looks the editor up by its window and forwards to it, and
// TCombineRtf, which joins two RTF files through a temporary document.
#include <windows.h>

#include <algorithm>
#include <string>

#include "Doc.h"
#include "FileIo.h"
#include "FormatChar.h"
#include "RichEdit.h"
#include "VantleApi.h"
#include "ViewMem.h"

namespace {

// The largest size the RTF reader gives a run, in points.
constexpr int kMaxFontPoints = 1638;

// Copies text with its terminator into a caller's buffer of `size` characters, cut short when it
// does not fit; nothing for a null buffer or a size below 1.
void CopyOut(const std::wstring& text, wchar_t* buffer, int size) {
    // The size test has to come before the subtraction below: a size of 0, cast to size_t and
    // reduced by 1, would wrap to a huge count.
    if (!buffer || size < 1) return;
    // One character is kept back for the terminator, so "hello" into a buffer of 4 gives n =
    // min(5, 3) = 3 and the caller reads "hel".
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = L'\0';
}

// Building a std::wstring from a null pointer is undefined, so a null argument becomes empty text
// here.
std::wstring Str(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(); }

}  // namespace

// ---- text and content ----

int TRichEditGetLength(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    // FALSE asks for the whole text; TRUE, as in TRichEditGetSelLength, for the selection. The
    // count leaves out the terminator, so a buffer for TRichEditGetText needs one character more.
    return e ? static_cast<int>(e->GetText(FALSE).size()) : 0;
}

void TRichEditGetText(HWND wnd, wchar_t* buffer, int size) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    // Without an editor the caller still gets an empty, terminated string rather than an untouched
    // buffer.
    CopyOut(e ? e->GetText(FALSE) : std::wstring(), buffer, size);
}

int TRichEditGetSelLength(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? static_cast<int>(e->GetText(TRUE).size()) : 0;
}

void TRichEditGetSelText(HWND wnd, wchar_t* buffer, int size) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    CopyOut(e ? e->GetText(TRUE) : std::wstring(), buffer, size);
}

BOOL TRichEditIsEmpty(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? e->document.IsEmpty() : 0;
}

void TRichEditInsertText(HWND wnd, const wchar_t* text) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->InsertText(Str(text));
}

void TRichEditInsertImage(HWND wnd, const wchar_t* path) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->InsertImage(Str(path));
}

void TRichEditDoBackspace(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) {
        e->document.Backspace();
        e->Repaint();
    }
}

void TRichEditSetNoSel(HWND wnd) {
    // Moving the anchor onto the caret empties the selection while the caret stays where it is.
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->document.anchor = e->document.caret;
}

void TRichEditPointDown(HWND wnd, int x, int y) {
    // PointDown is the part of a left click that places the caret or picks a picture; capturing
    // the mouse and opening links are added by OnLButtonDown and do not happen here.
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->PointDown(x, y);
}

// ---- formatting ----

void TRichEditSetFontStyle(HWND wnd, int bits) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->ToggleStyle(bits);
}

int TRichEditGetFontStyle(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    // The && binds tighter than the ?:, so both the editor and its current format are known to
    // exist before the style is read. The value is a sum of style bits: 5 is bold (1) plus
    // underline (4).
    return e && e->document.format ? e->document.format->style : 0;
}

void TRichEditSetTextColor(HWND wnd, DWORD argb) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->SetTextColor(argb);
}

DWORD TRichEditGetCurTextColor(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e && e->document.format ? e->document.format->textColor : 0xFF000000;
}

void TRichEditSetTextBkColor(HWND wnd, DWORD argb) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->SetTextBkColor(argb);
}

DWORD TRichEditGetCurTextBkColor(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e && e->document.format ? e->document.format->bkColor : 0;
}

void TRichEditSetFontSize(HWND wnd, int points) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    // A size that no text could be drawn in is ignored; huge ones are held to what the reader allows.
    if (!e || points < 1) return;
    // points is at least 1 here, so only the upper end is left to clamp: 5000 becomes 1638.
    e->SetFontSize(static_cast<float>(std::min(points, kMaxFontPoints)));
}

int TRichEditGetFontSize(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    // The cast drops a fraction, so 10.5 points are reported as 10.
    return e && e->document.format ? static_cast<int>(e->document.format->size) : 10;
}

void TRichEditSetFontName(HWND wnd, const wchar_t* face) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->SetFontName(Str(face));
}

void TRichEditGetCurFontName(HWND wnd, wchar_t* buffer, int size) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    // Unlike the text getters, this leaves the buffer as it was when there is no editor or no
    // current format, so a caller has to initialise it first.
    if (e && e->document.format) CopyOut(e->document.format->face, buffer, size);
}

void TRichEditClearFormat(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->ClearFormat();
}

void TRichEditSetLineHeight(HWND wnd, float factor) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->SetLineHeight(factor);
}

double TRichEditGetCurLineHeight(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? static_cast<double>(e->document.GetCurLineHeight()) : 1.0;
}

void TRichEditSetLineIcon(HWND wnd, const wchar_t* path) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->SetLineIcon(Str(path));
}

// ---- behaviour switches ----

void TRichEditSetAutoChangeLine(HWND wnd, BOOL wrap) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->SetAutoChangeLine(wrap);
}

BOOL TRichEditIsAutoChangeLine(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? e->document.wordWrap : 0;
}

void TRichEditEnableAutoExternWH(HWND wnd, BOOL on) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->EnableAutoExtend(on);
}

BOOL TRichEditIsAutoExternWH(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? e->autoExtend : 0;
}

void TRichEditEnableUrl(HWND wnd, BOOL on) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->document.EnableUrl(on ? 1 : 0);
}

BOOL TRichEditIsEnableUrl(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? e->document.linkDetection : 0;
}

void TRichEditEnableInActiveHideBorder(HWND wnd, BOOL hide) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->hideBorderWhenInactive = hide ? 1 : 0;
}

void TRichEditSetEncrypt(HWND wnd, BOOL masked) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) {
        // Only the view's flag changes, not the document, so a repaint is all that is needed to
        // show the effect.
        e->view.masked = masked ? 1 : 0;
        e->Repaint();
    }
}

BOOL TRichEditIsEncrypt(HWND wnd) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    return e ? e->view.masked : 0;
}

void TRichEditEnableReadOnly(HWND wnd, BOOL readOnly) {
    // The key and character handlers consult this flag; the exported editing functions here
    // forward their calls without testing it.
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->readOnly = readOnly ? 1 : 0;
}

// ---- undo, clipboard and files ----

void TRichEditUndo(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->Undo();
}

void TRichEditRedo(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->Redo();
}

void TRicEditSetKeepUnCmdI(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->KeepUndoFloor();
}

void TRichEditDoCopy(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->CopyToClipboard(FALSE);
}

void TRichEditDoCut(HWND wnd) {
    if (TRichEdit* e = TRichEdit::FromHandle(wnd)) e->CopyToClipboard(TRUE);
}

void TRichEditPaste(HWND wnd) {
    // The message is posted, not sent, so this returns before anything is pasted; a caller that
    // reads the text straight afterwards can still get the old one. PostDispatch does the pasting
    // when the message arrives.
    if (TRichEdit::FromHandle(wnd)) ::PostMessageW(wnd, WM_PASTE, 0, 0);
}

BOOL TRichEditLoadRtf(HWND wnd, const wchar_t* path, BOOL replace) {
    const std::wstring file = Str(path);
    if (!FileExists(file)) return 0;
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    if (!e) return 0;
    // LoadRtf reports success as 0, so the result is turned round into a BOOL.
    return e->LoadRtf(file, replace) == 0 ? TRUE : FALSE;
}

BOOL TRichEditSaveRft(HWND wnd, const wchar_t* path) {
    TRichEdit* e = TRichEdit::FromHandle(wnd);
    const std::wstring file = Str(path);
    if (!e || file.empty()) return 0;
    return e->SaveRtf(file) ? TRUE : FALSE;
}

// ---- joining files ----

void TCombineRtf(HWND owner, const wchar_t* output, const wchar_t* first, const wchar_t* second) {
    const std::wstring out = Str(output), a = Str(first), b = Str(second);
    if (out.empty()) return;
    TViewMem view;
    view.owner = owner;
    // doc is given a pointer to view, so view is declared first: locals are destroyed in reverse
    // order, and the view outlives the document.
    TDoc doc(&view);
    // A missing input is skipped, not treated as an error: with one file present the output is
    // made from that one alone.
    const bool hasFirst = FileExists(a), hasSecond = FileExists(b);
    // An input that exists but cannot be read stops the join: writing without it would lose its text.
    if (hasFirst) {
        if (doc.LoadRtf(&view, a) != 0) return;
        // The paragraph end keeps the second file's first paragraph from running on from the first
        // file's last one.
        doc.InsertString(std::wstring(1, L'\r'), &view);
    }
    if (hasSecond && doc.LoadRtf(&view, b) != 0) return;
    // Written beside the output and moved over it only when whole, so that the output (which may be one
    // of the inputs) never ends up half written.
    const std::wstring temp = out + L".combine.tmp";
    if (!doc.SaveRtf(temp)) {
        ::DeleteFileW(temp.c_str());
        return;
    }
    // The temporary file shares the output's folder, so the move stays on one volume; the flag
    // that would allow a copy between volumes is not given. If the move fails, the old output
    // remains and only the temporary file is removed.
    if (!::MoveFileExW(temp.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) ::DeleteFileW(temp.c_str());
}
