// Link detection: which parts of a paragraph's text become links, the rectangles of their characters, and
// areas that follow the document's edits.
#include <gtest/gtest.h>

#include <map>

#include "Doc.h"
#include "FakeView.h"
#include "GlyphParagraph.h"

namespace {

struct Range {
    int start;
    int length;
    std::wstring url;
    bool operator==(const Range& o) const { return start == o.start && length == o.length && url == o.url; }
};

class LinkDetectTest : public testing::Test {
protected:
    LinkDetectTest() : store(&view) {}
    TGlyphParagraph Make(const std::wstring& text, int width) {
        TGlyphParagraph p(width, &view);
        std::vector<TGlyphParagraph> splits;
        p.InsertGlyphs(0, splits, store.Make(text));
        return p;
    }
    // The link ranges, read back from the entries: one entry per glyph, whose rectangle is that glyph's.
    std::vector<Range> Ranges(const TGlyphParagraph& p) {
        TGlyphList glyphs;
        p.GetAllGlyphs(glyphs);
        std::map<std::pair<LONG, LONG>, int> glyphAt;  // (left, top of row) -> index
        int index = 0;
        for (const TGlyphRow& r : p.rows)
            for (const TGlyph* g : r.glyphs) glyphAt[{g->x + r.x + p.x, r.y + p.y}] = index++;
        std::vector<Range> ranges;
        for (const TLinkArea& a : p.links) {
            auto it = glyphAt.find({a.rect.left, a.rect.top});
            EXPECT_NE(it, glyphAt.end()) << "entry at a glyph";
            if (it == glyphAt.end()) continue;
            int i = it->second;
            EXPECT_EQ(glyphs[i]->width, a.rect.right - a.rect.left);
            if (!ranges.empty() && ranges.back().url == a.url && ranges.back().start + ranges.back().length == i)
                ++ranges.back().length;
            else
                ranges.push_back(Range{i, 1, a.url});
        }
        return ranges;
    }
    FakeView view;
    GlyphStore store;
};

}  // namespace

TEST_F(LinkDetectTest, FindsWebAddressesInTheText) {
    struct Case {
        const wchar_t* text;
        std::vector<Range> links;
    } cases[] = {
        {L"www.", {}},
        {L"www.a", {{0, 5, L"www.a"}}},
        {L"http://", {}},
        {L"http://a", {{0, 8, L"http://a"}}},
        {L"https://", {}},
        {L"https://b", {{0, 9, L"https://b"}}},
        {L"see HTTP://X.COM/a now", {{4, 14, L"HTTP://X.COM/a"}}},  // found in any case, kept as typed
        {L"Www.Example.CN/Path?Q=A", {{0, 23, L"Www.Example.CN/Path?Q=A"}}},
        {L"http://www.a.com", {{0, 16, L"http://www.a.com"}}},  // the inner www. is part of the link
        {L"x http://a.b\tc www.q.r\r", {{2, 10, L"http://a.b"}, {15, 7, L"www.q.r"}}},
        {L"http://a.cn\nmore text", {{0, 16, L"http://a.cn\nmore"}}},  // a line feed does not end a link
        {L"http://a\x01" L"b.c", {{0, 8, L"http://a"}}},              // a picture counts as a space
        {L"中文http://例子。com 后", {{2, 13, L"http://例子。com"}}},
        {L"www.ab\r", {{0, 6, L"www.ab"}}},
        {L"wwwx.a http:/b", {}},
        {L"\x01www.x", {{1, 5, L"www.x"}}},
    };
    for (const Case& c : cases) {
        TGlyphParagraph p = Make(c.text, 10000);
        std::vector<Range> got = Ranges(p);
        ASSERT_EQ(c.links.size(), got.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.links[i].start, got[i].start) << c.text;
            EXPECT_EQ(c.links[i].length, got[i].length) << c.text;
            EXPECT_EQ(c.links[i].url, got[i].url) << c.text;
        }
    }
}

TEST_F(LinkDetectTest, ALinkOverTwoRowsHasEntriesOnBoth) {
    TGlyphParagraph p = Make(L"ab www.cdefg hi\r", 50);  // five glyphs a row
    ASSERT_GE(p.rows.size(), 3u);
    ASSERT_EQ(9u, p.links.size());
    std::map<LONG, int> perTop;
    for (const TLinkArea& a : p.links) {
        EXPECT_EQ(std::wstring(L"www.cdefg"), a.url);
        ++perTop[a.rect.top];
        bool onRow = false;
        for (const TGlyphRow& r : p.rows)
            if (a.rect.top == r.y) {
                onRow = true;
                EXPECT_EQ(r.y + r.baseline + 2, a.rect.bottom);
            }
        EXPECT_TRUE(onRow);
    }
    EXPECT_EQ((std::map<LONG, int>{{p.rows[0].y, 2}, {p.rows[1].y, 5}, {p.rows[2].y, 2}}), perTop);
}

TEST_F(LinkDetectTest, RectanglesFollowTheParagraphAndDetectionCanBeOff) {
    TGlyphParagraph p = Make(L"www.abc", 1000);
    p.y = 40;
    p.DetectLinks();
    ASSERT_EQ(7u, p.links.size());
    EXPECT_EQ(40, p.links[0].rect.top);
    p.linkDetection = 0;
    TGlyphList removed;
    p.RemoveGlyphs(0, 7, removed);
    EXPECT_EQ(7u, p.links.size()) << "with detection off the old entries stay";
    p.linkDetection = 1;
    p.DetectLinks();
    EXPECT_TRUE(p.links.empty());
}

namespace {
// The areas a fresh scan of the paragraph finds where it stands now.
std::vector<std::pair<RECT, std::wstring>> Fresh(const TGlyphParagraph& p) {
    TGlyphParagraph copy(p);
    copy.DetectLinks();
    std::vector<std::pair<RECT, std::wstring>> areas;
    for (const TLinkArea& a : copy.links) areas.emplace_back(a.rect, a.url);
    return areas;
}
std::vector<std::pair<RECT, std::wstring>> Kept(const TGlyphParagraph& p) {
    std::vector<std::pair<RECT, std::wstring>> areas;
    for (const TLinkArea& a : p.links) areas.emplace_back(a.rect, a.url);
    return areas;
}
}  // namespace

// Link areas are moved rather than found again when only their paragraph moved: after every edit they
// are still exactly what a fresh scan finds.
TEST(LinkDetectDocTest, AreasFollowEveryEditOfTheDocument) {
    FakeView view;
    TDoc doc(&view);
    doc.LayoutToWidth(120);
    doc.InsertString(L"see www.Penwell.cn today\r\nHTTP://A.B/c\r\nplain\r\nmore https://x.y/z here", &view);
    unsigned state = 7;
    auto below = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    };
    const wchar_t typed[] = L"aw.W /h:tp\r";
    int found = 0;
    for (int step = 0; step < 600; ++step) {
        int op = below(10);
        if (op < 5) {
            doc.InsertChar(typed[below(static_cast<int>(wcslen(typed)))], &view);
        } else if (op < 6) {
            doc.Backspace();
        } else if (op < 7) {
            doc.DeleteForward();
        } else if (op < 8) {
            doc.SetCaretByPoint(TRUE, TRUE, below(130), below(doc.paragraphs.back().y + 40));
        } else if (op < 9) {
            doc.Undo();
        } else if (below(4) == 0) {
            doc.LayoutToWidth(60 + below(120));
        } else {
            doc.InsertString(L"www.q.cn ", &view);
        }
        for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
            const TGlyphParagraph& p = doc.paragraphs[i];
            ASSERT_EQ(Fresh(p), Kept(p)) << "step " << step << ", paragraph " << i;
            found += static_cast<int>(p.links.size());
        }
    }
    EXPECT_GT(found, 1000) << "the script kept links in the text";
}
