// CXmlDoc parsing: well-formed and damaged documents, their events and the element index they leave.
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "XmlDoc.h"

namespace {

// Each row runs through a fresh CXmlDoc, which must give the same verdict from SetDocText and
// IsWellFormed, the exact result fragment and the right number of element records. The later tests
// look at the index itself: starting from record 0, which covers the whole document, they follow
// firstChild, next, prev and parent, which are record indexes and not pointers. A parse with
// errors still leaves a usable index, so several tests read the records after SetDocText has
// returned false.
struct ParseCase {
    const wchar_t* text;
    bool wellFormed;
    int elements;            // indexed elements
    const wchar_t* result;   // the whole result fragment
};

// Offsets count characters from the start of the text. In an unended_start_tag event, offset is
// where the tag begins and offset2 where it was found to be unended: in <a><b></a> the tag b
// starts at 3 and the end tag that passes it over starts at 6. With no such end tag, offset2 is
// the text length, as for <A></a>, where names differ in case and 7 is the end. An unquoted value
// takes in the slash, so <a href=x/> opens an element that is never closed.
const ParseCase kParseCases[] = {
    // Well-formed documents.
    {L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Conf>\r\n<DBDir>D:\\日记</DBDir>\r\n</Conf>\r\n", true, 2, L""},
    {L"<e v=\"a>b\" w='c>d'/>", true, 1, L""},
    {L"<a><!-- <b> --><![CDATA[<c>]]><?pi <d>?>text</a>", true, 1, L""},
    {L"<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a x CDATA \"y>\"><!ENTITY e \"f\"><!NOTATION n SYSTEM \"s\">"
     L"<!-- c --><?p q?>]><a/>", true, 1, L""},
    {L"<a x=\"1\"/>", true, 1, L""},
    {L"<a:b _c=\"1\"><中文>字</中文></a:b>", true, 2, L""},
    // Structure events.
    {L"", false, 0, L"<no_root_element/>"},
    {L"  \r\n", false, 0, L"<no_root_element/>"},
    {L"<a/><b/>", false, 2, L"<root_has_sibling tagname=\"b\" offset=\"4\"/>"},
    {L"<a><b></a>", false, 2, L"<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"6\"/>"},
    {L"</x>", false, 0, L"<lone_end_tag tagname=\"x\" offset=\"0\"/><no_root_element/>"},
    {L"<A></a>", false, 1,
     L"<lone_end_tag tagname=\"a\" offset=\"3\"/><unended_start_tag tagname=\"A\" offset=\"0\" offset2=\"7\"/>"},
    {L"<a><ab></a>", false, 2, L"<unended_start_tag tagname=\"ab\" offset=\"3\" offset2=\"7\"/>"},
    {L"<a href=x/>", false, 1, L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"11\"/>"},
    // Syntax events, each with a damaged input.
    {L"<a><1/></a>", false, 1, L"<first_tag_syntax offset=\"3\"/>"},
    {L"<a><!x></a>", false, 1, L"<exclamation_tag_syntax offset=\"3\"/>"},
    {L"<a><!-x></a>", false, 1, L"<comment_tag_syntax offset=\"3\"/>"},
    {L"<a><![X[ ]]></a>", false, 1, L"<cdata_section_syntax offset=\"3\"/>"},
    {L"<!DOCTYPE a [<!FOO x>]><a/>", false, 1, L"<doctype_tag_syntax offset=\"0\"/>"},
    {L"<a></b", false, 1,
     L"<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/>"},
    {L"<a><b x='>", false, 1,
     L"<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"
     L"<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"10\"/>"},
    {L"<a/><![CDATA[x", false, 1, L"<unterminated_tag_syntax type=\"cdata_section\" offset=\"4\"/>"},
    {L"<a/><?pi x", false, 1, L"<unterminated_tag_syntax type=\"processing_instruction\" offset=\"4\"/>"},
    {L"<a/><!-- x -", false, 1, L"<unterminated_tag_syntax type=\"comment\" offset=\"4\"/>"},
    {L"<!DOCTYPE a [<!ELEMENT a ANY>", false, 0,
     L"<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/><no_root_element/>"},
    {L"<a/><", false, 1, L"<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"},
};

class ParseTableTest : public testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(ParseTableTest, WellFormednessEventsAndElementCount) {
    const ParseCase& c = GetParam();
    CXmlDoc doc;
    EXPECT_EQ(c.wellFormed, doc.SetDocText(c.text));
    EXPECT_EQ(c.wellFormed, doc.IsWellFormed());
    // The fragment is compared whole, so an extra event or a changed order fails too; the input is
    // printed because the rows have no names.
    EXPECT_EQ(std::wstring(c.result), doc.GetResult()) << WideToUtf8(c.text);
    int elements = 0;
    // Record 0 is the document, so counting starts at 1. Unended elements have records as well:
    // <a><b></a> counts 2.
    for (int i = 1; i < doc.GetRecordCount(); ++i) ++elements;
    EXPECT_EQ(c.elements, elements);
    // Even an empty text has a document record, and its length takes in white space and markup
    // outside the root element.
    const XmlElemRecord* root = doc.GetRecord(0);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(static_cast<int>(wcslen(c.text)), root->length);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseTableTest, testing::ValuesIn(kParseCases));

// The lengths add up as 6 for the start tag, 16 for DBDir (7 + 1 + 8), 6 for Cur and 7 for the end
// tag, 35 in all; Cur therefore starts at 6 + 16 = 22.
TEST(XmlDocParseTest, ElementRecordsHoldExtentsLinksAndLevels) {
    // "<Conf><DBDir>x</DBDir><Cur/></Conf>"
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<Conf><DBDir>x</DBDir><Cur/></Conf>"));
    const XmlElemRecord* conf = doc.GetRecord(doc.GetRecord(0)->firstChild);
    EXPECT_EQ(0, conf->start);
    EXPECT_EQ(35, conf->length);
    EXPECT_EQ(6u, conf->startTagLen);
    EXPECT_EQ(7u, conf->endTagLen);
    // The level is kept in the masked bits of flags and is 0 for the root element, not for the
    // document record.
    EXPECT_EQ(0u, conf->flags & CXmlDoc::ElemLevelMask);
    const XmlElemRecord* dir = doc.GetRecord(conf->firstChild);
    const XmlElemRecord* cur = doc.GetRecord(dir->next);
    EXPECT_EQ(6, dir->start);
    EXPECT_EQ(16, dir->length);
    EXPECT_EQ(1u, dir->flags & CXmlDoc::ElemLevelMask);
    EXPECT_TRUE(dir->flags & CXmlDoc::ElemFirstChild);
    EXPECT_EQ(dir->next, dir->prev);  // a first child points back at the last sibling
    EXPECT_EQ(22, cur->start);
    EXPECT_EQ(6, cur->length);
    // An empty-element tag has no end tag, so its whole length of 6 is start tag.
    EXPECT_EQ(0u, cur->endTagLen);
    // Index 0 ends a sibling chain; it can't be mistaken for a sibling because record 0 is the
    // document.
    EXPECT_EQ(0, cur->next);
    EXPECT_EQ(conf->firstChild, cur->prev);
}

// The end tag of a, at offset 13, closes over both b and c, and the events come innermost first.
// Element d was read inside c but must end up beside it, with its parent and level rewritten.
TEST(XmlDocParseTest, UnendedElementsGiveTheirChildrenToTheirParent) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDocText(L"<a><b><c><d/></a>"));
    EXPECT_EQ(L"<unended_start_tag tagname=\"c\" offset=\"6\" offset2=\"13\"/>"
              L"<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"13\"/>",
              doc.GetResult());
    // a holds b, c and d as siblings, one level below a.
    std::wstring names;
    const XmlElemRecord* a = doc.GetRecord(doc.GetRecord(0)->firstChild);
    EXPECT_EQ(17, a->length);
    for (int p = a->firstChild; p; p = doc.GetRecord(p)->next) {
        const XmlElemRecord* r = doc.GetRecord(p);
        names += doc.GetTagName(p);
        EXPECT_EQ(1u, r->flags & CXmlDoc::ElemLevelMask) << doc.GetTagName(p);
        EXPECT_EQ(doc.GetRecord(0)->firstChild, r->parent);
        if (doc.GetTagName(p) != L"d") {
            EXPECT_TRUE(r->flags & CXmlDoc::ElemUnended);
            // An unended element keeps only its start tag as its extent, 3 characters for <b> and
            // for <c>.
            EXPECT_EQ(3, r->length);
        }
    }
    // Moving the children up must keep document order, or a walk over the siblings would give the
    // names in another sequence.
    EXPECT_EQ(L"bcd", names);
}

// Tags are balanced here, so the bad markup at offset 6 alone makes the parse fail. The flag goes
// to b, the innermost element open at that point, and to the document, but not to a in between.
TEST(XmlDocParseTest, IllFormedMarkupFlagsTheOpenElement) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDocText(L"<a><b><!x></b><c/></a>"));
    const XmlElemRecord* a = doc.GetRecord(doc.GetRecord(0)->firstChild);
    const XmlElemRecord* b = doc.GetRecord(a->firstChild);
    EXPECT_FALSE(a->flags & CXmlDoc::ElemIllFormed);
    EXPECT_TRUE(b->flags & CXmlDoc::ElemIllFormed);
    EXPECT_TRUE(doc.GetRecord(0)->flags & CXmlDoc::DocIllFormed);
}

TEST(XmlDocParseTest, LongTagsKeepTheirFullLengths) {
    // An end tag longer than 1,023 characters and a start tag with a long attribute.
    std::wstring name = L"n" + std::wstring(2000, L'x');
    std::wstring attr(5000000, L'v');
    std::wstring text = L"<" + name + L" a=\"" + attr + L"\">data</" + name + L">";
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(text));
    ASSERT_TRUE(doc.FindElement(name.c_str()));
    const XmlElemRecord* r = doc.GetRecord(doc.GetCurrent());
    // The name has 2,001 characters and the end tag adds </ and >, which gives 2,004. The start
    // tag adds seven characters around name and value, which gives 5,002,008.
    EXPECT_EQ(name.size() + 3, r->endTagLen);
    EXPECT_EQ(name.size() + attr.size() + 7, r->startTagLen);
    EXPECT_EQ(L"data", doc.GetData());
    // The edit has to find the text between two very long tags, so the end tag is checked again
    // afterwards.
    ASSERT_TRUE(doc.SetElementData(doc.GetCurrent(), L"new"));
    EXPECT_EQ(L"new", doc.GetData());
    EXPECT_EQ(L"</" + name + L">", doc.GetDocText().substr(doc.GetDocText().size() - name.size() - 3));
}

TEST(XmlDocParseTest, IndexGrowsPastOneSegment) {
    const int n = 70000;
    std::wstring text = L"<list>";
    for (int i = 0; i < n; ++i) text += L"<i/>";
    text += L"<last>end</last></list>";
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(text));
    // The records are the document, list, the 70,000 i elements and last. Indexes follow document
    // order, so last has 70,002, which is slot 4,466 of the second segment.
    EXPECT_EQ(n + 3, doc.GetRecordCount());
    ASSERT_TRUE(doc.FindElement(L"list"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"last"));
    EXPECT_EQ(n + 2, doc.GetCurrent());  // segment 1, slot n + 2 - 65536
    EXPECT_EQ(1, doc.GetCurrent() >> 16);
    EXPECT_EQ(L"end", doc.GetData());
}

TEST(XmlDocParseTest, ResultStopsGrowingAtAThousandCharacters) {
    std::wstring text = L"<r>";
    for (int i = 0; i < 200; ++i) text += L"</x>";
    text += L"</r>";
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDocText(text));
    const std::wstring& result = doc.GetResult();
    // The first event has 38 characters and later ones grow with their offsets: 25 events make 973
    // and the 26th brings 1,013. The upper bound leaves room for a last whole event, while all 200
    // would need 7,973.
    EXPECT_GE(result.size(), 1000u);
    EXPECT_LT(result.size(), 1100u);
    EXPECT_EQ(0u, result.compare(0, 38, L"<lone_end_tag tagname=\"x\" offset=\"3\"/>"));
    // A new text starts a new result.
    EXPECT_TRUE(doc.SetDocText(L"<a/>"));
    EXPECT_EQ(L"", doc.GetResult());
}

TEST(XmlDocParseTest, ReleasedTextParsesAsEmpty) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_FALSE(doc.FindElement());
    ASSERT_TRUE(doc.SetDocText(L"<a><b/></a>"));
    // A null text counts as an empty one. The old index must go with the old text, or the
    // FindElement below would still find a.
    EXPECT_FALSE(doc.SetDocText(nullptr));
    EXPECT_EQ(L"", doc.GetDocText());
    EXPECT_EQ(L"<no_root_element/>", doc.GetResult());
    EXPECT_FALSE(doc.FindElement());
}
