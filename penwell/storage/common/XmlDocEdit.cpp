// CXmlDoc: navigation, reading and changing element content, attributes and escaping.
#include "XmlDoc.h"

#include <cwchar>

namespace {

bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Any character from 128 up counts as a name character, so both halves of a surrogate pair pass
// without being decoded.
bool IsNameStart(wchar_t c) { return IsAsciiLetter(c) || c == L'_' || c == L':' || c >= 128; }
bool IsNameChar(wchar_t c) { return IsNameStart(c) || IsDigit(c) || c == L'-' || c == L'.'; }

// An empty name fails too, because its terminator is no name start. AddElement and SetAttrib write
// names into the text unescaped, so this test is what keeps spaces, quotes and angle brackets out
// of the markup.
bool IsWellFormedName(const wchar_t* name) {
    if (!name || !IsNameStart(name[0])) return false;
    for (const wchar_t* p = name + 1; *p; ++p)
        if (!IsNameChar(*p)) return false;
    return true;
}

struct Entity {
    const wchar_t* name;
    unsigned value;
};

// HTML 4.01 character entity references besides the Latin-1 run, plus "apos".
const Entity kEntities[] = {
    {L"quot", 34}, {L"amp", 38}, {L"apos", 39}, {L"lt", 60}, {L"gt", 62},
    {L"OElig", 338}, {L"oelig", 339}, {L"Scaron", 352}, {L"scaron", 353}, {L"Yuml", 376},
    {L"fnof", 402}, {L"circ", 710}, {L"tilde", 732},
    {L"Alpha", 913}, {L"Beta", 914}, {L"Gamma", 915}, {L"Delta", 916}, {L"Epsilon", 917}, {L"Zeta", 918},
    {L"Eta", 919}, {L"Theta", 920}, {L"Iota", 921}, {L"Kappa", 922}, {L"Lambda", 923}, {L"Mu", 924},
    {L"Nu", 925}, {L"Xi", 926}, {L"Omicron", 927}, {L"Pi", 928}, {L"Rho", 929}, {L"Sigma", 931},
    {L"Tau", 932}, {L"Upsilon", 933}, {L"Phi", 934}, {L"Chi", 935}, {L"Psi", 936}, {L"Omega", 937},
    {L"alpha", 945}, {L"beta", 946}, {L"gamma", 947}, {L"delta", 948}, {L"epsilon", 949}, {L"zeta", 950},
    {L"eta", 951}, {L"theta", 952}, {L"iota", 953}, {L"kappa", 954}, {L"lambda", 955}, {L"mu", 956},
    {L"nu", 957}, {L"xi", 958}, {L"omicron", 959}, {L"pi", 960}, {L"rho", 961}, {L"sigmaf", 962},
    {L"sigma", 963}, {L"tau", 964}, {L"upsilon", 965}, {L"phi", 966}, {L"chi", 967}, {L"psi", 968},
    {L"omega", 969}, {L"thetasym", 977}, {L"upsih", 978}, {L"piv", 982},
    {L"ensp", 8194}, {L"emsp", 8195}, {L"thinsp", 8201}, {L"zwnj", 8204}, {L"zwj", 8205}, {L"lrm", 8206},
    {L"rlm", 8207}, {L"ndash", 8211}, {L"mdash", 8212}, {L"lsquo", 8216}, {L"rsquo", 8217}, {L"sbquo", 8218},
    {L"ldquo", 8220}, {L"rdquo", 8221}, {L"bdquo", 8222}, {L"dagger", 8224}, {L"Dagger", 8225},
    {L"bull", 8226}, {L"hellip", 8230}, {L"permil", 8240}, {L"prime", 8242}, {L"Prime", 8243},
    {L"lsaquo", 8249}, {L"rsaquo", 8250}, {L"oline", 8254}, {L"frasl", 8260}, {L"euro", 8364},
    {L"image", 8465}, {L"weierp", 8472}, {L"real", 8476}, {L"trade", 8482}, {L"alefsym", 8501},
    {L"larr", 8592}, {L"uarr", 8593}, {L"rarr", 8594}, {L"darr", 8595}, {L"harr", 8596}, {L"crarr", 8629},
    {L"lArr", 8656}, {L"uArr", 8657}, {L"rArr", 8658}, {L"dArr", 8659}, {L"hArr", 8660},
    {L"forall", 8704}, {L"part", 8706}, {L"exist", 8707}, {L"empty", 8709}, {L"nabla", 8711},
    {L"isin", 8712}, {L"notin", 8713}, {L"ni", 8715}, {L"prod", 8719}, {L"sum", 8721}, {L"minus", 8722},
    {L"lowast", 8727}, {L"radic", 8730}, {L"prop", 8733}, {L"infin", 8734}, {L"ang", 8736}, {L"and", 8743},
    {L"or", 8744}, {L"cap", 8745}, {L"cup", 8746}, {L"int", 8747}, {L"there4", 8756}, {L"sim", 8764},
    {L"cong", 8773}, {L"asymp", 8776}, {L"ne", 8800}, {L"equiv", 8801}, {L"le", 8804}, {L"ge", 8805},
    {L"sub", 8834}, {L"sup", 8835}, {L"nsub", 8836}, {L"sube", 8838}, {L"supe", 8839}, {L"oplus", 8853},
    {L"otimes", 8855}, {L"perp", 8869}, {L"sdot", 8901}, {L"lceil", 8968}, {L"rceil", 8969},
    {L"lfloor", 8970}, {L"rfloor", 8971}, {L"lang", 9001}, {L"rang", 9002}, {L"loz", 9674},
    {L"spades", 9824}, {L"clubs", 9827}, {L"hearts", 9829}, {L"diams", 9830},
};

// U+00A0 to U+00FF in order.
const wchar_t* const kLatin1[96] = {
    L"nbsp", L"iexcl", L"cent", L"pound", L"curren", L"yen", L"brvbar", L"sect", L"uml", L"copy", L"ordf",
    L"laquo", L"not", L"shy", L"reg", L"macr", L"deg", L"plusmn", L"sup2", L"sup3", L"acute", L"micro",
    L"para", L"middot", L"cedil", L"sup1", L"ordm", L"raquo", L"frac14", L"frac12", L"frac34", L"iquest",
    L"Agrave", L"Aacute", L"Acirc", L"Atilde", L"Auml", L"Aring", L"AElig", L"Ccedil", L"Egrave", L"Eacute",
    L"Ecirc", L"Euml", L"Igrave", L"Iacute", L"Icirc", L"Iuml", L"ETH", L"Ntilde", L"Ograve", L"Oacute",
    L"Ocirc", L"Otilde", L"Ouml", L"times", L"Oslash", L"Ugrave", L"Uacute", L"Ucirc", L"Uuml", L"Yacute",
    L"THORN", L"szlig", L"agrave", L"aacute", L"acirc", L"atilde", L"auml", L"aring", L"aelig", L"ccedil",
    L"egrave", L"eacute", L"ecirc", L"euml", L"igrave", L"iacute", L"icirc", L"iuml", L"eth", L"ntilde",
    L"ograve", L"oacute", L"ocirc", L"otilde", L"ouml", L"divide", L"oslash", L"ugrave", L"uacute", L"ucirc",
    L"uuml", L"yacute", L"thorn", L"yuml",
};

// Value of a reference name (without "&" and ";"), 0 when it names no character.
unsigned ReferenceValue(const wchar_t* name, int len) {
    // Numeric references: "#65" and "#x41" both give 65. A bare "#x" has no digits and gives 0, as
    // does any character that is no digit of the base.
    if (len >= 2 && name[0] == L'#') {
        bool hex = name[1] == L'x' || name[1] == L'X';
        int i = hex ? 2 : 1;
        if (i >= len) return 0;
        unsigned long value = 0;
        for (; i < len; ++i) {
            wchar_t c = name[i];
            unsigned d;
            if (IsDigit(c)) d = c - L'0';
            else if (hex && c >= L'a' && c <= L'f') d = c - L'a' + 10;
            else if (hex && c >= L'A' && c <= L'F') d = c - L'A' + 10;
            else return 0;
            value = value * (hex ? 16 : 10) + d;
            // Testing after each digit keeps the value small enough that the next multiplication
            // by 16 or 10 cannot overflow, however many digits follow.
            if (value > 0x10FFFF) return 0;
        }
        // Surrogate code points are not characters: such a reference stays as written.
        if (value >= 0xD800 && value <= 0xDFFF) return 0;
        return static_cast<unsigned>(value);
    }
    // The position in the table gives the code: "copy" has index 9, so it yields 169. Lengths are
    // compared first because the name is not terminated, and a mere prefix such as "sup" must not
    // match "sup2". Case matters, as "Auml" and "auml" are different characters.
    for (int i = 0; i < 96; ++i)
        if (static_cast<int>(wcslen(kLatin1[i])) == len && wmemcmp(kLatin1[i], name, len) == 0) return 160 + i;
    for (const Entity& e : kEntities)
        if (static_cast<int>(wcslen(e.name)) == len && wmemcmp(e.name, name, len) == 0) return e.value;
    return 0;
}

}  // namespace

std::wstring CXmlDoc::GetTagName(int pos) const {
    if (pos <= 0 || !Valid(pos)) return std::wstring();
    const XmlElemRecord& r = Rec(pos);
    const wchar_t* t = doc_.c_str() + r.start + 1;
    return std::wstring(t, TagNameLength(t, static_cast<int>(r.startTagLen) - 1));
}

// Looks at the character before the closing ">": in "<a/>" the start tag length is 4 and offset 2
// holds the slash. ElemUnended is tested because such an element also has an end tag length of 0.
// The position must be valid, as it is not checked here.
bool CXmlDoc::IsEmptyTag(int pos) const {
    const XmlElemRecord& r = Rec(pos);
    return r.endTagLen == 0 && !(r.flags & ElemUnended) && r.startTagLen >= 2 &&
           doc_[r.start + r.startTagLen - 2] == L'/';
}

// The search starts behind the current element, or at the parent's first child when there is none,
// so repeated calls walk through the matching siblings. A null or empty name matches any element.
// When nothing is found the position stays where it was.
bool CXmlDoc::FindElement(const wchar_t* name) {
    if (count_ <= 1) return false;
    size_t nameLen = name ? wcslen(name) : 0;
    if (nameLen && !IsWellFormedName(name)) return false;
    int p = current_ ? Rec(current_).next : Rec(parent_).firstChild;
    for (; p; p = Rec(p).next) {
        if (nameLen) {
            const XmlElemRecord& r = Rec(p);
            const wchar_t* t = doc_.c_str() + r.start + 1;
            if (static_cast<size_t>(TagNameLength(t, static_cast<int>(r.startTagLen) - 1)) != nameLen ||
                wmemcmp(t, name, nameLen) != 0)
                continue;
        }
        current_ = p;
        child_ = 0;
        return true;
    }
    return false;
}

// child_ carries the position inside an element across a LeaveElement, so entering the same
// element again resumes at the child that was current. After a FindElement or SetCurrent it is 0,
// and the children are then searched from the first.
bool CXmlDoc::EnterElement() {
    if (!current_) return false;
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    return true;
}

bool CXmlDoc::LeaveElement() {
    if (!parent_) return false;
    child_ = current_;
    current_ = parent_;
    parent_ = Rec(parent_).parent;
    return true;
}

// An element with child elements gives an empty string, even if text stands between them; this
// reads leaf content. For "<a>x&lt;y</a>" at offset 0 the content runs from 3 to 13 - 4 = 9 and is
// returned as "x<y".
std::wstring CXmlDoc::GetElementData(int pos) const {
    if (pos <= 0 || !Valid(pos)) return std::wstring();
    const XmlElemRecord& r = Rec(pos);
    if (r.flags & ElemFree) return std::wstring();
    if (static_cast<uint32_t>(r.length) == r.startTagLen || r.firstChild) return std::wstring();
    int from = r.start + static_cast<int>(r.startTagLen);
    int to = r.start + r.length - static_cast<int>(r.endTagLen);
    const wchar_t* t = doc_.c_str();
    // Without a "<" there can be no CDATA section, comment or processing instruction, so the
    // content is one run of text and needs no tokens.
    if (wmemchr(t + from, L'<', to - from) == nullptr) return UnescapeText(t + from, to - from);
    std::wstring out;
    for (int p = from; p < to;) {
        XmlToken tok;
        NextToken(t, to, p, tok, nullptr);
        if (tok.kind == XmlTokEnd) break;
        // References are resolved in text and white space but not in CDATA, whose characters stand
        // for themselves. The CDATA branch cuts the 9 characters of "<![CDATA[" in front and the 3
        // of "]]>" behind, 12 together. Other tokens, such as comments, add nothing.
        if (tok.kind == XmlTokText || tok.kind == XmlTokWhite) out += UnescapeText(t + tok.offset, tok.length);
        else if (tok.kind == XmlTokCdata) out.append(t + tok.offset + 9, tok.length - 12);
        p = tok.offset + tok.length;
    }
    return out;
}

// Lengths grow for the container and its ancestors, while the start and end tag lengths are left
// to the caller, who knows which part of the element changed. Records that start inside the
// removed range are not moved, so a caller that cuts out elements has to mark them free.
void CXmlDoc::Splice(int offset, int removeLen, const std::wstring& insert, int container) {
    doc_.replace(offset, removeLen, insert);
    int delta = static_cast<int>(insert.size()) - removeLen;
    if (delta == 0) return;
    for (int i = 1; i < count_; ++i) {
        XmlElemRecord& r = Rec(i);
        // With nothing removed, an element that starts exactly at the offset moves too: the new
        // text goes in front of it.
        if (!(r.flags & ElemFree) && r.start >= offset + removeLen) r.start += delta;
    }
    // Record 0 is left out of the loop and adjusted once below, so a container of 0 changes just
    // the document length.
    for (int c = container; c > 0; c = Rec(c).parent) Rec(c).length += delta;
    Rec(0).length += delta;
}

bool CXmlDoc::SetElementData(int pos, const std::wstring& text) {
    if (pos <= 0 || !Valid(pos)) return false;
    XmlElemRecord& r = Rec(pos);
    // Elements with children are refused because overwriting their content would leave the
    // children's records pointing into text that is gone. An unended element has no end tag to
    // mark where its content stops.
    if ((r.flags & (ElemFree | ElemUnended)) || r.firstChild) return false;
    std::wstring escaped = EscapeText(text, 0);
    if (IsEmptyTag(pos)) {
        std::wstring name = GetTagName(pos);
        // Opens up an empty-element tag: "<a/>" with the text "x" has its last 2 characters
        // replaced by ">x</a>". The start tag length drops from 4 to 3, the end tag length becomes
        // 1 + 3 = 4, and Splice raises the element's length from 4 to 8.
        Splice(r.start + static_cast<int>(r.startTagLen) - 2, 2, L">" + escaped + L"</" + name + L">", pos);
        r.startTagLen -= 1;
        r.endTagLen = static_cast<uint32_t>(name.size() + 3);
    } else {
        int from = r.start + static_cast<int>(r.startTagLen);
        int to = r.start + r.length - static_cast<int>(r.endTagLen);
        Splice(from, to - from, escaped, pos);
    }
    r.flags &= ~ElemIllFormed;
    return true;
}

bool CXmlDoc::AddElement(const wchar_t* name, const wchar_t* content, int flags) {
    if (!IsWellFormedName(name)) return false;
    // Makes the document record if there is no index yet, since linking a top-level element and
    // adjusting the document length both use record 0.
    if (count_ == 0) {
        Reserve(8);
        count_ = 1;
        Rec(0) = XmlElemRecord{};
        Rec(0).length = static_cast<int32_t>(doc_.size());
    }
    int parent = parent_;
    if (parent && (Rec(parent).flags & (ElemUnended | ElemFree))) return false;
    if (current_ && (Rec(current_).flags & ElemFree)) return false;

    std::wstring tagName(name);
    std::wstring text;
    uint32_t startTagLen, endTagLen;
    if (content && *content) {
        text = L"<" + tagName + L">";
        if (flags & AddCdata) {
            std::wstring body(content);
            std::wstring cdata = L"<![CDATA[";
            for (size_t i = 0; i < body.size(); ++i) {
                // "]]>" would end the section early, so it is divided between two sections:
                // "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>". GetElementData joins the pieces
                // again. The loop's own step and the added 2 pass over the three characters.
                if (body.compare(i, 3, L"]]>") == 0) {
                    cdata += L"]]]]><![CDATA[>";
                    i += 2;
                } else {
                    cdata += body[i];
                }
            }
            text += cdata + L"]]>";
        } else {
            text += EscapeText(content, 0);
        }
        text += L"</" + tagName + L">";
        startTagLen = static_cast<uint32_t>(tagName.size() + 2);
        endTagLen = static_cast<uint32_t>(tagName.size() + 3);
    } else {
        text = L"<" + tagName + ((flags & AddSpaceSlash) ? L" />" : L"/>");
        startTagLen = static_cast<uint32_t>(text.size());
        endTagLen = 0;
    }
    const std::wstring br = (flags & AddNoBreaks) ? L"" : L"\r\n";

    int elemStart;
    if (!current_ && parent && IsEmptyTag(parent)) {
        // The parent's "/>" becomes ">", the new element and the parent's end tag.
        XmlElemRecord& p = Rec(parent);
        std::wstring parentName = GetTagName(parent);
        // For a parent "<p/>" and a new "<b/>" the replacement starts at offset 2 of the parent
        // and the element lands at offset 5, behind ">" and the line break. With AddNoBreaks it
        // lands at 3.
        int at = p.start + static_cast<int>(p.startTagLen) - 2;
        elemStart = at + 1 + static_cast<int>(br.size());
        Splice(at, 2, L">" + br + text + br + L"</" + parentName + L">", parent);
        p.startTagLen -= 1;
        p.endTagLen = static_cast<uint32_t>(parentName.size() + 3);
    } else {
        int at;
        bool emptyContent = false;
        if (current_) {
            // The new element goes behind the current one, at the end of the document, or in front
            // of the parent's end tag, in that order of choice.
            at = Rec(current_).start + Rec(current_).length;
        } else if (!parent) {
            at = static_cast<int>(doc_.size());
        } else {
            const XmlElemRecord& p = Rec(parent);
            at = p.start + p.length - static_cast<int>(p.endTagLen);
            emptyContent = static_cast<uint32_t>(p.length) == p.startTagLen + p.endTagLen;
        }
        // White space before the next tag stays in front of the new element: adding "<b/>" after
        // "<a/>" in "<a/>\r\n<c/>" moves the place from 4 to 6, and each element keeps its own
        // line. If text follows instead of a tag, the place is not moved.
        int q = at;
        while (q < static_cast<int>(doc_.size()) && IsWhite(doc_[q])) ++q;
        if (q < static_cast<int>(doc_.size()) && doc_[q] == L'<') at = q;
        std::wstring before = emptyContent ? br : std::wstring();
        elemStart = at + static_cast<int>(before.size());
        Splice(at, 0, before + text + br, parent);
    }

    // The record is made after the splice on purpose. Its start is already the final offset, and
    // Splice would shift it a second time if it were in the index by then.
    int e = NewRecord();
    XmlElemRecord& r = Rec(e);
    r.start = elemStart;
    r.length = static_cast<int32_t>(text.size());
    r.startTagLen = startTagLen;
    r.endTagLen = endTagLen;
    r.flags = parent ? (((Rec(parent).flags & ElemLevelMask) + 1) & ElemLevelMask) : 0;
    if (current_) LinkAfter(current_, e);
    else LinkLastChild(parent, e);
    // The new element becomes current, so a series of calls adds siblings in the order of the
    // calls, and EnterElement leads straight into the new one.
    current_ = e;
    child_ = 0;
    return true;
}

// Returns the sibling before the removed element, or 0 if it was the first or nothing was removed.
// The current position is not changed here; passing the result to SetCurrent lets the next
// FindElement go on with the element that followed.
int CXmlDoc::RemoveElement(int pos) {
    if (pos <= 0 || !Valid(pos) || (Rec(pos).flags & ElemFree)) return 0;
    XmlElemRecord& r = Rec(pos);
    int from = r.start;
    int end = r.start + r.length;
    // White space up to the next tag goes with the element, so removing "<a/>" from "<a/>\r\n<b/>"
    // leaves no empty line. White space in front of text is kept as content.
    int q = end;
    while (q < static_cast<int>(doc_.size()) && IsWhite(doc_[q])) ++q;
    if (q < static_cast<int>(doc_.size()) && doc_[q] == L'<') end = q;

    int parent = r.parent;
    int first = Rec(parent).firstChild;
    // A first child's prev names the last sibling, so it must not be returned as the one before.
    int previous = first == pos ? 0 : r.prev;
    if (first == pos) {
        Rec(parent).firstChild = r.next;
        if (r.next) {
            // The new first child takes over the link to the last sibling. With two children the
            // second then points to itself, which is right for an only child.
            Rec(r.next).prev = r.prev;
            Rec(r.next).flags |= ElemFirstChild;
        }
    } else {
        Rec(r.prev).next = r.next;
        if (r.next) Rec(r.next).prev = r.prev;
        else Rec(first).prev = r.prev;
    }
    // The element and everything inside it leave the index.
    std::vector<int> todo{pos};
    // Walks the subtree with its own stack, so deep nesting costs no call depth. The siblings of
    // the removed element are not touched, as the walk starts from its children. Freed records
    // keep their old offsets, and Splice passes over them.
    while (!todo.empty()) {
        int c = todo.back();
        todo.pop_back();
        Rec(c).flags |= ElemFree;
        for (int g = Rec(c).firstChild; g; g = Rec(g).next) todo.push_back(g);
    }
    if (child_ == pos) child_ = 0;
    Splice(from, end - from, std::wstring(), parent);
    return previous;
}

// Scans the attributes of the start tag for the name. A match has its value replaced, or gets one
// if it had none; without a match the attribute is added at the end of the tag. The scan stops at
// the first match, so a later duplicate stays as it is.
bool CXmlDoc::SetAttrib(int pos, const wchar_t* name, const std::wstring& value) {
    if (pos <= 0 || !Valid(pos) || (Rec(pos).flags & ElemFree) || !IsWellFormedName(name)) return false;
    XmlElemRecord& r = Rec(pos);
    const std::wstring quoted = L"\"" + EscapeText(value, EscapeQuotes) + L"\"";
    const size_t nameLen = wcslen(name);
    const wchar_t* t = doc_.c_str();
    bool empty = IsEmptyTag(pos);
    // The limit is the ">" or the "/" of "/>", offset 2 in both "<a>" and "<a/>". An added
    // attribute goes there, so "<a/>" becomes "<a x=\"1\"/>".
    int limit = r.start + static_cast<int>(r.startTagLen) - (empty ? 2 : 1);
    int q = r.start + 1 + TagNameLength(t + r.start + 1, static_cast<int>(r.startTagLen) - 1);
    int at = limit, removeLen = 0;
    std::wstring insert = L" " + std::wstring(name) + L"=" + quoted;
    while (q < limit) {
        while (q < limit && IsWhite(t[q])) ++q;
        if (q >= limit || t[q] == L'/' || t[q] == L'>') break;
        int a = q;
        while (q < limit && !IsWhite(t[q]) && t[q] != L'=' && t[q] != L'>') ++q;
        int attrEnd = q;
        while (q < limit && IsWhite(t[q])) ++q;
        bool hasValue = q < limit && t[q] == L'=';
        int vs = attrEnd, ve = attrEnd;
        if (hasValue) {
            ++q;
            while (q < limit && IsWhite(t[q])) ++q;
            vs = q;
            if (q < limit && (t[q] == L'"' || t[q] == L'\'')) {
                // The range to replace includes the old quotes, so x='1' can take a new value in
                // double quotes without a mismatch.
                wchar_t quote = t[q++];
                while (q < limit && t[q] != quote) ++q;
                if (q < limit) ++q;
            } else {
                while (q < limit && !IsWhite(t[q]) && t[q] != L'>') ++q;
            }
            ve = q;
        } else {
            // Going back to the end of the name undoes the look ahead for "=", and the next round
            // skips the white space itself.
            q = attrEnd;
        }
        if (static_cast<size_t>(attrEnd - a) == nameLen && wmemcmp(t + a, name, nameLen) == 0) {
            if (hasValue) {
                at = vs;
                removeLen = ve - vs;
                insert = quoted;
            } else {
                at = attrEnd;
                insert = L"=" + quoted;
            }
            break;
        }
    }
    int before = static_cast<int>(doc_.size());
    Splice(at, removeLen, insert, pos);
    // The tag length changes by the net growth of the text. If the new value is shorter the
    // difference is negative, and the unsigned addition wraps round to the right smaller length.
    r.startTagLen += static_cast<uint32_t>(static_cast<int>(doc_.size()) - before);
    return true;
}

std::wstring CXmlDoc::EscapeText(const std::wstring& text, int flags) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        switch (c) {
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'&': {
            bool keep = false;
            // Keeps an ampersand that begins something shaped like a reference and ended by ";".
            // "&copy;" and even an unknown "&foo;" stay, while "AT&T" becomes "AT&amp;T". Without
            // the flag "&lt;" is written as "&amp;lt;", which UnescapeText turns back into "&lt;".
            if ((flags & EscapeKeepRefs) && i + 1 < text.size()) {
                wchar_t n = text[i + 1];
                if (IsAsciiLetter(n) || n == L'#' || n == L'_' || n == L':' || n >= 128) {
                    size_t j = i + 2;
                    while (j < text.size() && IsNameChar(text[j])) ++j;
                    keep = j < text.size() && text[j] == L';';
                }
            }
            out += keep ? L"&" : L"&amp;";
            break;
        }
        case L'\'': out += (flags & EscapeQuotes) ? L"&apos;" : L"'"; break;
        case L'"': out += (flags & EscapeQuotes) ? L"&quot;" : L"\""; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring CXmlDoc::UnescapeText(const wchar_t* text, int length) {
    if (!text) return std::wstring();
    size_t n = length < 0 ? wcslen(text) : static_cast<size_t>(length);
    std::wstring out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        wchar_t c = text[i];
        if (c != L'&') {
            out += c;
            continue;
        }
        size_t end = 0;
        // The ";" may be at most 9 characters behind the "&", which leaves room for names of 8, as
        // in "thetasym" or "#x10FFFF". The limit also keeps a text full of loose ampersands from
        // being searched to its end for each one.
        for (size_t j = i + 1; j < n && j <= i + 9 && text[j] < 128; ++j) {
            if (text[j] == L';') {
                end = j;
                break;
            }
        }
        unsigned value = end ? ReferenceValue(text + i + 1, static_cast<int>(end - i - 1)) : 0;
        // An unknown or unfinished reference is no error: the "&" is copied and the characters
        // behind it follow as ordinary text.
        if (!value) {
            out += c;
            continue;
        }
        // A wchar_t holds 16 bits here, so higher characters become a surrogate pair: 0x1F600 less
        // 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
        if (value > 0xFFFF) {
            value -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (value >> 10));
            out += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
        } else {
            out += static_cast<wchar_t>(value);
        }
        // Goes on behind the ";", so decoded text is not decoded again and "&amp;lt;" ends as
        // "&lt;".
        i = end;
    }
    return out;
}
