// XML document: one wide text with an index of its elements, a current position and an event log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One element of the index (record 0 describes the document). Offsets and lengths are in characters.
struct XmlElemRecord {
    int32_t start;         // offset of the element's "<"
    int32_t length;        // start tag to end of end tag (record 0: document length)
    uint32_t startTagLen;  // length of the start tag
    uint32_t endTagLen;    // length of the end tag, 0 for an empty-element tag
    uint32_t flags;        // level in the low 16 bits and the Elem*/Doc* bits of CXmlDoc
    int32_t parent;        // 0 for a top-level element
    int32_t firstChild;    // record 0: the root element
    int32_t next;          // 0 when last
    int32_t prev;          // for a first child: the last sibling
};

// Kinds of the tokens that CXmlDoc::NextToken returns.
enum XmlTokenKind {
    XmlTokEnd = -2,
    XmlTokError = -1,
    XmlTokEndTag = 0,
    XmlTokStartTag = 1,
    XmlTokText = 2,
    XmlTokWhite = 4,
    XmlTokCdata = 8,
    XmlTokPi = 16,
    XmlTokComment = 32,
    XmlTokDoctype = 64,
};

struct XmlToken {
    int kind;
    int offset;
    int length;
    int nameLen;    // tag name length for start and end tags and processing instructions
    bool emptyTag;  // a start tag ended by "/>"
};

class CXmlDoc {
public:
    enum : uint32_t {
        ElemLevelMask = 0xFFFF,
        ElemFree = 0x20000,
        ElemFirstChild = 0x80000,
        ElemUnended = 0x100000,
        ElemIllFormed = 0x200000,
        DocIllFormed = 0x800000,
    };
    // Document flags: the byte-order mark the file had.
    enum : uint32_t { DocBomUtf16Le = 1, DocBomUtf8 = 4, DocBomUtf16Be = 0x80 };
    // AddElement flags.
    enum { AddCdata = 1, AddNoBreaks = 2, AddSpaceSlash = 4 };
    // EscapeText flags.
    enum { EscapeKeepRefs = 8, EscapeQuotes = 0x100 };

    CXmlDoc();
    ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // Replaces the document (null: the empty text, index storage released), empties the result and parses.
    bool SetDocText(const wchar_t* text = nullptr);
    bool SetDocText(const std::wstring& text);
    bool ParseDoc();
    bool IsWellFormed() const;
    const std::wstring& GetResult() const { return result_; }
    const std::wstring& GetDocText() const { return doc_; }
    uint32_t GetDocFlags() const { return docFlags_; }
    void SetDocFlags(uint32_t flags) { docFlags_ = flags; }

    // Navigation among the children of the parent position.
    bool FindElement(const wchar_t* name = nullptr);
    bool EnterElement();
    bool LeaveElement();
    int GetCurrent() const { return current_; }
    int GetParent() const { return parent_; }
    // Makes an element of the parent's children current (0: before the first), as after RemoveElement.
    void SetCurrent(int pos) {
        current_ = pos > 0 && pos < count_ ? pos : 0;
        child_ = 0;
    }

    std::wstring GetData() const { return GetElementData(current_); }
    std::wstring GetElementData(int pos) const;
    bool SetElementData(int pos, const std::wstring& text);
    bool AddElement(const wchar_t* name, const wchar_t* content = nullptr, int flags = 0);
    int RemoveElement(int pos);
    bool SetAttrib(int pos, const wchar_t* name, const std::wstring& value);
    std::wstring GetTagName(int pos) const;

    static std::wstring EscapeText(const std::wstring& text, int flags = 0);
    static std::wstring UnescapeText(const wchar_t* text, int length = -1);

    // Index access; null for a position outside the index.
    const XmlElemRecord* GetRecord(int pos) const;
    int GetRecordCount() const { return count_; }

    // Files.
    bool LoadFile(const std::wstring& path);
    bool SaveFile(const std::wstring& path);
    static bool ReadTextFile(const std::wstring& path, std::wstring& text, std::wstring& result, uint32_t& flags);
    static bool WriteTextFile(const std::wstring& text, const std::wstring& path, std::wstring& result,
                              uint32_t& flags);
    static std::wstring GetDeclaredEncoding(const std::wstring& text);

    // Scans the token at pos; ill-formed markup adds its event to events (when given).
    static void NextToken(const wchar_t* text, int len, int pos, XmlToken& tok, std::wstring* events);
    // Appends one event element to a result text (dropped once the text reaches 1,000 characters).
    static void AddEvent(std::wstring& result, const wchar_t* name, const wchar_t* textAttr = nullptr,
                         const std::wstring& textValue = std::wstring(), const wchar_t* num1 = nullptr,
                         long long value1 = 0, const wchar_t* num2 = nullptr, long long value2 = 0);
    // Length of the tag name that starts at text (GetTagName's rule).
    static int TagNameLength(const wchar_t* text, int len);

private:
    XmlElemRecord& Rec(int pos) { return segments_[pos >> 16][pos & 0xFFFF]; }
    const XmlElemRecord& Rec(int pos) const { return segments_[pos >> 16][pos & 0xFFFF]; }
    bool Valid(int pos) const;
    void Reserve(int records);
    int NewRecord();
    void LinkLastChild(int parent, int pos);
    void LinkAfter(int prev, int pos);
    void CloseUnended(int pos, int offset2);
    int Parse();
    bool IsEmptyTag(int pos) const;
    // Replaces removeLen characters at offset, moves the records behind and grows container and its ancestors.
    void Splice(int offset, int removeLen, const std::wstring& insert, int container);
    void Event(const wchar_t* name, const wchar_t* textAttr = nullptr, const std::wstring& textValue = std::wstring(),
               const wchar_t* num1 = nullptr, long long value1 = 0, const wchar_t* num2 = nullptr,
               long long value2 = 0) {
        AddEvent(result_, name, textAttr, textValue, num1, value1, num2, value2);
    }

    std::wstring doc_;
    std::wstring result_;
    int parent_ = 0;
    int current_ = 0;
    int child_ = 0;
    uint32_t docFlags_ = 0;
    std::vector<std::vector<XmlElemRecord>> segments_;
    int capacity_ = 0;
    int count_ = 0;
};

// Windows code page of an encoding name; 0 (the ANSI code page) when unknown.
// 65005 stands for UTF-32 in little-endian order handled by the class itself.
unsigned CodePageFromCharset(const std::wstring& name);

// Code-page conversions. UTF-16 (1200, 1201) and UTF-32 (12000, 12001, 65005) are coded here, the rest by
// the system. False when the system cannot convert; lossy is set when a character had no form in the target.
bool CodePageBytesToWide(unsigned codePage, const std::string& bytes, std::wstring& text);
bool WideToCodePageBytes(const std::wstring& text, unsigned codePage, std::string& bytes, bool* lossy);
bool ConvertText(unsigned fromCodePage, unsigned toCodePage, const std::string& data, std::string& out, bool* lossy);
// Strict UTF-8 test: only well-formed shortest sequences of code points up to U+10FFFF, no surrogates.
bool IsValidUtf8(const char* data, size_t size);
