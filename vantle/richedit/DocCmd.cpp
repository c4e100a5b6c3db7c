// Undo commands and the document's history: recording, whole-group undo and redo, the undo floor.
#include "DocCmd.h"

#include "Doc.h"
#include "GlyphImage.h"

// Records document edits as commands and replays them backwards and forwards in whole groups. A
// Record call stamps its command with the current counter value and appends it; the history then
// calls the command's Undo or Redo, which goes back through the document's own editing methods
// with noRecord set, so a replay adds no new commands. The counter is shared by the documents of
// the process, and commands belong together only while nobody adds 1 between them.
int& UndoGroupCounter() {
    static int counter = 1;
    return counter;
}

TCmdInsert::~TCmdInsert() {
    for (TGlyph* g : glyphs) delete g;
}

void TCmdInsert::Redo() {
    if (!doc) return;
    doc->InsertGlyphs(pos, glyphs, &doc->caret, TRUE, TRUE);
}

void TCmdInsert::Undo() {
    if (!doc || glyphs.empty()) return;
    doc->DeleteRange(pos, TRUE, static_cast<int>(glyphs.size()), TRUE, TRUE);
}

void TCmdDel::Redo() {
    if (!doc || glyphs.empty()) return;
    doc->DeleteRange(pos, caretAfter, static_cast<int>(glyphs.size()), TRUE, TRUE);
}

// With caretAfter zero the new position goes into a scratch copy, so the out parameter leaves the
// document's caret alone.
void TCmdDel::Undo() {
    if (!doc) return;
    TDocPos scratch = doc->caret;
    doc->InsertGlyphs(pos, glyphs, caretAfter ? &doc->caret : &scratch, TRUE, TRUE);
}

// Only kind 0 has a forward step. A kind 1 record acts on undo alone, where the copy replaces the
// merged paragraph instead of being inserted beside it.
void TCmdDelParagraph::Redo() {
    if (!doc || kind != 0) return;
    doc->RemoveParagraph(index);
}

void TCmdDelParagraph::Undo() {
    if (!doc) return;
    if (kind == 0)
        doc->InsertParagraph(index, copy);
    else
        doc->ReplaceParagraph(index, copy);
}

void TCmdSetFormatChar::Redo() {
    if (doc) doc->ReapplyFormatRun(source, flags, pos, count);
}

void TCmdSetFormatChar::Undo() {
    if (doc) doc->RestoreFormatRun(oldFormats, pos, count);
}

void TCmdImageReSize::Redo() {
    if (doc) doc->ResizeImage(pos, TRUE, newWidth, newHeight);
}

void TCmdImageReSize::Undo() {
    if (doc) doc->ResizeImage(pos, TRUE, oldWidth, oldHeight);
}

void TCmdParagraphSetLineHeight::Redo() {
    if (doc && doc->SetParagraphLineHeight(index, newFactor, TRUE)) doc->Restack();
}

void TCmdParagraphSetLineHeight::Undo() {
    if (doc && doc->SetParagraphLineHeight(index, oldFactor, TRUE)) doc->Restack();
}

// After an icon was removed newIcon is null and the delete does nothing. oldIcon is not owned here
// and must not be freed.
TCmdParagraphSetIcon::~TCmdParagraphSetIcon() { delete newIcon; }

void TCmdParagraphSetIcon::Redo() {
    if (doc && doc->SetParagraphIcon(newIcon, index, TRUE, TRUE)) doc->Restack();
}

void TCmdParagraphSetIcon::Undo() {
    if (doc && doc->SetParagraphIcon(oldIcon, index, TRUE, TRUE)) doc->Restack();
}

TDocHistory::~TDocHistory() {
    for (TCmd* c : commands) delete c;
}

void TDocHistory::Append(TCmd* cmd) {
    // Commands after the index were undone: they can no longer be redone.
    size_t keep = static_cast<size_t>(index + 1);
    // A fresh history has index 0 but no commands, so index + 1 would claim one entry to keep.
    // Otherwise, with 5 commands and index 2, keep is 3: two are deleted, newest first, and the
    // new one lands at index 3.
    if (commands.empty()) keep = 0;
    while (commands.size() > keep) {
        delete commands.back();
        commands.pop_back();
    }
    commands.push_back(cmd);
    index = static_cast<int>(commands.size()) - 1;
}

void TDocHistory::RecordInsert(TDoc* doc, const TDocPos& pos, const TGlyphList& glyphs) {
    Append(new TCmdInsert(doc, UndoGroupCounter(), pos, glyphs));
}

void TDocHistory::RecordDelete(TDoc* doc, const TDocPos& pos, int caretAfter, const TGlyphList& removed) {
    Append(new TCmdDel(doc, UndoGroupCounter(), pos, caretAfter, removed));
}

void TDocHistory::RecordParagraph(TDoc* doc, int index, int kind, const TGlyphParagraph& paragraph) {
    Append(new TCmdDelParagraph(doc, UndoGroupCounter(), index, paragraph, kind));
}

void TDocHistory::RecordFormat(TDoc* doc, const TDocPos& pos, int count, int flags, TFormatChar* source,
                               const TFormatMap& oldFormats) {
    Append(new TCmdSetFormatChar(doc, UndoGroupCounter(), pos, count, flags, source, oldFormats));
}

void TDocHistory::RecordResize(int group, TDoc* doc, const TDocPos& pos, int ow, int oh, int nw, int nh) {
    Append(new TCmdImageReSize(doc, group, pos, ow, oh, nw, nh));
}

void TDocHistory::RecordLineHeight(TDoc* doc, int index, float oldFactor, float newFactor) {
    Append(new TCmdParagraphSetLineHeight(doc, UndoGroupCounter(), index, oldFactor, newFactor));
}

void TDocHistory::RecordIcon(TDoc* doc, int index, TGlyphImage* oldIcon, TGlyphImage* newIcon) {
    Append(new TCmdParagraphSetIcon(doc, UndoGroupCounter(), index, oldIcon, newIcon));
}

BOOL TDocHistory::Undo() {
    if (commands.empty()) return FALSE;
    bool any = false;
    int g = 0;
    while (index >= 0 && index < static_cast<int>(commands.size())) {
        TCmd* c = commands[index];
        // Stops at the first command of another group or at the floor. With groups 4, 5, 5 and
        // floor 4, one call reverts both 5s, and the next returns FALSE.
        if ((any && c->group != g) || c->group <= floor) break;
        g = c->group;
        any = true;
        c->Undo();
        --index;
    }
    return any;
}

BOOL TDocHistory::Redo() {
    if (commands.empty()) return FALSE;
    bool any = false;
    int g = 0;
    while (index < static_cast<int>(commands.size()) - 1) {
        TCmd* c = commands[index + 1];
        if (any && c->group != g) break;
        // The index moves before the replay because it names the last command in effect; Undo
        // lowers it after the replay for the same reason.
        ++index;
        g = c->group;
        any = true;
        c->Redo();
    }
    return any;
}

// With no commands the floor goes just below the counter: at counter 7 it becomes 6, so the next
// command, in group 7, can still be undone.
void TDocHistory::KeepFloor() {
    if (!commands.empty())
        floor = commands.back()->group;
    else
        floor = UndoGroupCounter() - 1;
}
