// The document on a surface with fixed metrics (10 pixels a character, paragraphs 64 pixels wide):
// typing, paragraph marks, deletion across paragraphs, undo groups, formats, line heights, icons, text
// read-back and caret keys, with the document's invariants checked after every operation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DocCheck.h"
#include "FakeView.h"
#include "FileIo.h"
#include "FormatChar.h"
#include "TempDir.h"

namespace {

// Keeps colour and rectangle of the coloured fills instead of painting them, while the other
// drawing calls stay with FakeView. The list grows over successive draws, so a test clears it
// before the draw it wants to examine.
class RecordingView : public FakeView {
public:
    std::vector<std::pair<DWORD, RECT>> colorFills;
    void FillRectColor(DWORD argb, const RECT& r, const RECT&, int, int, HDC) override {
        colorFills.emplace_back(argb, r);
    }
};

// Gives each test a new document and helpers that set up text, caret and selection. Operations go
// through Op, which checks the invariants at once, so a broken state is reported at the operation
// that caused it and not at a later comparison.
class DocTest : public testing::Test {
protected:
    // The first undo group of the process cannot be undone, so it has to be left behind before a
    // test expects its first edit to be reversible.
    DocTest() {
        LeaveFirstGroup();
        doc = std::make_unique<TDoc>(&view);
    }
    // Runs one operation and checks the document afterwards.
    void Op(const std::function<void()>& f) {
        f();
        // A failed ASSERT returns from Op alone; the test body carries on with its next line.
        ASSERT_TRUE(DocIsSound(*doc)) << Shown(*doc);
    }
    // The bar stands for Return, so a literal bar cannot be typed this way. Each character is an
    // operation of its own: "ab|c" makes four insertions, and undo takes them back one by one.
    void Type(const std::wstring& text) {
        for (wchar_t ch : text) Op([&] { doc->InsertChar(ch == L'|' ? 13 : ch, &view); });
    }
    // Writes the caret without going through the document, so the position must exist, and the
    // column used by vertical moves is not refreshed. Anchor and caret end up equal, which means
    // no selection.
    void Place(int para, int index) {
        doc->caret = TDocPos{para, index, 0};
        doc->anchor = doc->caret;
    }
    // The first pair is the anchor and the second the caret. They may be given in either order of
    // the text, which is how the backward selection is tested.
    void Select(int p0, int i0, int p1, int i1) {
        doc->anchor = TDocPos{p0, i0, 0};
        doc->caret = TDocPos{p1, i1, 0};
    }
    // Also requires an empty selection, so it does not suit a test that expects caret and anchor
    // to differ.
    void ExpectCaret(int para, int index, const std::string& what = "") {
        EXPECT_EQ(para, doc->caret.para) << what;
        EXPECT_EQ(index, doc->caret.index) << what;
        EXPECT_TRUE(SamePlace(doc->caret, doc->anchor)) << what;
    }
    // Declared before the document, because members are destroyed in reverse order and the
    // document was given a pointer to this view.
    RecordingView view;
    std::unique_ptr<TDoc> doc;
};

}  // namespace

// Other tests build on these defaults: wrapping at 64 pixels breaks rows after six characters, and
// link detection is on without being asked for.
TEST_F(DocTest, ANewDocumentHasOneEmptyParagraph) {
    ASSERT_EQ(1u, doc->paragraphs.size());
    EXPECT_EQ(64, doc->paragraphs[0].width);
    EXPECT_TRUE(doc->IsEmpty());
    EXPECT_EQ(std::wstring(L"宋体"), doc->format->face);
    EXPECT_EQ(9.0f, doc->format->size);
    EXPECT_EQ(kUnitPoint, doc->format->unit);
    EXPECT_EQ(0xFF000000u, doc->format->textColor);
    EXPECT_EQ(0u, doc->format->bkColor);
    EXPECT_FALSE(doc->HasSelection());
    EXPECT_EQ(1, doc->wordWrap);
    EXPECT_EQ(1, doc->linkDetection);
    EXPECT_EQ(2, doc->margin);
    EXPECT_TRUE(doc->history.commands.empty());
    EXPECT_EQ(0, doc->history.index);
    EXPECT_EQ(1, doc->history.floor);
    EXPECT_TRUE(DocIsSound(*doc));
}

TEST_F(DocTest, TypingAndParagraphMarks) {
    // An empty second text types nothing, so that case checks the first text alone. For the split,
    // "abcdefgh" with the caret at index 3 and one Return leaves "abc" with its mark in paragraph
    // 0 and "defgh" in paragraph 1, with the caret at (1, 0).
    struct Case {
        const char* name;
        const wchar_t* first;  // typed at (0, 0); '|' is Return
        int para, index;       // where the caret goes before the second text; -1 stays
        const wchar_t* second;
        const wchar_t* shown;
        int caretPara, caretIndex;
    } cases[] = {
        {"three paragraphs", L"a|b|c", -1, 0, L"", L"a|b|c", 2, 1},
        {"Return in the middle splits after the mark", L"abcdefgh", 0, 3, L"|", L"abc|defgh", 1, 0},
        {"Return at the end of the last paragraph", L"ab", 0, 2, L"|", L"ab|", 1, 0},
        {"Return at the start", L"ab", 0, 0, L"|", L"|ab", 1, 0},
        {"typing at the end of a paragraph goes before its mark", L"ab|cd", 0, 2, L"xy", L"abxy|cd", 0, 4},
        {"Return twice", L"ab", 0, 1, L"||", L"a||b", 2, 0},
        {"a wrapped paragraph split on its second row", L"abcdefghij", 0, 8, L"|", L"abcdefgh|ij", 1, 0},
    };
    for (const Case& c : cases) {
        // A new document per case keeps text, caret and history of one case out of the next.
        doc = std::make_unique<TDoc>(&view);
        Type(c.first);
        if (c.para >= 0) Place(c.para, c.index);
        Type(c.second);
        EXPECT_EQ(std::wstring(c.shown), Shown(*doc)) << c.name;
        ExpectCaret(c.caretPara, c.caretIndex, c.name);
    }
}

TEST_F(DocTest, BackspaceAndDelete) {
    // An index equal to the number of letters is the place before the paragraph mark, so Delete
    // there removes the mark and joins the next paragraph. In the row border case six letters fill
    // the first row, index 6 is the "g" that starts the second, and "abcdefhij" remains.
    struct Case {
        const char* name;
        const wchar_t* text;
        int para, index;
        bool forward;  // Delete, else Backspace
        const wchar_t* shown;
        int caretPara, caretIndex;
    } cases[] = {
        {"Backspace at the start of paragraph 2 merges it into 1", L"ab|cd|ef", 2, 0, false, L"ab|cdef", 1, 2},
        {"Backspace inside a paragraph", L"abc|de", 0, 2, false, L"ac|de", 0, 1},
        {"Backspace at (0, 0) without icon does nothing", L"ab|cd", 0, 0, false, L"ab|cd", 0, 0},
        {"Backspace into an empty paragraph", L"ab||cd", 2, 0, false, L"ab|cd", 1, 0},
        {"Delete at the end of the last paragraph does nothing", L"ab|cd", 1, 2, true, L"ab|cd", 1, 2},
        {"Delete at the end of another paragraph merges the next", L"ab|cd", 0, 2, true, L"abcd", 0, 2},
        {"Delete before the last letter of a paragraph keeps the mark", L"abc|de", 0, 1, true, L"ac|de", 0, 1},
        {"Delete of the letter right before the mark keeps the mark", L"abc|de", 0, 2, true, L"ab|de", 0, 2},
        {"Delete on a row border", L"abcdefghij|x", 0, 6, true, L"abcdefhij|x", 0, 6},
        {"Delete in an empty only paragraph does nothing", L"", 0, 0, true, L"", 0, 0},
    };
    for (const Case& c : cases) {
        doc = std::make_unique<TDoc>(&view);
        Type(c.text);
        Place(c.para, c.index);
        DocSnapshot before = Snapshot(*doc);
        Op([&] { c.forward ? doc->DeleteForward() : doc->Backspace(); });
        EXPECT_EQ(std::wstring(c.shown), Shown(*doc)) << c.name;
        ExpectCaret(c.caretPara, c.caretIndex, c.name);
        // With the wrong text the case has already failed, and an undo would only add noise.
        if (std::wstring(c.shown) != Shown(*doc)) continue;
        // Where the key did nothing there is no step of its own to undo; an undo would take back
        // the last typed letter instead and the comparison would fail.
        if (before == Snapshot(*doc)) continue;
        Op([&] { EXPECT_TRUE(doc->Undo()) << c.name; });
        EXPECT_TRUE(before == Snapshot(*doc)) << c.name << ": one undo restores it";
    }
}

TEST_F(DocTest, SelectionsAcrossParagraphs) {
    // Positions refer to "abcd|ef|ghi|jkl". From (0, 2) to (3, 1) "ab" and "kl" survive and meet
    // in paragraph 0. A selection ending at (0, 4) stops before the mark and keeps it, while one
    // from (1, 0) to (2, 0) includes the mark and so removes the whole paragraph.
    struct Case {
        const char* name;
        int p0, i0, p1, i1;  // anchor, caret
        const wchar_t* shown;
        int caretPara, caretIndex;
    } cases[] = {
        {"middle of 0 to middle of 3", 0, 2, 3, 1, L"abkl", 0, 2},
        {"backwards", 3, 1, 0, 2, L"abkl", 0, 2},
        {"the whole of paragraph 1 with its mark", 1, 0, 2, 0, L"abcd|ghi|jkl", 1, 0},
        {"up to the end of paragraph 0", 0, 1, 0, 4, L"a|ef|ghi|jkl", 0, 1},
        {"everything", 0, 0, 3, 3, L"", 0, 0},
        {"from a paragraph's end into the next", 0, 4, 1, 1, L"abcdf|ghi|jkl", 0, 4},
    };
    for (const Case& c : cases) {
        doc = std::make_unique<TDoc>(&view);
        Type(L"abcd|ef|ghi|jkl");
        DocSnapshot before = Snapshot(*doc);
        Select(c.p0, c.i0, c.p1, c.i1);
        Op([&] { EXPECT_TRUE(doc->DeleteSelection(TRUE)); });
        EXPECT_EQ(std::wstring(c.shown), Shown(*doc)) << c.name;
        ExpectCaret(c.caretPara, c.caretIndex, c.name);
        Op([&] { EXPECT_TRUE(doc->Undo()); });
        EXPECT_TRUE(before == Snapshot(*doc)) << c.name << ": one undo restores every paragraph";
        // A second undo may fail or take back typed text, and both are accepted. What must not
        // happen is a successful undo that changes nothing, which would mean the deletion had left
        // an extra step behind.
        Op([&] { EXPECT_FALSE(doc->Undo() && before == Snapshot(*doc)) << c.name; });
    }
    doc = std::make_unique<TDoc>(&view);
    Type(L"ab");
    // With caret and anchor in the same place there is nothing to delete, and the return value
    // says so.
    EXPECT_FALSE(doc->DeleteSelection(TRUE));
}

// Fixes the order of the recorded commands. The deletion works from the back: "j" goes first, then
// paragraph 2, then paragraph 1, so the indices of paragraphs still to be removed stay valid. Then
// the rest of paragraph 3 is merged and "cd" is deleted from paragraph 0.
TEST_F(DocTest, ADeletionOverParagraphsIsOneGroupOfParagraphAndDeletionCommands) {
    Type(L"abcd|ef|ghi|jkl");
    size_t before = doc->history.commands.size();
    Select(0, 2, 3, 1);
    Op([&] { doc->DeleteSelection(TRUE); });
    std::vector<TCmd*> added(doc->history.commands.begin() + before, doc->history.commands.end());
    // Stops here on a wrong count, because the lines below index five entries.
    ASSERT_EQ(5u, added.size());
    EXPECT_NE(nullptr, dynamic_cast<TCmdDel*>(added[0]));  // head of paragraph 3
    auto* p2 = dynamic_cast<TCmdDelParagraph*>(added[1]);
    auto* p1 = dynamic_cast<TCmdDelParagraph*>(added[2]);
    auto* merged = dynamic_cast<TCmdDelParagraph*>(added[3]);
    // A command of another type gives a null pointer from the cast, so this has to come before the
    // members are read.
    ASSERT_TRUE(p2 && p1 && merged);
    EXPECT_EQ(2, p2->index);
    // Kind 0 marks a paragraph removed whole, kind 1 below one that is joined to the paragraph
    // before it.
    EXPECT_EQ(0, p2->kind);
    EXPECT_EQ(1, p1->index);
    EXPECT_EQ(1, merged->kind);
    EXPECT_NE(nullptr, dynamic_cast<TCmdDel*>(added[4]));  // tail of paragraph 0
    // The common group number is what lets one undo take back all five commands.
    for (TCmd* c : added) EXPECT_EQ(added[0]->group, c->group);
}

TEST_F(DocTest, UndoAndRedoMoveByWholeOperations) {
    Type(L"ab");
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    EXPECT_EQ(std::wstring(L"a"), Shown(*doc));
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    EXPECT_EQ(std::wstring(L""), Shown(*doc));
    // At either end of the history the call returns false and leaves the document as it is; the
    // redo further down behaves the same way.
    Op([&] { EXPECT_FALSE(doc->Undo()); });
    Op([&] { EXPECT_TRUE(doc->Redo()); });
    Op([&] { EXPECT_TRUE(doc->Redo()); });
    EXPECT_EQ(std::wstring(L"ab"), Shown(*doc));
    Op([&] { EXPECT_FALSE(doc->Redo()); });

    // Typing over a selection: the deletion and the insertion are one step.
    Select(0, 0, 0, 2);
    Type(L"x");
    EXPECT_EQ(std::wstring(L"x"), Shown(*doc));
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    EXPECT_EQ(std::wstring(L"ab"), Shown(*doc));

    // Redo after undo re-inserts the very same glyph objects.
    TGlyph* b = doc->paragraphs[0].GlyphAt(1);
    Place(0, 2);
    Op([&] { doc->Backspace(); });
    Op([&] { doc->Undo(); });
    EXPECT_EQ(b, doc->paragraphs[0].GlyphAt(1));
}

TEST_F(DocTest, TheFirstGroupOfTheProcessCannotBeUndone) {
    // The counter is shared by all documents, so the test sets it back to 1 to imitate a fresh
    // process and must repair it at the end.
    int saved = UndoGroupCounter();
    UndoGroupCounter() = 1;
    auto fresh = std::make_unique<TDoc>(&view);
    fresh->InsertChar(L'a', &view);
    EXPECT_FALSE(fresh->Undo());
    EXPECT_EQ(std::wstring(L"a"), fresh->GetText());
    // Takes the larger value, so that group numbers already handed out are not used again. If 50
    // was saved and the counter now stands at 2, it goes back to 50.
    UndoGroupCounter() = std::max(saved, UndoGroupCounter());
}

TEST_F(DocTest, TheUndoFloorKeepsLoadedTextOutOfReach) {
    Type(L"loaded|text");
    // From here on the typed text counts as loaded. The later "x" can be undone, but the undo
    // after it must fail and not eat into "loaded|text".
    doc->KeepUndoFloor();
    EXPECT_FALSE(doc->Undo());
    Type(L"x");
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(std::wstring(L"loaded|text"), Shown(*doc));
    EXPECT_FALSE(doc->Undo());

    auto empty = std::make_unique<TDoc>(&view);
    empty->KeepUndoFloor();  // nothing recorded: the next change can still be undone
    empty->InsertChar(L'y', &view);
    EXPECT_TRUE(empty->Undo());
    EXPECT_TRUE(empty->IsEmpty());
}

TEST_F(DocTest, TypingAfterUndoFreesTheUndoneGlyphs) {
    // Counted after the fixture has made its document, so the glyphs of the empty document are
    // already included and only the growth matters.
    long live = TGlyph::LiveCount();
    Type(L"abc");
    EXPECT_EQ(live + 4, TGlyph::LiveCount()) << "three characters and their row";
    Op([&] { doc->Undo(); });
    Op([&] { doc->Undo(); });
    // Typing drops the two undone insertions. Of the four added glyphs "b" and "c" go and "x"
    // comes, which leaves "a", "x" and the row: 4 - 2 + 1 = 3.
    Type(L"x");
    EXPECT_EQ(live + 3, TGlyph::LiveCount()) << "b and c freed with their insertions, x added";
    EXPECT_FALSE(doc->Redo());
    EXPECT_EQ(std::wstring(L"ax"), Shown(*doc));
}

TEST_F(DocTest, UndoOfTypingAtAParagraphEndKeepsTheParagraphs) {
    Type(L"ab|cd");
    Place(1, 0);
    // Reaches the end of paragraph 0 from the paragraph behind it. The position must lie before
    // the mark, or "xy" would be typed behind the mark and undoing it could disturb the split.
    Op([&] { doc->MoveLeft(); });
    ExpectCaret(0, 2, "Left from the start of a paragraph stops before the previous mark");
    Type(L"xy");
    EXPECT_EQ(std::wstring(L"abxy|cd"), Shown(*doc));
    Op([&] { doc->Undo(); });
    Op([&] { doc->Undo(); });
    EXPECT_EQ(std::wstring(L"ab|cd"), Shown(*doc));
    Op([&] { doc->Redo(); });
    Op([&] { doc->Redo(); });
    EXPECT_EQ(std::wstring(L"abxy|cd"), Shown(*doc));
}

TEST_F(DocTest, CaretKeys) {
    // The first row holds indices 0 to 5 and the second starts at 6. Down from index 2 gives 6 + 2
    // = 8. Down from index 5 would want column 5, but the second row has four letters, so the
    // caret stops before the mark at 10; End stops there too.
    Type(L"abcdefghij|xy");  // paragraph 0: "abcdef" | "ghij\r"
    struct Case {
        const char* name;
        int para, index;
        void (TDoc::*key)();
        int toPara, toIndex;
    } cases[] = {
        {"Left at (0, 0) stays", 0, 0, &TDoc::MoveLeft, 0, 0},
        {"Right at the end of the last paragraph stays", 1, 2, &TDoc::MoveRight, 1, 2},
        {"Right before a mark goes to the next paragraph", 0, 10, &TDoc::MoveRight, 1, 0},
        {"Left from a paragraph start stops before the mark", 1, 0, &TDoc::MoveLeft, 0, 10},
        {"Right inside a paragraph", 0, 3, &TDoc::MoveRight, 0, 4},
        {"Up from the first row stays in it", 0, 2, &TDoc::MoveUp, 0, 2},
        {"Down from the first row keeps the column", 0, 2, &TDoc::MoveDown, 0, 8},
        {"Down to a shorter row", 0, 5, &TDoc::MoveDown, 0, 10},
        {"Home", 0, 8, &TDoc::MoveHome, 0, 6},
        {"End", 0, 7, &TDoc::MoveEnd, 0, 10},
    };
    for (const Case& c : cases) {
        Place(c.para, c.index);
        // Place does not record a column, so without this call Up and Down would aim at the one
        // left from the previous case.
        doc->RememberCaretPoint();
        Op([&] { (doc.get()->*c.key)(); });
        EXPECT_EQ(c.toPara, doc->caret.para) << c.name;
        EXPECT_EQ(c.toIndex, doc->caret.index) << c.name;
    }
    // Repeated vertical moves keep the column.
    Place(0, 2);
    // Remembered once for all four moves: down from (0, 2) to (0, 8) and to (1, 2), then back the
    // same way.
    doc->RememberCaretPoint();
    Op([&] { doc->MoveDown(); });
    Op([&] { doc->MoveDown(); });
    EXPECT_EQ(1, doc->caret.para);
    EXPECT_EQ(2, doc->caret.index);
    Op([&] { doc->MoveUp(); });
    Op([&] { doc->MoveUp(); });
    EXPECT_EQ(0, doc->caret.para);
    EXPECT_EQ(2, doc->caret.index);
}

// The click sets both ends, and the drag then moves the anchor while the caret stays at the click.
// Code that reads the selection must therefore not expect the caret at the moving end.
TEST_F(DocTest, DraggingMovesOnlyTheAnchor) {
    Type(L"abcdef|ghij");
    // With characters 10 pixels wide, x = 12 lies near the border after the first letter and gives
    // index 1; x = 21 in the drag gives index 2 in the same way.
    Op([&] { doc->SetCaretByPoint(TRUE, TRUE, 12, 2); });
    ExpectCaret(0, 1);
    // A reference into the vector of paragraphs, good as long as no paragraph is added or removed;
    // a drag does neither.
    const TGlyphParagraph& p1 = doc->paragraphs[1];
    Op([&] { EXPECT_TRUE(doc->DragTo(21, p1.y + 2)); });
    EXPECT_EQ(0, doc->caret.para);
    EXPECT_EQ(1, doc->caret.index);
    EXPECT_EQ(1, doc->anchor.para);
    EXPECT_EQ(2, doc->anchor.index);
    EXPECT_EQ(std::wstring(L"bcdef\rgh"), doc->GetSelText());
    // Moves from the caret at (0, 1) to (0, 2). Starting from the anchor at (1, 2) would have led
    // into paragraph 1.
    Op([&] { doc->MoveRight(); });
    ExpectCaret(0, 2, "a key collapses the selection at the caret");
}

// A paragraph mark reads back as a single carriage return and counts as one character, so "ab|c"
// has length 4. The last paragraph has no mark and adds none.
TEST_F(DocTest, TextReadBack) {
    Type(L"ab|c");
    EXPECT_EQ(std::wstring(L"ab\rc"), doc->GetText());
    EXPECT_EQ(4, doc->GetTextLength(FALSE));
    Type(L"d");
    EXPECT_EQ(std::wstring(L"ab\rcd"), doc->GetText()) << "always the current text";
    Select(0, 1, 1, 1);
    EXPECT_EQ(std::wstring(L"b\rc"), doc->GetSelText());
    // TRUE limits the count to the selection: "b", the mark and "c" make 3.
    EXPECT_EQ(3, doc->GetTextLength(TRUE));
    Place(0, 0);
    EXPECT_EQ(std::wstring(), doc->GetSelText());

    doc = std::make_unique<TDoc>(&view);
    Type(L"abcdefg|hij");
    // "abcdefg" wraps after "f", so this selection crosses a row border as well as a mark. The row
    // border must leave no character in the text.
    Select(0, 5, 1, 2);
    EXPECT_EQ(std::wstring(L"fg\rhi"), doc->GetSelText());
    Place(1, 3);
    Op([&] { doc->InsertImage(MissingFile(L"no\\picture.png"), &view, 20, 20); });
    EXPECT_EQ(std::wstring(L"abcdefg\rhij"), doc->GetText()) << "a picture gives no text";
}

TEST_F(DocTest, InsertingText) {
    // A carriage return and a line feed side by side make one mark in either order, and a carriage
    // return alone makes one too. A line feed alone stays in the paragraph as a glyph, so "a\nb"
    // is still one paragraph.
    struct Case {
        const wchar_t* text;
        const wchar_t* shown;  // '|' a paragraph mark, '~' an LF glyph
        int paragraphs;
    } cases[] = {
        {L"a\r\nb", L"a|b", 2},
        {L"a\nb", L"a~b", 1},
        {L"\n\rb", L"|b", 2},
        {L"a\r\n\r\nb", L"a||b", 3},
        {L"x\r", L"x|", 2},
    };
    for (const Case& c : cases) {
        doc = std::make_unique<TDoc>(&view);
        Op([&] { doc->InsertString(c.text, &view); });
        std::wstring shown = Shown(*doc);
        // Makes the line feed visible, so that it can be told from a mark in the expected text.
        for (wchar_t& ch : shown)
            if (ch == 10) ch = L'~';
        EXPECT_EQ(std::wstring(c.shown), shown);
        EXPECT_EQ(static_cast<size_t>(c.paragraphs), doc->paragraphs.size());
        // Unlike typing, which records a step per character, the whole string is taken back by one
        // undo, paragraph marks included.
        Op([&] { EXPECT_TRUE(doc->Undo()); });
        EXPECT_TRUE(doc->IsEmpty()) << "one step";
    }
}

TEST_F(DocTest, StyleToggles) {
    Type(L"ab");
    // With nothing selected the toggle goes to the current format, which the next typed character
    // takes.
    Op([&] { doc->ToggleStyle(kStyleBold); });
    EXPECT_EQ(0, doc->paragraphs[0].GlyphAt(0)->GetFormat()->style) << "empty selection: existing text unchanged";
    Type(L"c");
    EXPECT_EQ(kStyleBold, doc->paragraphs[0].GlyphAt(2)->GetFormat()->style);
    // Fails if an undo succeeds and leaves anything but the two letters typed before "c".
    EXPECT_FALSE(doc->Undo() && doc->paragraphs[0].Length() != 2);

    doc = std::make_unique<TDoc>(&view);
    Type(L"ab");
    Op([&] { doc->ToggleStyle(kStyleBold); });
    Type(L"cd");
    // Caret after a bold glyph, selection over plain and bold: bold is cleared everywhere.
    Select(0, 0, 0, 4);
    Op([&] { doc->ToggleStyle(kStyleBold); });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, doc->paragraphs[0].GlyphAt(i)->GetFormat()->style) << i;
    // The selection held plain and bold letters, so undo has to bring back the style of each glyph
    // and not one style for the whole range.
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    EXPECT_EQ(kStyleBold, doc->paragraphs[0].GlyphAt(3)->GetFormat()->style);
    EXPECT_EQ(0, doc->paragraphs[0].GlyphAt(0)->GetFormat()->style);
}

TEST_F(DocTest, FormatSetters) {
    // Clearing also changes the format for later typing, so the text below starts at 10 points,
    // the size the checks after the undo expect.
    Op([&] { doc->ClearFormat(); });
    EXPECT_EQ(10.0f, doc->format->size) << "clearing gives 10 points, a new document 9";
    Type(L"abcdefgh|ijk");
    size_t before = doc->history.commands.size();
    // Covers "cdefgh" with its mark and "ij". The "k" at index 2 of paragraph 1 lies just outside
    // and has to keep its 10 points.
    Select(0, 2, 1, 2);
    Op([&] { doc->SetFontSize(20.0f); });
    ASSERT_EQ(before + 2, doc->history.commands.size()) << "one command per paragraph";
    EXPECT_EQ(doc->history.commands[before]->group, doc->history.commands[before + 1]->group);
    EXPECT_EQ(20.0f, doc->paragraphs[0].GlyphAt(2)->GetFormat()->size);
    EXPECT_EQ(20.0f, doc->paragraphs[1].GlyphAt(1)->GetFormat()->size);
    EXPECT_EQ(10.0f, doc->paragraphs[1].GlyphAt(2)->GetFormat()->size);
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < doc->paragraphs[p].ContentEnd(); ++i)
            EXPECT_EQ(10.0f, doc->paragraphs[p].GlyphAt(i)->GetFormat()->size);

    // Pairs a setter with a test for its effect on a glyph's format. The entries share one
    // document and are left applied by the final redo, so the later ones work on text that already
    // carries the earlier changes.
    struct Setter {
        std::function<void()> set;
        std::function<bool(const TFormatChar*)> took;
    } setters[] = {
        {[&] { doc->SetTextColor(0xFFFF0000); }, [](const TFormatChar* f) { return f->textColor == 0xFFFF0000; }},
        {[&] { doc->SetTextBkColor(0xFF00FF00); }, [](const TFormatChar* f) { return f->bkColor == 0xFF00FF00; }},
        {[&] { doc->SetFontName(L"Arial"); }, [](const TFormatChar* f) { return f->face == L"Arial"; }},
        {[&] { doc->ToggleStyle(kStyleItalic); }, [](const TFormatChar* f) { return f->style == kStyleItalic; }},
    };
    for (const Setter& s : setters) {
        // Selects indices 0 to 2: glyph 1 must take the change and glyph 3, just past the end,
        // must not.
        Select(0, 0, 0, 3);
        Op(s.set);
        EXPECT_TRUE(s.took(doc->paragraphs[0].GlyphAt(1)->GetFormat()));
        EXPECT_FALSE(s.took(doc->paragraphs[0].GlyphAt(3)->GetFormat()));
        Op([&] { EXPECT_TRUE(doc->Undo()); });
        EXPECT_FALSE(s.took(doc->paragraphs[0].GlyphAt(1)->GetFormat()));
        Op([&] { EXPECT_TRUE(doc->Redo()); });
        EXPECT_TRUE(s.took(doc->paragraphs[0].GlyphAt(1)->GetFormat()));
    }
    // A change that changes nothing records nothing.
    size_t n = doc->history.commands.size();
    // These three letters are still red from the loop above, so the same colour again is no
    // change.
    Select(0, 0, 0, 3);
    Op([&] { doc->SetTextColor(0xFFFF0000); });
    EXPECT_EQ(n, doc->history.commands.size());
}

TEST_F(DocTest, LineHeightOverThreeParagraphsIsOneStep) {
    Type(L"ab|cd|ef|gh");
    size_t before = doc->history.commands.size();
    // Starts and ends inside a paragraph, yet the factor belongs to whole paragraphs, so
    // paragraphs 0, 1 and 2 are changed in full and paragraph 3 keeps 1.0.
    Select(0, 1, 2, 1);
    Op([&] { EXPECT_TRUE(doc->SetLineHeight(1.5f)); });
    ASSERT_EQ(before + 3, doc->history.commands.size());
    for (size_t i = before; i < before + 3; ++i) EXPECT_EQ(doc->history.commands[before]->group, doc->history.commands[i]->group);
    EXPECT_EQ(1.5f, doc->GetCurLineHeight());
    EXPECT_EQ(1.0f, doc->paragraphs[3].factor);
    // Returns false because the paragraphs already have this factor. No step is recorded either,
    // or the single undo below would not bring back 1.0.
    Op([&] { EXPECT_FALSE(doc->SetLineHeight(1.5f)); });
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    for (int p = 0; p < 3; ++p) EXPECT_EQ(1.0f, doc->paragraphs[p].factor);
}

// Follows an icon through setting, removal, undo and discarding, with the glyph count showing who
// still owns it. An icon is a glyph too, so one left behind at any stage would raise the count.
TEST_F(DocTest, ParagraphIcons) {
    TempDir dir;
    std::wstring path = dir.File(L"icon.png");
    // The content is no real picture, but the paragraph still gets an icon with its usual width of
    // 18.
    ASSERT_TRUE(WriteWholeFile(path, "not a picture", 13));
    // The fixture's document is destroyed first, so that the count is taken without one and can be
    // reached again at the end.
    doc.reset();
    const long none = TGlyph::LiveCount();
    doc = std::make_unique<TDoc>(&view);
    const long live = none + 1;  // the first paragraph

    size_t n = doc->history.commands.size();
    Op([&] { EXPECT_TRUE(doc->SetLineIcon(L"", &view, TRUE)); });
    EXPECT_EQ(n, doc->history.commands.size()) << "no icon to remove: nothing recorded";

    Type(L"ab");
    Op([&] { EXPECT_TRUE(doc->SetLineIcon(path, &view, TRUE)); });
    ASSERT_NE(nullptr, doc->paragraphs[0].icon);
    EXPECT_EQ(18, doc->paragraphs[0].icon->width);
    Op([&] { EXPECT_FALSE(doc->SetLineIcon(path, &view, TRUE)); });
    EXPECT_EQ(live + 4, TGlyph::LiveCount()) << "a, b, their row and one icon: the unchanged second icon was deleted";

    // Backspace at (0, 0) removes only the icon.
    Place(0, 0);
    Op([&] { doc->Backspace(); });
    EXPECT_EQ(nullptr, doc->paragraphs[0].icon);
    EXPECT_EQ(std::wstring(L"ab"), Shown(*doc));
    // The first undo takes back the Backspace and returns the icon, the second takes back the
    // setting. The icon then belongs to the undone command and no longer to the paragraph.
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    EXPECT_NE(nullptr, doc->paragraphs[0].icon);
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    EXPECT_EQ(nullptr, doc->paragraphs[0].icon);
    Type(L"c");  // discards the icon command: its icon is freed
    // The same total as before with other contents: "c" has taken the place of the icon beside
    // "a", "b" and their row.
    EXPECT_EQ(live + 4, TGlyph::LiveCount());
    doc.reset();
    EXPECT_EQ(none, TGlyph::LiveCount()) << "the document and every glyph of it are gone";
    doc = std::make_unique<TDoc>(&view);
}

TEST_F(DocTest, PictureResize) {
    Type(L"ab");
    Op([&] { doc->InsertImage(MissingFile(L"no\\picture.png"), &view, 20, 20); });
    // The picture was inserted behind "a" and "b", so it stands at index 2.
    TDocPos at = {0, 2, 0};
    size_t n = doc->history.commands.size();
    Op([&] { EXPECT_FALSE(doc->ResizeImage(at, FALSE, 20, 20)); });
    EXPECT_EQ(n, doc->history.commands.size()) << "the current size records nothing";
    // Index 0 holds a letter, and a position without a picture is refused with false.
    Op([&] { EXPECT_FALSE(doc->ResizeImage(TDocPos{0, 0, 0}, FALSE, 30, 30)); }) ;
    Op([&] { EXPECT_TRUE(doc->ResizeImage(at, FALSE, 40, 30)); });
    EXPECT_EQ(40, doc->paragraphs[0].GlyphAt(2)->width);
    Op([&] { EXPECT_TRUE(doc->Undo()); });
    // One undo goes straight back to 20, which also shows that the two refused calls left no step
    // behind.
    EXPECT_EQ(20, doc->paragraphs[0].GlyphAt(2)->width);
    Op([&] { EXPECT_TRUE(doc->Redo()); });
    EXPECT_EQ(30, doc->paragraphs[0].GlyphAt(2)->height);
}

// Checks what the document asks the view to paint, using the lists of rectangles the view keeps,
// so no real device is needed and the device handle can be null.
TEST_F(DocTest, DrawingSelectionCaretAndLinks) {
    Type(L"ab");
    Op([&] { doc->InsertImage(MissingFile(L"no\\picture.png"), &view, 20, 20); });
    RECT area = {0, 0, 500, 500};
    Select(0, 2, 0, 3);
    doc->Draw(&view, nullptr, area, 0, 0);
    EXPECT_TRUE(view.selections.empty()) << "a single picture shows no highlight";
    // With the letter "b" added to the picture the highlight comes back, as one rectangle for
    // both.
    Select(0, 1, 0, 3);
    doc->Draw(&view, nullptr, area, 0, 0);
    EXPECT_EQ(1u, view.selections.size());

    // Earlier draws may have left rectangles here, and the count below must belong to the one draw
    // that follows.
    view.fills.clear();
    Place(0, 1);
    doc->SetCaretSwitch(1);
    doc->Draw(&view, nullptr, area, 0, 0);
    ASSERT_EQ(1u, view.fills.size()) << "the caret";
    RECT caret = doc->GetCaretRect(0);
    EXPECT_EQ(caret.left, view.fills[0].left);
    EXPECT_EQ(2, view.fills[0].right - view.fills[0].left);
    // The painted caret begins above the rectangle from GetCaretRect by the descent of the current
    // format.
    EXPECT_EQ(caret.top - doc->format->descent, view.fills[0].top);

    doc = std::make_unique<TDoc>(&view);
    // The 12 characters need about 120 pixels and would wrap at the default width; at 400 the link
    // stays in one row.
    doc->LayoutToWidth(400);
    Type(L"see www.x.cn");
    view.colorFills.clear();
    doc->Draw(&view, nullptr, area, 0, 0);
    std::vector<RECT> links;
    doc->CollectLinkRects(links);
    ASSERT_EQ(8u, links.size());
    ASSERT_EQ(links.size(), view.colorFills.size());
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(0xFF0000FFu, view.colorFills[i].first);
        // The underline is one pixel high along the lower edge of the character: a link rectangle
        // with bottom 14 gives a fill from 13 to 14.
        EXPECT_EQ((RECT{links[i].left, links[i].bottom - 1, links[i].right, links[i].bottom}), view.colorFills[i].second);
    }
    Op([&] { doc->EnableUrl(0); });
    links.clear();
    doc->CollectLinkRects(links);
    EXPECT_TRUE(links.empty());
}

TEST_F(DocTest, SizesAndWrap) {
    Type(L"abcdefghij|xy");
    EXPECT_EQ(2, static_cast<int>(doc->paragraphs[0].rows.size()));
    // Ten characters of 10 pixels and the margin of 2, as if nothing were wrapped. The content
    // size below reports the layout width of 64 instead.
    EXPECT_EQ(102, doc->GetNaturalWidth());
    SIZE s = doc->GetContentSize();
    EXPECT_EQ(64, s.cx);
    EXPECT_EQ(doc->paragraphs[0].height + doc->paragraphs[1].height, s.cy);
    Op([&] { EXPECT_TRUE(doc->SetWrap(0, 64)); });
    EXPECT_EQ(1u, doc->paragraphs[0].rows.size());
    // The same setting again reports that nothing changed.
    Op([&] { EXPECT_FALSE(doc->SetWrap(0, 64)); });
    Op([&] { EXPECT_TRUE(doc->SetWrap(1, 40)); });
    // At 40 pixels four letters fit in a row, so ten letters take rows of 4, 4 and 2.
    EXPECT_EQ(3u, doc->paragraphs[0].rows.size());
    Op([&] { doc->LayoutToWidth(200); });
    EXPECT_EQ(1u, doc->paragraphs[0].rows.size());
}

TEST_F(DocTest, PicturesUnderThePointAndAlignment) {
    Type(L"ab");
    Op([&] { doc->InsertImage(MissingFile(L"no\\picture.png"), &view, 20, 20); });
    RECT r = {};
    const TGlyphParagraph& p = doc->paragraphs[0];
    RECT expected;
    // The expected rectangle comes from the paragraph itself, so the test does not depend on where
    // the layout puts the picture. A point 5 pixels inside it is well within the 20 by 20 area.
    ASSERT_TRUE(p.GlyphRectAt(2, 0, &expected));
    EXPECT_TRUE(doc->IsImageAtPoint(expected.left + 5, expected.top + 5, &r));
    EXPECT_EQ(expected, r);
    EXPECT_FALSE(doc->IsImageAtPoint(5, expected.top + 5, &r)) << "a letter";
    EXPECT_FALSE(doc->IsImageAtPoint(200, expected.top + 5, &r)) << "nothing there";

    size_t n = doc->history.commands.size();
    Op([&] { EXPECT_TRUE(doc->SetAlignment(2)); });
    // The return value tells whether the alignment changed, since the history gives no sign of it.
    Op([&] { EXPECT_FALSE(doc->SetAlignment(2)); });
    EXPECT_EQ(n, doc->history.commands.size()) << "alignment is not recorded";
    EXPECT_EQ(2, doc->paragraphs[0].alignment);
}

TEST_F(DocTest, LinkDetectionSwitch) {
    doc->LayoutToWidth(400);
    // Switched off before typing, so that the paragraph made by Return has to take over the
    // setting from the one it was split from.
    Op([&] { doc->EnableUrl(0); });
    Type(L"www.ab|x");
    std::vector<RECT> links;
    doc->CollectLinkRects(links);
    EXPECT_TRUE(links.empty()) << "split-off paragraphs take the switch too";
    Op([&] { doc->EnableUrl(1); });
    doc->CollectLinkRects(links);
    EXPECT_EQ(6u, links.size());
}
