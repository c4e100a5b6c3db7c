// The editor's rich-text document: paragraphs, caret and selection, editing primitives with undo,
// formats, line heights, paragraph icons, text read-back and caret navigation.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "DocCmd.h"
#include "GlyphParagraph.h"

class CRtfWriter;
class TFormatChar;
class TGlyphImage;
class TView;

// Caret record of the caret switch: where the editor invalidates.
struct TCaretInfo {
    int x = 0;
    int y = 0;
    int width = 2;
    int height = 0;
};

class TDoc {
public:
    TFormatChar* format = nullptr;  // current format, for the next typed glyph
    std::vector<TGlyphParagraph> paragraphs;
    TDocPos caret;
    TDocPos anchor;
    TDocHistory history;
    POINT desired = {0, 0};
    bool desiredSet = false;
    int caretSwitch = 0;
    int wordWrap = 1;
    int margin = 2;
    std::wstring textCache;
    int linkDetection = 1;

    explicit TDoc(TView* view);
    virtual ~TDoc();
    TDoc(const TDoc&) = delete;
    TDoc& operator=(const TDoc&) = delete;

    // Core: drawing, hit tests, pointer operations.
    void Draw(TView* view, HDC target, RECT area, int destX, int destY);
    TDocPos HitTest(BOOL nearest, int x, int y) const;
    BOOL SetCaretByPoint(BOOL nearest, BOOL remember, int x, int y);
    BOOL DragTo(int x, int y);
    BOOL IsImageAtPoint(int x, int y, RECT* rect) const;
    void OpenImageAt(int x, int y) const;

    // Editing primitives and keys.
    void InsertGlyphs(const TDocPos& pos, const TGlyphList& glyphs, TDocPos* out, BOOL noRecord, BOOL close);
    void InsertChar(wchar_t ch, TView* view);
    void InsertImage(const std::wstring& path, TView* view, int width, int height);
    void DeleteRange(const TDocPos& pos, BOOL caretAfter, int count, BOOL noRecord, BOOL close);
    BOOL DeleteSelection(BOOL close);
    void DeleteForward();
    void Backspace();
    int CountRange(const TDocPos& start, const TDocPos& end) const;
    void RemoveParagraph(int index);
    void InsertParagraph(int index, const TGlyphParagraph& paragraph);
    void ReplaceParagraph(int index, const TGlyphParagraph& paragraph);
    void Restack();
    void LayoutToWidth(int width);
    void ReflowAll();
    BOOL SetWrap(int flag, int width);

    // Undo history.
    BOOL Undo();
    BOOL Redo();
    void KeepUndoFloor() { history.KeepFloor(); }

    // Formats.
    void ApplyFormatDelta(TFormatChar* delta, int flags);
    void ApplyFormatRange(TFormatChar* delta, int flags, const TDocPos& start, const TDocPos& end);
    void SetFontName(const std::wstring& face);
    void SetFontSize(float size);
    void ToggleStyle(int bits);
    void SetTextColor(DWORD argb);
    void SetTextBkColor(DWORD argb);
    void ClearFormat();
    void ReapplyFormatRun(TFormatChar* delta, int flags, const TDocPos& pos, int count);
    void RestoreFormatRun(const TFormatMap& oldFormats, const TDocPos& pos, int count);

    // Paragraph settings.
    BOOL SetAlignment(int alignment);
    BOOL SetLineHeight(float factor);
    BOOL SetParagraphLineHeight(int index, float factor, BOOL noRecord);
    float GetCurLineHeight() const;
    BOOL SetLineIcon(const std::wstring& path, TView* view, BOOL close);
    BOOL SetParagraphIcon(TGlyphImage* icon, int index, BOOL noRecord, BOOL close);
    BOOL ResizeImage(const TDocPos& pos, BOOL noRecord, int width, int height);

    // Text.
    void InsertString(const std::wstring& text, TView* view);
    std::wstring GetText();
    int GetTextLength(BOOL selectionOnly);
    std::wstring GetSelText() const;

    // Caret.
    void UpdateCurrentFormat();
    void RememberCaretPoint();
    void SelectAll();
    // Selects the word under the document point (a run of letters and digits, or of ideographs), or the one
    // glyph there when it is neither; TRUE when something was selected.
    BOOL SelectWordAt(int x, int y);
    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    void MoveHome();
    void MoveEnd();
    RECT GetCaretRect(int which) const;
    TCaretInfo SetCaretSwitch(int state);
    RECT GetCaretGlyphRect() const;

    // RTF files of the editor's dialect (DocRtf.cpp). Saving returns true only when the whole file
    // was written and closed; a file that could not be finished is removed.
    bool SaveRtf(const std::wstring& path);
    bool WriteRtf(const std::wstring& path, const TDocPos& start, const TDocPos& end);
    bool WriteRtfPicture(CRtfWriter& writer, const TGlyph* picture, int iconParagraph) const;
    // The new file's path, or empty when it could not be written.
    std::wstring WriteSelectionRtf();
    // Inserts the file's content at the caret as one undo step; the reader's result code
    // (0 when read; anything else leaves the document unchanged).
    int LoadRtf(TView* view, const std::wstring& path);

    // Sizes and links.
    int GetNaturalWidth() const;
    SIZE GetContentSize() const;
    BOOL IsEmpty() const;
    void CollectLinkRects(std::vector<RECT>& rects) const;
    void EnableUrl(int flag);

    BOOL HasSelection() const { return !SamePlace(caret, anchor); }
    // The selection's ends in document order.
    void OrderedSelection(TDocPos* start, TDocPos* end) const;
    // The last caret stop of a paragraph: before its closing CR.
    int ContentEnd(int para) const;

private:
    // Clamps a position into the document, never after a paragraph mark.
    TDocPos Clamp(const TDocPos& pos) const;
    void ClampEnds();
    // A paragraph put back by undo takes the document's width, wrap and link switches.
    // A paragraph put in by undo or redo: current settings, laid out and stacked.
    void SettleParagraph(int index);
    void AdoptSettings(int index);
    void CollectRun(const TDocPos& start, const TDocPos& end, TGlyphList& out) const;
    void Recount(TDocPos* start, TDocPos* end) const;
};
