// CXmlDoc navigation and editing, checked against the document text and against a fresh parse of it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "XmlDoc.h"

namespace {

// The line break belongs to the constant, so the first element added after it starts on a line of
// its own.
const wchar_t kDecl[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Compares the element trees of the two documents below the given positions.
void ExpectSameTree(const CXmlDoc& edited, int a, const CXmlDoc& fresh, int b, const std::wstring& path) {
    // Record 0 stands for the document, and a link of 0 means that there is no such element. That
    // is why the walk over the siblings can simply stop at 0.
    int ca = a ? edited.GetRecord(a)->firstChild : edited.GetRecord(0)->firstChild;
    int cb = b ? fresh.GetRecord(b)->firstChild : fresh.GetRecord(0)->firstChild;
    // Both sibling chains are walked in step. The two documents may number their elements
    // differently, so what the records say is compared, not their positions.
    for (; ca && cb; ca = edited.GetRecord(ca)->next, cb = fresh.GetRecord(cb)->next) {
        const XmlElemRecord* ra = edited.GetRecord(ca);
        const XmlElemRecord* rb = fresh.GetRecord(cb);
        std::wstring here = path + L"/" + fresh.GetTagName(cb);
        EXPECT_EQ(edited.GetTagName(ca), fresh.GetTagName(cb)) << WideToUtf8(here);
        EXPECT_EQ(rb->start, ra->start) << WideToUtf8(here);
        EXPECT_EQ(rb->length, ra->length) << WideToUtf8(here);
        EXPECT_EQ(rb->startTagLen, ra->startTagLen) << WideToUtf8(here);
        EXPECT_EQ(rb->endTagLen, ra->endTagLen) << WideToUtf8(here);
        // Just the level bits are compared; the other flags may differ between an edited and a
        // freshly parsed document without counting as a mismatch.
        EXPECT_EQ(rb->flags & CXmlDoc::ElemLevelMask, ra->flags & CXmlDoc::ElemLevelMask) << WideToUtf8(here);
        // The parent link is a position within the edited document, so it is checked against that
        // document's own number and not against the fresh one.
        EXPECT_EQ(a, ra->parent) << WideToUtf8(here);
        ExpectSameTree(edited, ca, fresh, cb, here);
    }
    // The loop ends with the shorter chain, so whatever is left over in either one is an element
    // the other lacks.
    EXPECT_EQ(0, ca) << "extra elements under " << WideToUtf8(path);
    EXPECT_EQ(0, cb) << "missing elements under " << WideToUtf8(path);
}

// The index kept up by the edits equals the index of a new parse of the text.
void ExpectIndexMatchesText(const CXmlDoc& doc) {
    CXmlDoc fresh;
    fresh.SetDocText(doc.GetDocText());
    // Record 0 spans the whole text, so an edit that forgets to adjust the length of the document
    // shows up here.
    EXPECT_EQ(static_cast<int>(doc.GetDocText().size()), doc.GetRecord(0)->length);
    ExpectSameTree(doc, 0, fresh, 0, L"");
}

// Reads Conf/name of a conf.xml-like document from scratch.
std::wstring ConfValue(const std::wstring& text, const wchar_t* name) {
    CXmlDoc doc;
    doc.SetDocText(text);
    // The marker text keeps a missing element apart from one that is present but empty, which
    // would read as an empty string.
    if (!doc.FindElement(L"Conf") || !doc.EnterElement() || !doc.FindElement(name)) return L"<missing>";
    return doc.GetData();
}

}  // namespace

TEST(XmlDocEditTest, BuildsConfFromADeclaration) {
    CXmlDoc doc;
    doc.SetDocText(kDecl);
    // AddElement makes the new element current, which is why EnterElement can go straight into it.
    ASSERT_TRUE(doc.AddElement(L"Conf"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(L"DBDir", L"D:\\日记"));
    // The first child brings two line breaks into Conf, one behind its start tag and one behind
    // the child. Later children go after the current one and add one break each.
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
    // The text grows by 18 characters and the attribute below adds 6. If Conf's record missed that
    // growth, its end tag would be looked for 24 characters too early and C would land in the
    // middle of A.
    ASSERT_TRUE(doc.SetElementData(doc.GetCurrent(), L"a much longer value"));
    ASSERT_TRUE(doc.SetAttrib(doc.GetCurrent(), L"k", L"v"));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.EnterElement());  // back among Conf's children, A current
    doc.SetCurrent(0);
    // With no current child the new element goes in as the last one. AddNoBreaks keeps the result
    // on one line.
    ASSERT_TRUE(doc.AddElement(L"C", L"c", CXmlDoc::AddNoBreaks));
    EXPECT_EQ(L"<Conf><A><B k=\"v\">a much longer value</B></A><C>c</C></Conf>", doc.GetDocText());
    ExpectIndexMatchesText(doc);
    EXPECT_TRUE(doc.IsWellFormed());
}

TEST(XmlDocEditTest, EditSequencesKeepTextAndIndexInStep) {
    // The edits are lambdas without captures, so they convert to plain function pointers and the
    // table can hold them beside the texts.
    struct Step {
        const wchar_t* before;
        void (*edit)(CXmlDoc&);
        const wchar_t* after;
    };
    // The number given to AddElement is a set of flag bits, as the results show: 1 writes the
    // content as CDATA, 2 leaves out the line breaks, 4 puts a space before the slash of an empty
    // element. A "]]>" inside CDATA is split over two sections, since it would end the first one
    // early.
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
             // The search for b goes on from a, whose content has just grown, so it works only if
             // the positions behind a were shifted by the edit.
             d.FindElement(L"r"); d.EnterElement(); d.FindElement(L"a");
             d.SetElementData(d.GetCurrent(), L"new <value>");
             d.FindElement(L"b"); d.SetElementData(d.GetCurrent(), L"B");
         },
         L"<r><a>new &lt;value&gt;</a><b>B</b></r>"},
        // Attributes: replaced in either quotes, added to start and empty-element tags.
        {L"<r a='1' b=\"2\"><e/></r>",
         [](CXmlDoc& d) {
             // The old value stood in single quotes; the new one is written in double quotes with
             // both kinds escaped. Attribute a keeps its place in the tag, while c, which is new,
             // goes to the end.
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
             // RemoveElement answers with the previous sibling, here x. Making that one current
             // puts z right behind it.
             d.EnterElement(); d.FindElement(L"y"); d.SetCurrent(d.RemoveElement(d.GetCurrent()));
             d.AddElement(L"z", L"1", 2); d.LeaveElement(); d.FindElement(L"b"); d.RemoveElement(d.GetCurrent());
         },
         L"<r><a><x/><z>1</z></a></r>"},
        // Top level: after the root.
        {L"<a/>", [](CXmlDoc& d) { d.AddElement(L"b", L"x"); }, L"<a/><b>x</b>\r\n"},
    };
    // Each case runs on a new document and is judged twice, by its text and by its index.
    // Well-formedness is not asked for, because the last case has two elements at the top level.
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
    // Right after parsing there is no current element to enter and no parent to go back to, so
    // both calls refuse.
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
    // A search starts behind the current element, so repeating a name steps to the next match. At
    // the end it answers false and does not start over from the first child.
    ASSERT_TRUE(doc.FindElement(L"DBDir"));
    EXPECT_EQ(L"e", doc.GetData());
    EXPECT_FALSE(doc.FindElement(L"DBDir"));  // the one inside Sub is not a child of Conf
    ASSERT_TRUE(doc.FindElement(L"Sub"));
    ASSERT_TRUE(doc.EnterElement());
    // Without a name the call takes the next child, whatever it is called.
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(L"f", doc.GetData());
    int inner = doc.GetCurrent();
    // Leaving makes the former parent current again and remembers the child that was current
    // inside it.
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
    // The first child has no previous sibling, so the answer is 0. Setting that as the current
    // element makes the next search begin at the first child; a position behind it would skip the
    // second v, which has now become the first.
    int previous = doc.RemoveElement(doc.GetCurrent());
    EXPECT_EQ(0, previous);
    doc.SetCurrent(previous);
    ASSERT_TRUE(doc.FindElement(L"v"));
    EXPECT_EQ(L"2", doc.GetData());
    // The flag of the first child has to pass on to the element that took its place.
    EXPECT_TRUE(doc.GetRecord(doc.GetCurrent())->flags & CXmlDoc::ElemFirstChild);
    EXPECT_EQ(L"<r>\r\n<v>2</v>\r\n</r>", doc.GetDocText());
    ExpectIndexMatchesText(doc);
}

TEST(XmlDocEditTest, ElementDataReadsTextReferencesAndCdata) {
    CXmlDoc doc;
    // The content of a is put together from pieces: comments and processing instructions are
    // dropped, CDATA is taken as written, and references elsewhere are resolved. So the &amp;amp;
    // inside CDATA keeps its five characters while the one behind it becomes a single ampersand.
    ASSERT_TRUE(doc.SetDocText(L"<r><a>x<!--c-->y<![CDATA[<z>&amp;]]>&amp;<?p q?>w</a><b>t<c/>u</b><e/><f></f></r>"));
    ASSERT_TRUE(doc.FindElement(L"r"));
    EXPECT_EQ(L"", doc.GetData());  // has child elements
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"a"));
    EXPECT_EQ(L"xy<z>&amp;&w", doc.GetData());
    ASSERT_TRUE(doc.FindElement(L"b"));
    EXPECT_EQ(L"", doc.GetData());  // text beside a child element
    // Replacing the content would throw away the child c, so an element with children refuses new
    // data.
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
    // The names are ended by a space, a slash, a tab and a closing bracket. Colon, hyphen, dot and
    // Chinese characters belong to the name and must not end it.
    ASSERT_TRUE(doc.SetDocText(L"<r><a:b-c.d x='1'/><e/><f\tg=\"1\"></f><中文/></r>"));
    std::wstring names;
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.EnterElement());
    while (doc.FindElement()) names += doc.GetTagName(doc.GetCurrent()) + L"|";
    EXPECT_EQ(L"a:b-c.d|e|f|中文|", names);
    EXPECT_EQ(L"", doc.GetTagName(0));
    // A position outside the index gives an empty name, the same answer as for the document
    // itself.
    EXPECT_EQ(L"", doc.GetTagName(999));
}

TEST(XmlDocEditTest, UnescapeReadsCharacterAndEntityReferences) {
    struct Case {
        const wchar_t* in;
        std::wstring out;
    };
    // Code points above U+FFFF become a surrogate pair: 128512 is 0x1F600, less 0x10000 leaves
    // 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00. Whatever names no character
    // stays as written, and entity names are case-sensitive, so &AMP; is kept. The text is read
    // once, so the result of &amp;lt; is not resolved again.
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
    // The length limits the reading to the first four characters, which are just the first
    // reference.
    EXPECT_EQ(L"<", CXmlDoc::UnescapeText(L"&lt;&gt;", 4));
}

// References to surrogate code points name no character; they stay as written, like &#0;,
// so that no lone surrogate reaches the text (and no "?" a file written from it).
TEST(XmlDocEditTest, SurrogateReferencesStayAsWritten) {
    // The range is D800 to DFFF, in decimal 55296 to 57343. Leading zeros do not change the value,
    // so those forms stay too, and two references that would form a pair are not joined into one
    // character.
    const wchar_t* const kept[] = {
        L"&#xD800;", L"&#xd800;", L"&#XDBFF;", L"&#xDC00;", L"&#xDFFF;", L"&#x0D800;", L"&#55296;", L"&#56319;",
        L"&#56320;", L"&#57343;", L"&#055296;", L"&#xD83D;&#xDE00;", L"&#55357;&#56832;",
    };
    for (const wchar_t* text : kept) EXPECT_EQ(text, CXmlDoc::UnescapeText(text)) << WideToUtf8(text);
    // The neighbours are characters.
    EXPECT_EQ(std::wstring(1, wchar_t(0xD7FF)), CXmlDoc::UnescapeText(L"&#xD7FF;"));
    // 57344 is 0xE000, the first code point behind the surrogate range.
    EXPECT_EQ(std::wstring(1, wchar_t(0xE000)), CXmlDoc::UnescapeText(L"&#57344;"));
    EXPECT_EQ(L"a&#xD800;b\u4E2D", CXmlDoc::UnescapeText(L"a&#xD800;b&#x4E2D;"));

    // Read from a document and written back to a file, the value keeps its reference.
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(L"<r><v>x&#xD800;y</v></r>"));
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"v"));
    const std::wstring value = doc.GetData();
    EXPECT_EQ(L"x&#xD800;y", value);
    ASSERT_TRUE(doc.SetElementData(doc.GetCurrent(), value));
    EXPECT_EQ(value, doc.GetData());
    std::string utf8;
    // Starts as true, so the false expected below can come only from the conversion itself.
    bool lossy = true;
    // 65001 is the UTF-8 code page. A lone surrogate has no valid UTF-8 form, so one in the text
    // would show up as a loss here.
    ASSERT_TRUE(WideToCodePageBytes(doc.GetDocText(), 65001, utf8, &lossy));
    EXPECT_FALSE(lossy);
    EXPECT_TRUE(IsValidUtf8(utf8.data(), utf8.size()));
}

TEST(XmlDocEditTest, EscapeMarksUpWhatTheFlagsAsk) {
    // Quotes are left alone by default, since they need escaping only inside attribute values; the
    // flag 0x100 in the next line asks for that.
    EXPECT_EQ(L"&lt;a&gt; &amp; \"q\" 'a'", CXmlDoc::EscapeText(L"<a> & \"q\" 'a'"));
    EXPECT_EQ(L"&lt;a&gt; &amp; &quot;q&quot; &apos;a&apos;", CXmlDoc::EscapeText(L"<a> & \"q\" 'a'", 0x100));
    // Flag 8 keeps what already has the form of a reference, even under an unknown name such as 中.
    // An ampersand without a name or without its semicolon is escaped.
    EXPECT_EQ(L"&amp; &lt; &#20013; &中; &amp;x &amp;;", CXmlDoc::EscapeText(L"& &lt; &#20013; &中; &x &;", 8));
}

TEST(XmlDocEditTest, RejectsEditsThatWouldDamageTheText) {
    CXmlDoc doc;
    // The calls below fail for two reasons: the name is not a valid one, or position 0 is given,
    // which is the document and not an element. None of them may change the text.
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

namespace {

// What the document should hold: element names, attributes in order, content and children.
struct ModelNode {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // Counts as the element's content just while there are no children. It is kept when children
    // are added, because it can be read again once they are gone.
    std::wstring text;
    std::vector<ModelNode> children;
};

using NodePath = std::vector<size_t>;  // child indices from the root

// Lists the node before its children. The path serves as a stack, so it has to be back to its
// former length after each child. The root adds the empty path, so the result is never empty.
void CollectPaths(const ModelNode& node, NodePath& path, std::vector<NodePath>& out) {
    out.push_back(path);
    for (size_t i = 0; i < node.children.size(); ++i) {
        path.push_back(i);
        CollectPaths(node.children[i], path, out);
        path.pop_back();
    }
}

// The reference points into the nested vectors and becomes invalid when a vector on the way to it
// grows or shrinks.
ModelNode& At(ModelNode& root, const NodePath& path) {
    ModelNode* node = &root;
    for (size_t i : path) node = &node->children[i];
    return *node;
}

// The line breaks that edits put around elements are layout, so they are taken off both sides
// before contents are compared.
std::wstring Trimmed(const std::wstring& text) {
    const size_t from = text.find_first_not_of(L" \t\r\n");
    if (from == std::wstring::npos) return std::wstring();
    return text.substr(from, text.find_last_not_of(L" \t\r\n") - from + 1);
}

// The attributes of a start tag as this class writes them (name="value", double quotes).
std::vector<std::pair<std::wstring, std::wstring>> ReadAttributes(const std::wstring& tag) {
    std::vector<std::pair<std::wstring, std::wstring>> out;
    // Starts behind the "<" and the element's name.
    size_t q = 1 + CXmlDoc::TagNameLength(tag.c_str() + 1, static_cast<int>(tag.size()) - 1);
    for (;;) {
        while (q < tag.size() && (tag[q] == L' ' || tag[q] == L'\t' || tag[q] == L'\r' || tag[q] == L'\n')) ++q;
        if (q >= tag.size() || tag[q] == L'/' || tag[q] == L'>') break;
        const size_t eq = tag.find(L'=', q);
        // A tag that cannot be read yields a marker pair instead of being dropped, so the
        // comparison with the model fails and the message shows the rest of the tag.
        if (eq == std::wstring::npos || eq + 1 >= tag.size() || tag[eq + 1] != L'"') {
            out.push_back({L"<unreadable>", tag.substr(q)});
            break;
        }
        // The next double quote is the end of the value, because one inside it is written as
        // &quot;.
        const size_t close = tag.find(L'"', eq + 2);
        if (close == std::wstring::npos) {
            out.push_back({L"<unterminated>", tag.substr(q)});
            break;
        }
        out.push_back({tag.substr(q, eq - q),
                       CXmlDoc::UnescapeText(tag.c_str() + eq + 2, static_cast<int>(close - eq - 2))});
        q = close + 1;
    }
    return out;
}

// A fresh parse of the text holds exactly the model's tree.
void ExpectTreeMatchesModel(const CXmlDoc& fresh, int pos, const ModelNode& node, const std::wstring& where) {
    const XmlElemRecord* r = fresh.GetRecord(pos);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(node.name, fresh.GetTagName(pos)) << WideToUtf8(where);
    // The pairs are compared in order, so an attribute that moves within its tag fails as well.
    EXPECT_EQ(node.attributes, ReadAttributes(fresh.GetDocText().substr(r->start, r->startTagLen))) << WideToUtf8(where);
    // An element with children reports no data, even with text beside them. After its last child
    // has been removed, the text the model kept is expected again.
    EXPECT_EQ(node.children.empty() ? Trimmed(node.text) : L"", Trimmed(fresh.GetElementData(pos))) << WideToUtf8(where);
    int child = r->firstChild;
    for (size_t i = 0; i < node.children.size(); ++i) {
        // A fatal failure here leaves just this level of the recursion. The levels above go on,
        // which is why the test itself asks for failures after each step.
        ASSERT_NE(0, child) << "missing children under " << WideToUtf8(where);
        ExpectTreeMatchesModel(fresh, child, node.children[i], where + L"/" + node.children[i].name);
        child = fresh.GetRecord(child)->next;
    }
    EXPECT_EQ(0, child) << "extra children under " << WideToUtf8(where);
}

// Makes the element at the path current, walking from the top with the navigation calls.
bool Select(CXmlDoc& doc, const NodePath& path) {
    // Climbs until there is no parent left, whatever position the last edit ended at.
    while (doc.LeaveElement()) {
    }
    doc.SetCurrent(0);
    if (!doc.FindElement(L"r")) return false;
    for (size_t k : path) {
        if (!doc.EnterElement()) return false;
        // EnterElement comes back to the child that was current before. Clearing it makes the
        // count below start at the first child.
        doc.SetCurrent(0);
        // An index k takes k + 1 steps: index 0 needs one search, index 2 needs three.
        for (size_t i = 0; i <= k; ++i)
            if (!doc.FindElement()) return false;
    }
    return true;
}

// The source of random choices for the test below. Its state follows from the seed, so a failing
// sequence can be run again with the same library.
class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rnd_(seed) {}

    // Gives 0 to n - 1. The argument must be at least 1, as n - 1 would wrap around for 0.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rnd_); }

    std::wstring Name() {
        // Several names begin alike (a, ab, a.b, a1), so a search that compares just the beginning
        // would find wrong elements.
        static const wchar_t* const names[] = {L"a", L"ab", L"a.b", L"b-c", L"中文", L"_x", L":y", L"a1"};
        return names[Below(sizeof(names) / sizeof(names[0]))];
    }

    // Text that neither starts nor ends with white space, with every character that needs escaping.
    std::wstring Text(bool allowEmpty) {
        // Some pieces look like references or tags. They are plain text here and must come back as
        // such, not as the character or markup they resemble.
        static const wchar_t* const pieces[] = {L"x", L"y z", L"<", L"&", L">", L"\"", L"'", L"]]>", L"中文",
                                                L"&amp;", L"&#x4E2D;", L"a\r\nb", L"</r>", L"<!--"};
        // Zero to three pieces when empty text is allowed, otherwise one to four.
        size_t n = Below(4) + (allowEmpty ? 0 : 1);
        std::wstring out;
        for (size_t i = 0; i < n; ++i) out += pieces[Below(sizeof(pieces) / sizeof(pieces[0]))];
        return out;
    }

private:
    std::mt19937 rnd_;
};

}  // namespace

// Seeded random sequences of edits through the class's own calls; after every step the index
// kept by the edits equals a fresh parse of the text, and that parse holds the expected tree.
TEST(XmlDocEditTest, RandomEditSequencesReparseAfterEveryStep) {
    const wchar_t* const starts[] = {L"<r/>", L"<r></r>", L"<?xml version=\"1.0\"?>\r\n<r>\r\n</r>\r\n",
                                     L"<!-- head -->\r\n<r>text</r>"};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        RandomEdits rnd(seed);
        CXmlDoc doc;
        // Eight seeds over four starting texts use each one twice: no content, an empty pair of
        // tags, a declaration with line breaks, and a comment with text in the root.
        const std::wstring start = starts[seed % 4];
        ASSERT_TRUE(doc.SetDocText(start));
        ModelNode model{L"r", {}, start.find(L"text") != std::wstring::npos ? L"text" : L"", {}};
        std::wstring log;
        for (int step = 0; step < 150; ++step) {
            std::vector<NodePath> paths;
            NodePath walk;
            CollectPaths(model, walk, paths);
            const NodePath path = paths[rnd.Below(paths.size())];
            // This reference into the model is valid until the tree changes, so the branches below
            // read what they need before inserting or erasing.
            ModelNode& node = At(model, path);
            // The bounds give about 40% insertions, 15% removals, 20% new contents, 20% attributes
            // and 5% searches. The root cannot be removed, so a removal drawn for it falls through
            // to the content branch.
            const size_t op = rnd.Below(100);
            if (op < 40) {
                // A new element under the node: after one of its children, or as its last child.
                const size_t after = rnd.Below(node.children.size() + 1);  // == size: no current element
                const std::wstring name = rnd.Name();
                const std::wstring content = rnd.Text(true);
                // Values 0 to 7 cover the combinations of the three flag bits: CDATA, no line
                // breaks, and the space before the slash.
                const int flags = static_cast<int>(rnd.Below(8));
                log += L"add " + name + L" flags " + std::to_wstring(flags) + L"; ";
                ASSERT_TRUE(Select(doc, path));
                ASSERT_TRUE(doc.EnterElement());
                doc.SetCurrent(0);
                // Runs after + 1 times to make that child current, or not at all when the new
                // element is to go last.
                for (size_t i = 0; i < node.children.size() && i <= after && after < node.children.size(); ++i)
                    ASSERT_TRUE(doc.FindElement());
                ASSERT_TRUE(doc.AddElement(name.c_str(), content.c_str(), flags));
                EXPECT_EQ(name, doc.GetTagName(doc.GetCurrent()));
                // Mirrors the insertion in the model: with three children and after equal to 1,
                // the new node gets index 2.
                const size_t at = after < node.children.size() ? after + 1 : node.children.size();
                node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(at),
                                     ModelNode{name, {}, content, {}});
            } else if (op < 55 && !path.empty()) {
                // The element goes; the call answers with its previous sibling.
                NodePath parentPath(path.begin(), path.end() - 1);
                const size_t index = path.back();
                log += L"remove; ";
                int expectedPrevious = 0;
                // The expected answer is looked up before the removal, by walking to the previous
                // sibling. For a first child it stays 0.
                if (index > 0) {
                    NodePath previous = parentPath;
                    previous.push_back(index - 1);
                    ASSERT_TRUE(Select(doc, previous));
                    expectedPrevious = doc.GetCurrent();
                }
                ASSERT_TRUE(Select(doc, path));
                EXPECT_EQ(expectedPrevious, doc.RemoveElement(doc.GetCurrent()));
                ModelNode& parent = At(model, parentPath);
                parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
            } else if (op < 75) {
                // New content: taken by an element without children only.
                const std::wstring text = rnd.Text(false);
                log += L"data; ";
                ASSERT_TRUE(Select(doc, path));
                // The call must succeed exactly when the node has no children, so a refusal is
                // checked as well and the model stays unchanged in that case.
                EXPECT_EQ(node.children.empty(), doc.SetElementData(doc.GetCurrent(), text));
                if (node.children.empty()) {
                    node.text = text;
                    EXPECT_EQ(text, doc.GetData());
                }
            } else if (op < 95) {
                static const wchar_t* const keys[] = {L"k", L"k2", L"id", L"中"};
                const std::wstring key = keys[rnd.Below(4)];
                const std::wstring value = rnd.Text(true);
                log += L"attribute " + key + L"; ";
                ASSERT_TRUE(Select(doc, path));
                ASSERT_TRUE(doc.SetAttrib(doc.GetCurrent(), key.c_str(), value));
                bool found = false;
                // A known key gets its new value at its old place; an unknown one is added at the
                // end, the order expected from SetAttrib.
                for (auto& a : node.attributes) {
                    if (a.first == key) {
                        a.second = value;
                        found = true;
                    }
                }
                if (!found) node.attributes.push_back({key, value});
            } else {
                // Searching by name among the node's children finds each match in order.
                const std::wstring name = rnd.Name();
                log += L"find " + name + L"; ";
                ASSERT_TRUE(Select(doc, path));
                ASSERT_TRUE(doc.EnterElement());
                doc.SetCurrent(0);
                size_t matches = 0;
                for (const ModelNode& child : node.children) matches += child.name == name ? 1 : 0;
                size_t found = 0;
                while (doc.FindElement(name.c_str())) {
                    ++found;
                    EXPECT_EQ(name, doc.GetTagName(doc.GetCurrent()));
                    // Stops a search that does not move on, which would otherwise loop forever;
                    // one match too many is enough to fail the comparison below.
                    if (found > matches) break;
                }
                EXPECT_EQ(matches, found);
            }
            ExpectIndexMatchesText(doc);
            CXmlDoc fresh;
            EXPECT_TRUE(fresh.SetDocText(doc.GetDocText()));
            EXPECT_TRUE(doc.IsWellFormed());
            // Comments and the declaration are not elements, so the first child of the document is
            // the root r for each of the starting texts.
            ExpectTreeMatchesModel(fresh, fresh.GetRecord(0)->firstChild, model, L"r");
            // The checks in the helpers do not end the test by themselves. Stopping at the first
            // bad step keeps the log short and names the seed, the step and the edits that led
            // there.
            if (HasFailure()) {
                FAIL() << "seed " << seed << ", step " << step << ": " << WideToUtf8(log) << "\n"
                       << WideToUtf8(doc.GetDocText());
            }
        }
    }
}
