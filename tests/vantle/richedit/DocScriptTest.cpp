// Random edit scripts with fixed seeds: typing, Return, Backspace, Delete, selections across paragraphs,
// pictures, formats, line heights, icons, widths and undo in between. The document stays sound after every step;
// undoing everything restores the first document, redoing everything the last, and no glyph leaks.
#include <gtest/gtest.h>

#include <memory>

#include "DocCheck.h"
#include "FakeView.h"
#include "FileIo.h"
#include "TempDir.h"

namespace {

// A small generator of its own, so that a seed gives the same script with every library.
class Random {
public:
    // The multiplier spreads neighbouring seeds far apart and the added 1 keeps seed 0 from
    // starting at state 0. Unsigned arithmetic wraps by definition, so overflow is harmless here.
    explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
    int Below(int n) {
        // The state advances even when n is zero or negative, so such a call still uses up one
        // draw. The low 8 bits are dropped because the low bits of a generator modulo a power of
        // two repeat after short periods.
        state_ = state_ * 1103515245u + 12345u;
        return n <= 0 ? 0 : static_cast<int>((state_ >> 8) % static_cast<unsigned>(n));
    }

private:
    unsigned state_;
};

// iconPath has to be set before the first Step, since the icon operation hands it to the document.
// One view serves the documents of all seeds, so it must outlive them.
struct ScriptRun {
    std::wstring iconPath;
    FakeView view;

    // One random operation; returns its name for failure messages.
    std::string Step(TDoc& doc, Random& rnd) {
        // The height is worked out before the operation changes anything; the reference must not
        // be used after an edit, which may reallocate the paragraphs. The extra 10 pixels let
        // clicks and drags land below the last paragraph.
        TGlyphParagraph& last = doc.paragraphs.back();
        int height = last.y + last.height + 10;
        // The limits below are cumulative percentages: 30 of 100 draws type a letter, the next 8
        // (30 to 37) press Return, and so on. Widening one branch narrows the one after it unless
        // the later limits move too.
        int op = rnd.Below(100);
        if (op < 30) {
            doc.InsertChar(static_cast<wchar_t>(L'a' + rnd.Below(26)), &view);
            return "type";
        }
        if (op < 38) {
            doc.InsertChar(13, &view);
            return "Return";
        }
        if (op < 46) {
            doc.Backspace();
            return "Backspace";
        }
        if (op < 52) {
            doc.DeleteForward();
            return "Delete";
        }
        if (op < 60) {
            // Coordinates start at -5, so a click may also fall left of or above the text: x runs
            // from -5 to 74, y from -5 to height + 4.
            doc.SetCaretByPoint(TRUE, TRUE, rnd.Below(80) - 5, rnd.Below(height + 10) - 5);
            return "click";
        }
        if (op < 68) {
            doc.SetCaretByPoint(TRUE, TRUE, rnd.Below(80), rnd.Below(height));
            doc.DragTo(rnd.Below(80), rnd.Below(height));
            return "drag";
        }
        if (op < 72) {
            doc.InsertImage(MissingFile(L"no\\picture.png"), &view, 10 + rnd.Below(30), 10 + rnd.Below(30));
            return "picture";
        }
        if (op < 74) {
            doc.InsertString(rnd.Below(2) ? L"xy\r\nz" : L"p\nq", &view);
            return "paste";
        }
        if (op < 80) {
            switch (rnd.Below(6)) {
                // The shift gives 1, 2, 4 or 8, so one style bit is toggled at a time.
                case 0: doc.ToggleStyle(1 << rnd.Below(4)); return "style";
                case 1: doc.SetTextColor(rnd.Below(2) ? 0xFFFF0000 : 0xFF0000FF); return "colour";
                case 2: doc.SetTextBkColor(rnd.Below(2) ? 0xFF00FF00 : 0); return "background";
                case 3: doc.SetFontSize(rnd.Below(2) ? 12.0f : 9.0f); return "size";
                case 4: doc.SetFontName(rnd.Below(2) ? L"Arial" : L"宋体"); return "face";
                default: doc.ClearFormat(); return "clear";
            }
        }
        if (op < 83) {
            static const float factors[] = {1.0f, 1.5f, 2.0f};
            doc.SetLineHeight(factors[rnd.Below(3)]);
            return "line height";
        }
        if (op < 86) {
            doc.SetLineIcon(rnd.Below(3) ? iconPath : std::wstring(), &view, TRUE);
            return "icon";
        }
        if (op < 88) {
            // The caret may stand where there is no glyph or on a letter. The step then changes
            // nothing but still reports its name.
            TGlyph* g = doc.paragraphs[doc.caret.para].GlyphAt(doc.caret.index);
            if (g && g->IsImage()) doc.ResizeImage(doc.caret, FALSE, 10 + rnd.Below(40), 10 + rnd.Below(40));
            return "resize";
        }
        if (op < 91) {
            switch (rnd.Below(6)) {
                case 0: doc.MoveLeft(); break;
                case 1: doc.MoveRight(); break;
                case 2: doc.MoveUp(); break;
                case 3: doc.MoveDown(); break;
                case 4: doc.MoveHome(); break;
                default: doc.MoveEnd(); break;
            }
            return "caret key";
        }
        if (op < 92) {
            if (rnd.Below(3))
                doc.LayoutToWidth(40 + rnd.Below(160));
            else
                doc.SetWrap(rnd.Below(2), 40 + rnd.Below(160));
            return "width";
        }
        if (op < 93) {
            doc.SelectAll();
            // Three times out of four the selection stays, so that the next operation works on the
            // whole document.
            if (rnd.Below(4) == 0) doc.DeleteForward();
            return "select all";
        }
        if (op < 97) {
            doc.Undo();
            return "undo";
        }
        doc.Redo();
        return "redo";
    }
};

}  // namespace

TEST(DocScriptTest, UndoAllAndRedoAllOverRandomScripts) {
    // An operation recorded in the first undo group of the process cannot be undone, which would
    // spoil the undo count of the first script.
    LeaveFirstGroup();
    TempDir dir;
    ScriptRun run;
    run.iconPath = dir.File(L"icon.png");
    ASSERT_TRUE(WriteWholeFile(run.iconPath, "x", 1));
    const long before = TGlyph::LiveCount();
    size_t maxParagraphs = 0;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        Random rnd(seed);
        {
            // The inner scope destroys the document before the glyph count is compared with the
            // one taken ahead of the loop.
            TDoc doc(&run.view);
            // A stored text that cannot be undone.
            doc.InsertString(L"first line\r\nsecond www.a.cn\r\n", &run.view);
            doc.InsertImage(MissingFile(L"no\\picture.png"), &run.view, 20, 20);
            doc.InsertString(L"third", &run.view);
            doc.KeepUndoFloor();
            ASSERT_TRUE(DocIsSound(doc));
            // Taken after the floor is set, because this is the state at which undoing has to
            // stop.
            DocSnapshot first = Snapshot(doc);
            std::vector<std::string> trail;
            for (int step = 0; step < 400; ++step) {
                trail.push_back(run.Step(doc, rnd));
                ASSERT_TRUE(DocIsSound(doc)) << "seed " << seed << " step " << step << " " << trail.back() << ": "
                                             << testing::PrintToString(Shown(doc));
            }
            DocSnapshot lastDoc = Snapshot(doc);
            int undos = 0;
            while (doc.Undo()) {
                ASSERT_TRUE(DocIsSound(doc)) << "seed " << seed << " undo " << undos;
                // The limit ends the test if the history never reports its end; 400 steps should
                // stay well below it.
                ASSERT_LT(++undos, 1000);
            }
            EXPECT_TRUE(first == Snapshot(doc)) << "seed " << seed << ": undo all gives "
                                                << testing::PrintToString(Shown(doc));
            int redos = 0;
            while (doc.Redo()) {
                ASSERT_TRUE(DocIsSound(doc)) << "seed " << seed << " redo " << redos;
                ASSERT_LT(++redos, 1000);
            }
            EXPECT_EQ(undos, redos) << "seed " << seed;
            // Without a minimum, a script whose edits recorded almost nothing would pass the
            // comparisons above trivially.
            EXPECT_GT(undos, 60) << "seed " << seed << ": the script did little";
            maxParagraphs = std::max(maxParagraphs, lastDoc.paragraphs.size());
            EXPECT_TRUE(lastDoc == Snapshot(doc)) << "seed " << seed << ": redo all gives "
                                                  << testing::PrintToString(Shown(doc));
            // Half way back and an edit: the redo branch is dropped with its glyphs.
            for (int i = 0; i < undos / 2; ++i) doc.Undo();
            doc.InsertChar(L'z', &run.view);
            EXPECT_FALSE(doc.Redo());
            ASSERT_TRUE(DocIsSound(doc));
        }
        EXPECT_EQ(before, TGlyph::LiveCount()) << "seed " << seed << ": glyphs leaked";
    }
    // The largest paragraph count at the end of a script shows that at least one seed really
    // worked across paragraphs.
    EXPECT_GE(maxParagraphs, 5u);
}
