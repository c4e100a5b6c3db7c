// CXmlDoc: the element index, the token scanner, the parser and the result events.
#include "XmlDoc.h"

#include <algorithm>
#include <cwchar>

namespace {

// Turns the text in doc_ into an index of element records, linked as a tree by integer positions.
// SetDocText stores the text and calls ParseDoc, which resets record 0, the document itself, and
// lets Parse pull tokens from NextToken until the text ends. Start tags become records under the
// innermost open element, end tags fill in the lengths, and CloseUnended flattens elements that
// never got an end tag. In the links 0 also means "none", which works because the document is
// nobody's child or sibling. Syntax errors do not stop the parse; they set flags and add events to
// a result that is itself XML.
bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool IsNameStart(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L':' || c == L'_' || c >= 128;
}

// Offset just after the first occurrence of seq at or after from, -1 when there is none.
int FindAfter(const wchar_t* text, int len, int from, const wchar_t* seq) {
    int n = static_cast<int>(wcslen(seq));
    // The bound keeps the comparison inside the text, so a from too close to len gives -1. In
    // "a-->b" a search for "-->" from 1 returns 4.
    for (int i = from; i + n <= len; ++i)
        if (wmemcmp(text + i, seq, n) == 0) return i + n;
    return -1;
}

// Offset of the ">" that ends markup begun before from, skipping quoted values; -1 when none.
int FindTagEnd(const wchar_t* text, int len, int from) {
    // Holds the quote character that is open, or 0. The other kind of quote is plain text inside
    // it, and a quote that never closes runs to len and gives -1.
    wchar_t quote = 0;
    for (int i = from; i < len; ++i) {
        wchar_t c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == L'>') {
            return i;
        }
    }
    return -1;
}

// Events of the fragment documents that build a result are not recorded anywhere.
thread_local int t_eventDepth = 0;

}  // namespace

CXmlDoc::CXmlDoc() = default;
CXmlDoc::~CXmlDoc() = default;

// Counts characters up to the first delimiter: "item a" gives 4, "br/" gives 2, and text that
// starts with a delimiter gives 0.
int CXmlDoc::TagNameLength(const wchar_t* text, int len) {
    int i = 0;
    while (i < len) {
        wchar_t c = text[i];
        if (IsWhite(c) || wcschr(L"\"<>=\\/?!';", c) != nullptr || c == 0) break;
        ++i;
    }
    return i;
}

void CXmlDoc::AddEvent(std::wstring& result, const wchar_t* name, const wchar_t* textAttr,
                       const std::wstring& textValue, const wchar_t* num1, long long value1, const wchar_t* num2,
                       long long value2) {
    // The size is tested before adding, so the last event may carry the result past 1000
    // characters. The depth test stops recursion: parsing the fragment below can raise events of
    // its own, for instance when the result is still empty and has no root.
    if (result.size() >= 1000 || t_eventDepth > 0) return;
    ++t_eventDepth;
    CXmlDoc frag;
    frag.doc_ = result;
    // The return value is ignored on purpose: a result with no event yet, or with several side by
    // side, does not count as well formed.
    frag.ParseDoc();
    if (frag.AddElement(name, nullptr, AddNoBreaks)) {
        int pos = frag.GetCurrent();
        if (textAttr) frag.SetAttrib(pos, textAttr, textValue);
        if (num1) frag.SetAttrib(pos, num1, std::to_wstring(value1));
        if (num2) frag.SetAttrib(pos, num2, std::to_wstring(value2));
        result = frag.doc_;
    }
    --t_eventDepth;
}

// Classifies one token by the characters at pos and keeps no state between calls; the caller goes
// on at offset + length. Each token except XmlTokEnd covers at least one character, so a scan loop
// is sure to finish. With events null, errors show only in the token kind.
void CXmlDoc::NextToken(const wchar_t* text, int len, int pos, XmlToken& tok, std::wstring* events) {
    tok = XmlToken{XmlTokEnd, pos, 0, 0, false};
    if (pos >= len) return;
    if (text[pos] != L'<') {
        int p = pos;
        bool white = true;
        while (p < len && text[p] != L'<') {
            if (!IsWhite(text[p])) white = false;
            ++p;
        }
        tok.kind = white ? XmlTokWhite : XmlTokText;
        tok.length = p - pos;
        return;
    }
    // Bad markup: the event, then scanning goes on after the next ">".
    auto fail = [&](const wchar_t* event, int from) {
        if (events) AddEvent(*events, event, nullptr, std::wstring(), L"offset", pos);
        // For "<1>a" the error token covers "<1>" and scanning resumes at "a". Without a ">" it
        // takes the rest of the text.
        int q = from;
        while (q < len && text[q] != L'>') ++q;
        tok.kind = XmlTokError;
        tok.length = (q < len ? q + 1 : len) - pos;
    };
    auto unterminated = [&](const wchar_t* type) {
        // The error token swallows all remaining text, so the next call returns XmlTokEnd.
        if (events) AddEvent(*events, L"unterminated_tag_syntax", L"type", type, L"offset", pos);
        tok.kind = XmlTokError;
        tok.length = len - pos;
    };
    auto ended = [&](int kind, int end) {  // end: offset just after the token
        tok.kind = kind;
        tok.length = end - pos;
    };
    int p = pos + 1;
    if (p >= len) return unterminated(L"tag");
    wchar_t c = text[p];
    if (c == L'/') {
        int e = FindTagEnd(text, len, p + 1);
        if (e < 0) return unterminated(L"end_tag");
        ended(XmlTokEndTag, e + 1);
        tok.nameLen = TagNameLength(text + p + 1, e - p - 1);
    } else if (c == L'?') {
        // The search starts after the opening "?", so "<?>" cannot close itself with the same
        // character.
        int e = FindAfter(text, len, p + 1, L"?>");
        if (e < 0) return unterminated(L"processing_instruction");
        ended(XmlTokPi, e);
        tok.nameLen = TagNameLength(text + p + 1, e - p - 1);
    } else if (c == L'!') {
        if (p + 1 >= len) return unterminated(L"tag");
        wchar_t c2 = text[p + 1];
        if (c2 == L'-') {
            if (p + 2 >= len) return unterminated(L"comment");
            if (text[p + 2] != L'-') return fail(L"comment_tag_syntax", p);
            // Starting past both hyphens keeps "<!-->" from passing as a complete comment.
            int e = FindAfter(text, len, p + 3, L"-->");
            if (e < 0) return unterminated(L"comment");
            ended(XmlTokComment, e);
        } else if (c2 == L'[') {
            static const wchar_t kCdata[] = L"[CDATA[";
            // Compares only as many characters as the text still has. Text that stops at "<![CD"
            // matches so far and is reported as unterminated, not as a syntax error.
            int have = std::min(7, len - (p + 1));
            if (wmemcmp(text + p + 1, kCdata, have) != 0) return fail(L"cdata_section_syntax", p);
            if (have < 7) return unterminated(L"cdata_section");
            int e = FindAfter(text, len, p + 8, L"]]>");
            if (e < 0) return unterminated(L"cdata_section");
            ended(XmlTokCdata, e);
        } else if (c2 == L'D') {
            // Document type declaration with an optional internal subset of declarations.
            wchar_t quote = 0;
            // True between "[" and "]", where a ">" does not end the declaration.
            bool subset = false;
            for (int i = p + 2; i < len; ++i) {
                wchar_t d = text[i];
                if (quote) {
                    if (d == quote) quote = 0;
                } else if (d == L'"' || d == L'\'') {
                    quote = d;
                } else if (!subset) {
                    if (d == L'[') subset = true;
                    else if (d == L'>') return ended(XmlTokDoctype, i + 1);
                } else if (d == L']') {
                    subset = false;
                } else if (d == L'<') {
                    // Nested markup is skipped as a whole, so a quote or "]" inside a comment or
                    // processing instruction does not disturb the scan. e becomes the offset just
                    // after it, or stays -1 when it has no end.
                    int e = -1;
                    if (i + 3 < len && wmemcmp(text + i, L"<!--", 4) == 0) {
                        e = FindAfter(text, len, i + 4, L"-->");
                    } else if (i + 1 < len && text[i + 1] == L'?') {
                        e = FindAfter(text, len, i + 2, L"?>");
                    } else if (i + 2 < len && text[i + 1] == L'!' &&
                               (text[i + 2] == L'E' || text[i + 2] == L'A' || text[i + 2] == L'N')) {
                        e = FindTagEnd(text, len, i + 2);
                        // FindTagEnd gives the offset of the ">" itself, FindAfter the one behind
                        // it; this makes them agree.
                        if (e >= 0) ++e;
                    } else if (i + 2 < len) {
                        return fail(L"doctype_tag_syntax", i + 1);
                    }
                    if (e < 0) break;
                    // The loop's own ++i then lands exactly on e.
                    i = e - 1;
                }
            }
            return unterminated(L"document_type");
        } else {
            return fail(L"exclamation_tag_syntax", p);
        }
    } else if (IsNameStart(c)) {
        int e = FindTagEnd(text, len, p);
        if (e < 0) return unterminated(L"start_tag");
        ended(XmlTokStartTag, e + 1);
        tok.nameLen = TagNameLength(text + p, e - p);
        // "/>" ends an empty-element tag when the "/" follows the name, white space or a quote;
        // after an unquoted value it belongs to the value.
        int slash = e - 1;
        // In "<br/>" the slash comes right after the name, so the tag is empty; in "<a b=c/>" it
        // belongs to the value and the element stays open. The test against p covers one-letter
        // tags such as "<a>".
        if (slash > p && text[slash] == L'/') {
            wchar_t before = text[slash - 1];
            tok.emptyTag = slash == p + tok.nameLen || IsWhite(before) || before == L'"' || before == L'\'';
        }
    } else {
        fail(L"first_tag_syntax", p);
    }
}

// Position 0 passes, since the document has a record too. Slots from count_ up may exist in the
// segments but hold nothing current.
bool CXmlDoc::Valid(int pos) const { return pos >= 0 && pos < count_; }

const XmlElemRecord* CXmlDoc::GetRecord(int pos) const { return Valid(pos) ? &Rec(pos) : nullptr; }

// Grows the index in segments of 65536 records: 70000 records need two, the second with 4464.
// Resizing a segment can move its records, so a reference or pointer to a record must not be kept
// across this call or NewRecord.
void CXmlDoc::Reserve(int records) {
    if (records <= capacity_) return;
    size_t needed = (static_cast<size_t>(records) + 0xFFFF) >> 16;
    if (segments_.capacity() < needed) segments_.reserve(needed * 2 + 4);
    for (size_t s = 0; s < needed; ++s) {
        size_t want = std::min<size_t>(0x10000, static_cast<size_t>(records) - (s << 16));
        if (s >= segments_.size()) segments_.emplace_back(want);
        else if (segments_[s].size() < want) segments_[s].resize(want);
    }
    capacity_ = records;
}

int CXmlDoc::NewRecord() {
    // Growing by half keeps repeated additions cheap; the 8 gets an empty index started.
    if (count_ >= capacity_) Reserve(capacity_ + capacity_ / 2 + 8);
    int pos = count_++;
    // The slot may still hold a record from an earlier parse, because ParseDoc resets count_
    // without clearing the segments.
    Rec(pos) = XmlElemRecord{};
    return pos;
}

// Appends without walking the siblings, because the first child's prev points to the last one
// while the last one's next is 0. Adding 3 after children 1 and 2 sets 2.next = 3, 3.prev = 2 and
// 1.prev = 3. ElemFirstChild marks the record whose prev wraps around like this.
void CXmlDoc::LinkLastChild(int parent, int pos) {
    XmlElemRecord& r = Rec(pos);
    r.parent = parent;
    r.next = 0;
    int first = Rec(parent).firstChild;
    if (!first) {
        Rec(parent).firstChild = pos;
        r.prev = pos;
        r.flags |= ElemFirstChild;
    } else {
        int last = Rec(first).prev;
        Rec(last).next = pos;
        r.prev = last;
        Rec(first).prev = pos;
        r.flags &= ~ElemFirstChild;
    }
}

void CXmlDoc::LinkAfter(int prev, int pos) {
    XmlElemRecord& r = Rec(pos);
    int parent = Rec(prev).parent;
    r.parent = parent;
    r.flags &= ~ElemFirstChild;
    r.next = Rec(prev).next;
    r.prev = prev;
    // When pos becomes the last sibling, the first child's prev has to name it, or the next append
    // would link in the wrong place.
    if (r.next) Rec(r.next).prev = pos;
    else Rec(Rec(parent).firstChild).prev = pos;
    Rec(prev).next = pos;
}

// Reduces an element without an end tag to its start tag and moves its children up behind it. It
// must be the last child of its parent, as its next link is overwritten; open elements are, since
// whatever follows them is linked beneath them. In "<a><b><c/></a>" c becomes the sibling after b
// and its level drops from 2 to 1.
void CXmlDoc::CloseUnended(int pos, int offset2) {
    XmlElemRecord& r = Rec(pos);
    r.flags |= ElemUnended;
    r.length = static_cast<int32_t>(r.startTagLen);
    r.endTagLen = 0;
    Rec(0).flags |= DocIllFormed;
    Event(L"unended_start_tag", L"tagname", GetTagName(pos), L"offset", r.start, L"offset2", offset2);
    int first = r.firstChild;
    if (!first) return;
    // The children follow it as siblings under its own parent, one level higher.
    int last = Rec(first).prev;
    r.firstChild = 0;
    Rec(first).flags &= ~ElemFirstChild;
    // Every descendant moves up one level, but only direct children get a new parent. The explicit
    // list avoids recursion on deeply nested text.
    std::vector<int> todo;
    for (int c = first; c; c = Rec(c).next) {
        Rec(c).parent = r.parent;
        todo.push_back(c);
    }
    while (!todo.empty()) {
        int c = todo.back();
        todo.pop_back();
        XmlElemRecord& rc = Rec(c);
        rc.flags = (rc.flags & ~ElemLevelMask) | (((rc.flags & ElemLevelMask) - 1) & ElemLevelMask);
        for (int g = rc.firstChild; g; g = Rec(g).next) todo.push_back(g);
    }
    r.next = first;
    Rec(first).prev = pos;
    // The moved children now end the parent's list, so its first child must point to the last of
    // them.
    Rec(Rec(r.parent).firstChild).prev = last;
}

int CXmlDoc::Parse() {
    const wchar_t* t = doc_.c_str();
    int n = static_cast<int>(doc_.size());
    std::vector<int> open;
    int pos = 0;
    for (;;) {
        XmlToken tok;
        NextToken(t, n, pos, tok, &result_);
        if (tok.kind == XmlTokEnd) break;
        // Advances before the branches, so the continue for a lone end tag cannot read the same
        // token again.
        pos = tok.offset + tok.length;
        if (tok.kind == XmlTokStartTag) {
            int parent = open.empty() ? 0 : open.back();
            // The record is created before any reference is taken, because NewRecord may move the
            // existing ones.
            int e = NewRecord();
            XmlElemRecord& r = Rec(e);
            r.start = tok.offset;
            r.startTagLen = static_cast<uint32_t>(tok.length);
            r.length = tok.length;
            r.flags = static_cast<uint32_t>(open.size()) & ElemLevelMask;
            LinkLastChild(parent, e);
            if (!tok.emptyTag) open.push_back(e);
        } else if (tok.kind == XmlTokEndTag) {
            const wchar_t* name = t + tok.offset + 2;
            int found = -1;
            // Searches from the innermost element outwards, comparing names exactly, so case
            // matters.
            for (int i = static_cast<int>(open.size()) - 1; i >= 0; --i) {
                const XmlElemRecord& r = Rec(open[i]);
                int len = TagNameLength(t + r.start + 1, r.startTagLen - 1);
                if (len == tok.nameLen && wmemcmp(t + r.start + 1, name, len) == 0) {
                    found = i;
                    break;
                }
            }
            if (found < 0) {
                Event(L"lone_end_tag", L"tagname", std::wstring(name, tok.nameLen), L"offset", tok.offset);
                Rec(0).flags |= DocIllFormed;
                continue;
            }
            // Closes whatever was opened inside the matched element, innermost first. In
            // "<a><b><c></a>" c moves up beside b, and both end as children of a.
            while (static_cast<int>(open.size()) - 1 > found) {
                CloseUnended(open.back(), tok.offset);
                open.pop_back();
            }
            XmlElemRecord& r = Rec(open.back());
            // For "<a>x</a>" this is 4 + 4 - 0 = 8, the span from start tag through end tag.
            r.length = tok.offset + tok.length - r.start;
            r.endTagLen = static_cast<uint32_t>(tok.length);
            open.pop_back();
        } else if (tok.kind == XmlTokError) {
            Rec(0).flags |= DocIllFormed;
            if (!open.empty()) Rec(open.back()).flags |= ElemIllFormed;
        }
    }
    while (!open.empty()) {
        CloseUnended(open.back(), n);
        open.pop_back();
    }
    return Rec(0).firstChild;
}

bool CXmlDoc::ParseDoc() {
    parent_ = current_ = child_ = 0;
    int n = static_cast<int>(doc_.size());
    // A first guess of one record per 64 characters, 108 for 6400; NewRecord grows the index when
    // tags are denser.
    Reserve(n / 64 + 8);
    count_ = 1;
    Rec(0) = XmlElemRecord{};
    if (n > 0) Parse();
    Rec(0).length = n;
    int root = Rec(0).firstChild;
    if (!root) {
        Event(L"no_root_element");
    } else if (Rec(root).next) {
        // Only the first extra root is reported. It can also come from an unclosed root: in
        // "<a><b/>" b is moved up beside a.
        int sibling = Rec(root).next;
        Event(L"root_has_sibling", L"tagname", GetTagName(sibling), L"offset", Rec(sibling).start);
    }
    parent_ = current_ = child_ = 0;
    return IsWellFormed();
}

bool CXmlDoc::IsWellFormed() const {
    // Before the first parse there is no record 0 to read.
    if (count_ < 1) return false;
    const XmlElemRecord& doc = Rec(0);
    return !(doc.flags & DocIllFormed) && doc.firstChild != 0 && Rec(doc.firstChild).next == 0;
}

bool CXmlDoc::SetDocText(const wchar_t* text) {
    if (text) {
        doc_ = text;
    } else {
        doc_.clear();
        doc_.shrink_to_fit();
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        // capacity_ must drop to 0 with it so that Reserve allocates again in ParseDoc.
        std::vector<std::vector<XmlElemRecord>>().swap(segments_);
        capacity_ = 0;
        count_ = 0;
    }
    result_.clear();
    return ParseDoc();
}

bool CXmlDoc::SetDocText(const std::wstring& text) {
    doc_ = text;
    // ParseDoc adds to the events and never clears them, so those of the previous text go first.
    result_.clear();
    return ParseDoc();
}
