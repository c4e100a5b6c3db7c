// The rich-text editor window: a frame-skinned window that owns its drawing surface, its document and
// the picture resize frame, and turns keys, mouse, timers and scrolling into document operations.
#pragma once
#include <windows.h>

#include <string>

#include "Doc.h"
#include "PicReSize.h"
#include "TWnd.h"
#include "ViewMem.h"

struct TLinkArea;

class TRichEdit : public TWnd {
public:
    static constexpr UINT_PTR kCaretTimer = 100001;
    static constexpr UINT kCaretPeriodMs = 900;
    static constexpr int kMinTrackWidth = 96;
    static constexpr int kMinTrackHeight = 36;
    static constexpr int kFirstPictureBox = 64;  // an inserted picture's longer side

    TRichEdit();
    ~TRichEdit() override;

    // Virtual operations of the base, in slot order.
    void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnMove(int x, int y) override;
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnMouseHover(UINT keys, int x, int y) override;
    void OnLButtonDblClk(UINT keys, int x, int y) override;
    void OnTimer(UINT_PTR id) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnSize(UINT type, int width, int height) override;
    BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) override;
    void OnSetFocus(HWND other) override;
    void OnKillFocus(HWND other) override;
    void OnHScroll(UINT, UINT, HWND) override { OnScroll(); }
    void OnVScroll(UINT, UINT, HWND) override { OnScroll(); }
    BOOL OnAttach() override;
    void DrawNonClient(RECT area, TPaintContext* ctx) override;
    void DrawClient(RECT area, TPaintContext* ctx) override;

    // The editor attached to a window, or null.
    static TRichEdit* FromHandle(HWND wnd);
    // Registers the window class "TRichEdit" in the library's module (once).
    static BOOL RegisterWindowClass();

    // Operations of the exports and of the clipboard code.
    void InsertText(const std::wstring& text);
    // FALSE, and nothing inserted, when the file does not load as a picture.
    BOOL InsertImage(const std::wstring& path);
    std::wstring GetText(BOOL selectedOnly);
    void Undo();
    void Redo();
    void ToggleStyle(int bits);
    void SetFontSize(float size);
    void SetFontName(const std::wstring& face);
    void SetTextColor(DWORD argb);
    void SetTextBkColor(DWORD argb);
    void ClearFormat();
    void SetLineHeight(float factor);
    void SetLineIcon(const std::wstring& path);
    void SetAutoChangeLine(BOOL wrap);
    void PointDown(int x, int y);
    // The reader's result: 0 when read. A replacing load that fails leaves the old content in place.
    int LoadRtf(const std::wstring& path, BOOL replace);
    // Whether the whole file was written.
    bool SaveRtf(const std::wstring& path);
    void KeepUndoFloor();
    void UpdateLayout();
    void OnImageResized(int width, int height);
    void UpdateScrollBars();
    BOOL ScrollCaretIntoView(int which);
    void PlaceResizeFrame();
    void UpdateCursor(int x, int y);
    void OnScroll();
    // Switches auto-extend; switched on for a visible window, the window follows its content at once.
    void EnableAutoExtend(BOOL on);

    // Clipboard exchange (RichEditClipboard.cpp): the selection out as RTF and text (a cut deletes it
    // once the clipboard took the data); a paste of RTF, the messenger's XML, text and bitmaps in.
    void CopyToClipboard(BOOL cut);
    void Paste();
    void PasteQQXml(const std::wstring& path);

    BOOL FrameShown() const;

    TViewMem view;
    TDoc document;
    CWndPicReSize frame;
    int caretPhase = 1;
    BOOL autoExtend = 0;
    BOOL hideBorderWhenInactive = 0;
    BOOL readOnly = 0;
    int cursor = 32513;  // IDC_IBEAM; IDC_HAND while Ctrl is held over a link

    // Repaints the editor's whole window.
    void Repaint();

private:
    // While a long file loads, the vertical bar stays shown, so that the document is laid out once.
    bool barHeld_ = false;
    // One undo or redo step of the document, with the frame hidden and the view brought up to date.
    void StepHistory(bool redo);
    // The caret switch on or off, its area (and only that) marked dirty.
    void SetCaret(int on);
    void RestartCaretTimer(int phase);
    void KillCaretTimer();
    // Hides the frame; whether it was shown.
    bool HideFrame();
    void RepaintFrame();
    // Whether the selection is exactly one picture glyph, the one after the caret.
    bool PictureSelected() const;
    POINT ToDocument(int x, int y) const;
    // A document rectangle in client coordinates, clipped to the client area.
    RECT ToClient(RECT docRect) const;
    RECT CaretArea(const TCaretInfo& info) const;
    const TLinkArea* LinkAt(POINT docPoint) const;
    void AfterTyping();
    void AfterCaretKey();
    void RepaintParent();
};

// Factory of the class table's "TRichEdit" row.
TSub* NewTRichEdit();
// Wires the editor into the class table (the library's start step).
void BindRichEditSkin();
