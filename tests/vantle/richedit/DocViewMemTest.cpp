// The document on the real memory surface and real fonts: wrapping of mixed Chinese and Latin text,
// hit tests that find every caret stop, painting of text, caret, selection and link underlines, and
// undo of it all without leaks.
#include <gtest/gtest.h>

#include <memory>

#include "DocCheck.h"
#include "TestSurface.h"
#include "ViewMem.h"

namespace {

class DocViewMemTest : public testing::Test {
protected:
    DocViewMemTest() { LeaveFirstGroup(); }
    void Type(TDoc& doc, const std::wstring& text) {
        for (wchar_t ch : text) {
            doc.InsertChar(ch == L'|' ? 13 : ch, &view);
            ASSERT_TRUE(DocIsSound(doc));
        }
    }
    TViewMem view;
};

}  // namespace

TEST_F(DocViewMemTest, MixedTextWrapsAndEveryCaretStopIsHit) {
    const long before = TGlyph::LiveCount();
    {
        TDoc doc(&view);
        doc.LayoutToWidth(120);
        Type(doc, L"今天天气很好，we went out.|第二段 second paragraph");
        ASSERT_EQ(2u, doc.paragraphs.size());
        EXPECT_GT(doc.paragraphs[0].rows.size(), 1u) << "wrapped at 120 pixels";
        for (const TGlyphParagraph& p : doc.paragraphs)
            for (const TGlyphRow& r : p.rows)
                if (r.glyphs.size() > 1) EXPECT_LE(r.contentRight, r.width);
        // Clicking the caret point of every stop puts the caret on that stop.
        for (int para = 0; para < 2; ++para) {
            const TGlyphParagraph& p = doc.paragraphs[para];
            for (int i = 0; i <= p.ContentEnd(); ++i) {
                int row = 0, offset = 0;
                p.LocateForward(i, &row, &offset);
                POINT pt = p.CaretPoint(i, row);
                doc.SetCaretByPoint(TRUE, TRUE, pt.x, pt.y + 2);
                EXPECT_EQ(para, doc.caret.para) << i;
                EXPECT_EQ(i, doc.caret.index) << "paragraph " << para;
            }
        }
        EXPECT_EQ(std::wstring(L"今天天气很好，we went out.\r第二段 second paragraph"), doc.GetText());
        while (doc.Undo()) ASSERT_TRUE(DocIsSound(doc));
        EXPECT_TRUE(doc.IsEmpty());
        while (doc.Redo()) ASSERT_TRUE(DocIsSound(doc));
        EXPECT_EQ(std::wstring(L"今天天气很好，we went out.\r第二段 second paragraph"), doc.GetText());
        doc.SelectAll();
        doc.SetFontSize(14.0f);
        ASSERT_TRUE(DocIsSound(doc));
        for (const TGlyphParagraph& p : doc.paragraphs)
            for (const TGlyphRow& r : p.rows)
                if (r.glyphs.size() > 1) EXPECT_LE(r.contentRight, r.width) << "re-flowed after the size change";
        EXPECT_TRUE(doc.Undo());
        ASSERT_TRUE(DocIsSound(doc));
    }
    EXPECT_EQ(before, TGlyph::LiveCount());
}

TEST_F(DocViewMemTest, PaintsTextCaretSelectionAndLinks) {
    TDoc doc(&view);
    doc.LayoutToWidth(300);
    Type(doc, L"ab www.a.cn");
    TestSurface surface(320, 60);
    RECT area = {0, 0, 320, 60};
    doc.Draw(&view, surface.dc(), area, 0, 0);
    RECT first;
    ASSERT_TRUE(doc.paragraphs[0].GlyphRectAt(0, 0, &first));
    EXPECT_GT(surface.Inked(first), 3) << "the letter a";

    std::vector<RECT> links;
    doc.CollectLinkRects(links);
    ASSERT_EQ(8u, links.size());
    EXPECT_EQ(0xFF0000FFu, surface.At(links[3].left, links[3].bottom - 1)) << "underline in opaque blue";

    // The caret: a 2-pixel bar in the text colour when the switch is on.
    TestSurface withCaret(320, 60);
    doc.caret = doc.anchor = TDocPos{0, 1, 0};
    doc.SetCaretSwitch(1);
    doc.Draw(&view, withCaret.dc(), area, 0, 0);
    RECT caret = doc.GetCaretRect(0);
    EXPECT_EQ(2, caret.right - caret.left);
    EXPECT_EQ(0xFF000000u, withCaret.At(caret.left, (caret.top + caret.bottom) / 2));

    // A selection in the application colour with alpha 0x58, over an empty spot after the text.
    TestSurface selected(320, 60);
    doc.anchor = TDocPos{0, 2, 0};
    doc.caret = TDocPos{0, 3, 0};  // the space
    doc.Draw(&view, selected.dc(), area, 0, 0);
    RECT space;
    ASSERT_TRUE(doc.paragraphs[0].GlyphRectAt(2, 0, &space));
    DWORD px = selected.At((space.left + space.right) / 2, space.top + 1);
    EXPECT_EQ(0x58u, px >> 24);
}
