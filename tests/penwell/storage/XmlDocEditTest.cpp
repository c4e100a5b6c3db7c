// CXmlDoc navigation and editing, checked against the document text and against a fresh parse of it.
#include <gtest/gtest.h>

#include <string>

#include "CodePage.h"
#include "XmlDoc.h"

namespace {

const wchar_t kDecl[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Compares the element trees of the two documents below the given positions.
void ExpectSameTree(const CXmlDoc& edited, int a, const CXmlDoc& fresh, int b, const std::wstring& path) {
    int ca = a ? edited.GetRecord(a)->firstChild : edited.GetRecord(0)->firstChild;
    int cb = b ? fresh.GetRecord(b)->firstChild : fresh.GetRecord(0)->firstChild;
    for (; ca && cb; ca = edited.GetRecord(ca)->next, cb = fresh.GetRecord(cb)->next) {
        const XmlElemRecord* ra = edited.GetRecord(ca);
        const XmlElemRecord* rb = fresh.GetRecord(cb);
        std::wstring here = path + L"/" + fresh.GetTagName(cb);
        EXPECT_EQ(edited.GetTagName(ca), fresh.GetTagName(cb)) << WideToUtf8(here);
        EXPECT_EQ(rb->start, ra->start) << WideToUtf8(here);
        EXPECT_EQ(rb->length, ra->length) << WideToUtf8(here);
        EXPECT_EQ(rb->startTagLen, ra->startTagLen) << WideToUtf8(here);
        EXPECT_EQ(rb->endTagLen, ra->endTagLen) << WideToUtf8(here);
        EXPECT_EQ(rb->flags & CXmlDoc::ElemLevelMask, ra->flags & CXmlDoc::ElemLevelMask) << WideToUtf8(here);
        EXPECT_EQ(a, ra->parent) << WideToUtf8(here);
        ExpectSameTree(edited, ca, fresh, cb, here);
    }
    EXPECT_EQ(0, ca) << "extra elements under " << WideToUtf8(path);
    EXPECT_EQ(0, cb) << "missing elements under " << WideToUtf8(path);
}

// The index kept up by the edits equals the index of a new parse of the text.
void ExpectIndexMatchesText(const CXmlDoc& doc) {
    CXmlDoc fresh;
    fresh.SetDocText(doc.GetDocText());
    EXPECT_EQ(static_cast<int>(doc.GetDocText().size()), doc.GetRecord(0)->length);
    ExpectSameTree(doc, 0, fresh, 0, L"");
}

// Reads Conf/name of a conf.xml-like document from scratch.
std::wstring ConfValue(const std::wstring& text, const wchar_t* name) {
    CXmlDoc doc;
    doc.SetDocText(text);
    if (!doc.FindElement(L"Conf") || !doc.EnterElement() || !doc.FindElement(name)) return L"<missing>";
    return doc.GetData();
}

}  // namespace

TEST(XmlDocEditTest, BuildsConfFromADeclaration) {
    CXmlDoc doc;
    doc.SetDocText(kDecl);
    ASSERT_TRUE(doc.AddElement(L"Conf"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(L"DBDir", L"D:\\日记"));
    EXPECT_EQ(std::wstring(kDecl) + L"<Conf>\r\n<DBDir>D:\\日记</DBDir>\r\n</Conf>\r\n", doc.GetDocText());
    ExpectIndexMatchesText(doc);
    ASSERT_TRUE(doc.AddElement(L"CurDBFile", L"我的日记.ddb"));
    ASSERT_TRUE(doc.AddElement(L"UpdateDate", L"2026-12-19"));
    EXPECT_EQ(std::wstring(kDecl) +
                  L"<Conf>\r\n<DBDir>D:\\日记</DBDir>\r\n<CurDBFile>我的日记.ddb</CurDBFile>\r\n"
                  L"<UpdateDate>2026-12-19</UpdateDate>\r\n</Conf>\r\n",
              doc.GetDocText());
    ExpectIndexMatchesText(doc);
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(L"我的日记.ddb", ConfValue(doc.GetDocText(), L"CurDBFile"));
}

TEST(XmlDocEditTest, InsertAfterAGrownChildLandsInsideTheParent) {
    // Changing a grandchild must grow every enclosing element, so that adding to the
    // outer element afterwards still goes before its end tag.
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<Conf><A><B>x</B></A></Conf>"));
    ASSERT_TRUE(doc.FindElement(L"Conf"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"A"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"B"));
    ASSERT_TRUE(doc.SetElementData(doc.GetCurrent(), L"a much longer value"));
    ASSERT_TRUE(doc.SetAttrib(doc.GetCurrent(), L"k", L"v"));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.EnterElement());  // back among Conf's children, A current
    doc.SetCurrent(0);
    ASSERT_TRUE(doc.AddElement(L"C", L"c", CXmlDoc::AddNoBreaks));
    EXPECT_EQ(L"<Conf><A><B k=\"v\">a much longer value</B></A><C>c</C></Conf>", doc.GetDocText());
    ExpectIndexMatchesText(doc);
    EXPECT_TRUE(doc.IsWellFormed());
}

TEST(XmlDocEditTest, EditSequencesKeepTextAndIndexInStep) {
    struct Step {
        const wchar_t* before;
        void (*edit)(CXmlDoc&);
        const wchar_t* after;
    };
    const Step steps[] = {
        // An empty-element parent opens up for its first child.
        {L"<Conf/>", [](CXmlDoc& d) { d.FindElement(L"Conf"); d.EnterElement(); d.AddElement(L"DBDir", L"x"); },
         L"<Conf>\r\n<DBDir>x</DBDir>\r\n</Conf>"},
        // A parent without content gets a line break first.
        {L"<Conf></Conf>", [](CXmlDoc& d) { d.FindElement(L"Conf"); d.EnterElement(); d.AddElement(L"a"); },
         L"<Conf>\r\n<a/>\r\n</Conf>"},
        // After the current element, in front of the white space that leads to the next tag.
        {L"<r>\r\n<a/>\r\n<c/>\r\n</r>",
         [](CXmlDoc& d) { d.FindElement(L"r"); d.EnterElement(); d.FindElement(L"a"); d.AddElement(L"b", nullptr, 4); },
         L"<r>\r\n<a/>\r\n<b />\r\n<c/>\r\n</r>"},
        // Content with markup characters, and as a CDATA section holding its own end.
        {L"<r/>", [](CXmlDoc& d) { d.FindElement(L"r"); d.EnterElement(); d.AddElement(L"t", L"a<b&c", 2); },
         L"<r><t>a&lt;b&amp;c</t></r>"},
        {L"<r/>",
         [](CXmlDoc& d) { d.FindElement(L"r"); d.EnterElement(); d.AddElement(L"t", L"x]]>y", 1 | 2); },
         L"<r><t><![CDATA[x]]]]><![CDATA[>y]]></t></r>"},
        // Content replaced, an empty element filled.
        {L"<r><a>old</a><b/></r>",
         [](CXmlDoc& d) {
             d.FindElement(L"r"); d.EnterElement(); d.FindElement(L"a");
             d.SetElementData(d.GetCurrent(), L"new <value>");
             d.FindElement(L"b"); d.SetElementData(d.GetCurrent(), L"B");
         },
         L"<r><a>new &lt;value&gt;</a><b>B</b></r>"},
        // Attributes: replaced in either quotes, added to start and empty-element tags.
        {L"<r a='1' b=\"2\"><e/></r>",
         [](CXmlDoc& d) {
             d.FindElement(L"r"); d.SetAttrib(d.GetCurrent(), L"a", L"say \"hi\" & 'bye'");
             d.SetAttrib(d.GetCurrent(), L"c", L"3");
             d.EnterElement(); d.FindElement(L"e"); d.SetAttrib(d.GetCurrent(), L"x", L"<");
         },
         L"<r a=\"say &quot;hi&quot; &amp; &apos;bye&apos;\" b=\"2\" c=\"3\"><e x=\"&lt;\"/></r>"},
        // Removal takes the white space up to the next tag with it.
        {L"<r>\r\n<a>1</a>\r\n<b>2</b>\r\n</r>",
         [](CXmlDoc& d) { d.FindElement(L"r"); d.EnterElement(); d.FindElement(L"a"); d.RemoveElement(d.GetCurrent()); },
         L"<r>\r\n<b>2</b>\r\n</r>"},
        {L"<r><a><x/><y/></a><b/></r>",
         [](CXmlDoc& d) {
             d.FindElement(L"r"); d.EnterElement(); d.FindElement(L"a");
             d.EnterElement(); d.FindElement(L"y"); d.SetCurrent(d.RemoveElement(d.GetCurrent()));
             d.AddElement(L"z", L"1", 2); d.LeaveElement(); d.FindElement(L"b"); d.RemoveElement(d.GetCurrent());
         },
         L"<r><a><x/><z>1</z></a></r>"},
        // Top level: after the root.
        {L"<a/>", [](CXmlDoc& d) { d.AddElement(L"b", L"x"); }, L"<a/><b>x</b>\r\n"},
    };
    for (const Step& s : steps) {
        CXmlDoc doc;
        doc.SetDocText(s.before);
        s.edit(doc);
        EXPECT_EQ(std::wstring(s.after), doc.GetDocText()) << WideToUtf8(s.before);
        ExpectIndexMatchesText(doc);
    }
}

TEST(XmlDocEditTest, FindEnterAndLeaveWalkTheTree) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<Conf><DBDir>d</DBDir><x/><DBDir>e</DBDir><Sub><DBDir>f</DBDir></Sub></Conf>"));
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_FALSE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindElement(L"Conf"));
    int conf = doc.GetCurrent();
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(conf, doc.GetParent());
    ASSERT_TRUE(doc.FindElement(L"DBDir"));
    EXPECT_EQ(L"d", doc.GetData());
    int first = doc.GetCurrent();
    // An absent name, or a name that is not a name, leaves the current element as it was.
    EXPECT_FALSE(doc.FindElement(L"Absent"));
    EXPECT_FALSE(doc.FindElement(L"1bad"));
    EXPECT_EQ(first, doc.GetCurrent());
    ASSERT_TRUE(doc.FindElement(L"DBDir"));
    EXPECT_EQ(L"e", doc.GetData());
    EXPECT_FALSE(doc.FindElement(L"DBDir"));  // the one inside Sub is not a child of Conf
    ASSERT_TRUE(doc.FindElement(L"Sub"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(L"f", doc.GetData());
    int inner = doc.GetCurrent();
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(L"Sub", doc.GetTagName(doc.GetCurrent()));
    ASSERT_TRUE(doc.EnterElement());  // comes back to the remembered child
    EXPECT_EQ(inner, doc.GetCurrent());
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(conf, doc.GetCurrent());
    EXPECT_EQ(0, doc.GetParent());
    // Names are compared exactly.
    doc.SetCurrent(0);
    EXPECT_FALSE(doc.FindElement(L"conf"));
}

TEST(XmlDocEditTest, RemovingTheFirstOfTwoLetsTheSearchFindTheSecond) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<r>\r\n<v>1</v>\r\n<v>2</v>\r\n</r>"));
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"v"));
    int previous = doc.RemoveElement(doc.GetCurrent());
    EXPECT_EQ(0, previous);
    doc.SetCurrent(previous);
    ASSERT_TRUE(doc.FindElement(L"v"));
    EXPECT_EQ(L"2", doc.GetData());
    EXPECT_TRUE(doc.GetRecord(doc.GetCurrent())->flags & CXmlDoc::ElemFirstChild);
    EXPECT_EQ(L"<r>\r\n<v>2</v>\r\n</r>", doc.GetDocText());
    ExpectIndexMatchesText(doc);
}

TEST(XmlDocEditTest, ElementDataReadsTextReferencesAndCdata) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<r><a>x<!--c-->y<![CDATA[<z>&amp;]]>&amp;<?p q?>w</a><b>t<c/>u</b><e/><f></f></r>"));
    ASSERT_TRUE(doc.FindElement(L"r"));
    EXPECT_EQ(L"", doc.GetData());  // has child elements
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"a"));
    EXPECT_EQ(L"xy<z>&amp;&w", doc.GetData());
    ASSERT_TRUE(doc.FindElement(L"b"));
    EXPECT_EQ(L"", doc.GetData());  // text beside a child element
    EXPECT_FALSE(doc.SetElementData(doc.GetCurrent(), L"no"));
    ASSERT_TRUE(doc.FindElement(L"e"));
    EXPECT_EQ(L"", doc.GetData());
    ASSERT_TRUE(doc.FindElement(L"f"));
    EXPECT_EQ(L"", doc.GetData());
    EXPECT_EQ(L"", doc.GetElementData(0));
    // A less-than sign goes in escaped and comes back as it was.
    ASSERT_TRUE(doc.SetElementData(doc.GetCurrent(), L"1 < 2"));
    EXPECT_NE(std::wstring::npos, doc.GetDocText().find(L"<f>1 &lt; 2</f>"));
    EXPECT_EQ(L"1 < 2", doc.GetData());
}

TEST(XmlDocEditTest, TagNamesEndAtTheirTerminators) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<r><a:b-c.d x='1'/><e/><f\tg=\"1\"></f><中文/></r>"));
    std::wstring names;
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.EnterElement());
    while (doc.FindElement()) names += doc.GetTagName(doc.GetCurrent()) + L"|";
    EXPECT_EQ(L"a:b-c.d|e|f|中文|", names);
    EXPECT_EQ(L"", doc.GetTagName(0));
    EXPECT_EQ(L"", doc.GetTagName(999));
}

TEST(XmlDocEditTest, UnescapeReadsCharacterAndEntityReferences) {
    struct Case {
        const wchar_t* in;
        std::wstring out;
    };
    const Case cases[] = {
        {L"&#x4E2D;", L"中"},
        {L"&#20013;&#X6587;", L"中文"},
        {L"&#128512;", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
        {L"&#x10FFFF;", std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)}},
        {L"&agrave;&Agrave;", L"\u00E0\u00C0"},
        {L"&lt;&gt;&amp;&quot;&apos;&nbsp;&yuml;&euro;&thetasym;", L"<>&\"'\u00A0\u00FF\u20AC\u03D1"},
        {L"&unknown; &AMP; &#0; &#; &#x; &#xG;", L"&unknown; &AMP; &#0; &#; &#x; &#xG;"},
        {L"&amp &lt;", L"&amp <"},
        {L"&abcdefghij;", L"&abcdefghij;"},  // no ";" within nine characters
        {L"&#x110000;", L"&#x110000;"},
        {L"&amp;lt;", L"&lt;"},
        {L"a&", L"a&"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, CXmlDoc::UnescapeText(c.in)) << WideToUtf8(c.in);
    EXPECT_EQ(L"<", CXmlDoc::UnescapeText(L"&lt;&gt;", 4));
}

TEST(XmlDocEditTest, EscapeMarksUpWhatTheFlagsAsk) {
    EXPECT_EQ(L"&lt;a&gt; &amp; \"q\" 'a'", CXmlDoc::EscapeText(L"<a> & \"q\" 'a'"));
    EXPECT_EQ(L"&lt;a&gt; &amp; &quot;q&quot; &apos;a&apos;", CXmlDoc::EscapeText(L"<a> & \"q\" 'a'", 0x100));
    EXPECT_EQ(L"&amp; &lt; &#20013; &中; &amp;x &amp;;", CXmlDoc::EscapeText(L"& &lt; &#20013; &中; &x &;", 8));
}

TEST(XmlDocEditTest, RejectsEditsThatWouldDamageTheText) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<r><a>1</a></r>"));
    std::wstring before = doc.GetDocText();
    EXPECT_FALSE(doc.AddElement(L"bad name"));
    EXPECT_FALSE(doc.AddElement(L""));
    EXPECT_FALSE(doc.SetAttrib(0, L"x", L"1"));
    EXPECT_FALSE(doc.SetAttrib(1, L"=", L"1"));
    EXPECT_FALSE(doc.SetElementData(0, L"x"));
    EXPECT_EQ(0, doc.RemoveElement(0));
    EXPECT_EQ(before, doc.GetDocText());
}
