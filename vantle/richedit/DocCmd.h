// Undo commands of a document: each replays one recorded change forwards (redo) and backwards (undo).
#pragma once
#include <windows.h>

#include <vector>

#include "GlyphParagraph.h"

class TDoc;
class TFormatChar;
class TGlyphImage;

// A place between glyphs: paragraph, glyph inside it (the closing CR counts) and the row it was placed in.
// The row hint takes no part in comparisons.
struct TDocPos {
    int para = 0;
    int index = 0;
    int rowHint = 0;
};
inline bool SamePlace(const TDocPos& a, const TDocPos& b) { return a.para == b.para && a.index == b.index; }
inline bool Before(const TDocPos& a, const TDocPos& b) {
    return a.para < b.para || (a.para == b.para && a.index < b.index);
}

// The process-wide undo group counter: 1 when the library is loaded; an operation closes its group by
// adding 1.
int& UndoGroupCounter();

class TCmd {
public:
    TDoc* doc = nullptr;  // not owned; a command without a document does nothing
    int group = 0;
    TCmd(TDoc* d, int g) : doc(d), group(g) {}
    virtual ~TCmd() = default;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
};

// Owns the inserted glyphs.
class TCmdInsert : public TCmd {
public:
    TGlyphList glyphs;
    TDocPos pos;
    TCmdInsert(TDoc* d, int g, const TDocPos& p, const TGlyphList& list) : TCmd(d, g), glyphs(list), pos(p) {}
    ~TCmdInsert() override;
    void Redo() override;
    void Undo() override;
};

// Keeps the removed glyphs alive without owning them (they belong to their insertion command).
class TCmdDel : public TCmd {
public:
    TGlyphList glyphs;
    TDocPos pos;
    int caretAfter = 0;
    TCmdDel(TDoc* d, int g, const TDocPos& p, int after, const TGlyphList& list)
        : TCmd(d, g), glyphs(list), pos(p), caretAfter(after) {}
    void Redo() override;
    void Undo() override;
};

// A paragraph removed whole (kind 0) or merged into the one before it (kind 1); the copy shares glyphs.
class TCmdDelParagraph : public TCmd {
public:
    int index = 0;
    TGlyphParagraph copy;
    int kind = 0;
    TCmdDelParagraph(TDoc* d, int g, int i, const TGlyphParagraph& p, int k) : TCmd(d, g), index(i), copy(p), kind(k) {}
    void Redo() override;
    void Undo() override;
};

class TCmdSetFormatChar : public TCmd {
public:
    TFormatMap oldFormats;
    TFormatChar* source = nullptr;
    int flags = 0;
    TDocPos pos;
    int count = 0;
    TCmdSetFormatChar(TDoc* d, int g, const TDocPos& p, int n, int f, TFormatChar* src, const TFormatMap& old)
        : TCmd(d, g), oldFormats(old), source(src), flags(f), pos(p), count(n) {}
    void Redo() override;
    void Undo() override;
};

class TCmdImageReSize : public TCmd {
public:
    TDocPos pos;
    int oldWidth, oldHeight, newWidth, newHeight;
    TCmdImageReSize(TDoc* d, int g, const TDocPos& p, int ow, int oh, int nw, int nh)
        : TCmd(d, g), pos(p), oldWidth(ow), oldHeight(oh), newWidth(nw), newHeight(nh) {}
    void Redo() override;
    void Undo() override;
};

class TCmdParagraphSetLineHeight : public TCmd {
public:
    int index;
    float oldFactor, newFactor;
    TCmdParagraphSetLineHeight(TDoc* d, int g, int i, float of, float nf)
        : TCmd(d, g), index(i), oldFactor(of), newFactor(nf) {}
    void Redo() override;
    void Undo() override;
};

// Owns the icon it set.
class TCmdParagraphSetIcon : public TCmd {
public:
    int index;
    TGlyphImage* oldIcon;
    TGlyphImage* newIcon;
    TCmdParagraphSetIcon(TDoc* d, int g, int i, TGlyphImage* o, TGlyphImage* n)
        : TCmd(d, g), index(i), oldIcon(o), newIcon(n) {}
    ~TCmdParagraphSetIcon() override;
    void Redo() override;
    void Undo() override;
};

// A document's history: the commands in recording order (owned), the last one in effect and the floor.
class TDocHistory {
public:
    int index = 0;  // -1 after everything has been undone
    std::vector<TCmd*> commands;
    int floor = 1;  // commands whose group is at or below it cannot be undone

    TDocHistory() = default;
    TDocHistory(const TDocHistory&) = delete;
    TDocHistory& operator=(const TDocHistory&) = delete;
    ~TDocHistory();

    void RecordInsert(TDoc* doc, const TDocPos& pos, const TGlyphList& glyphs);
    void RecordDelete(TDoc* doc, const TDocPos& pos, int caretAfter, const TGlyphList& removed);
    void RecordParagraph(TDoc* doc, int index, int kind, const TGlyphParagraph& paragraph);
    void RecordFormat(TDoc* doc, const TDocPos& pos, int count, int flags, TFormatChar* source,
                      const TFormatMap& oldFormats);
    void RecordResize(int group, TDoc* doc, const TDocPos& pos, int ow, int oh, int nw, int nh);
    void RecordLineHeight(TDoc* doc, int index, float oldFactor, float newFactor);
    void RecordIcon(TDoc* doc, int index, TGlyphImage* oldIcon, TGlyphImage* newIcon);

    BOOL Undo();
    BOOL Redo();
    // Everything recorded so far goes out of reach of undo.
    void KeepFloor();

private:
    void Append(TCmd* cmd);
};
