// CXmlDoc: reading and writing whole text files with their encodings, and the text conversions.
#include "XmlDoc.h"

#include <windows.h>

#include <climits>
#include <cwchar>

#include "Raii.h"

namespace {

// 1200 is the low-byte-first order and 1201 the high-byte-first one. Both conversion functions
// below handle these pages by hand, because the Windows conversion calls do not accept them in
// native programs.
bool IsUtf16(unsigned cp) { return cp == 1200 || cp == 1201; }
// Of these three only 12001 is treated as big-endian; the other two share the little-endian path.
bool IsUtf32(unsigned cp) { return cp == 12000 || cp == 12001 || cp == 65005; }

// Code pages whose conversion routine refuses the default-character report.
bool RefusesDefaultReport(unsigned cp) {
    // For these pages WideToCodePageBytes passes a null report pointer, so its lossy flag stays
    // false there even if characters were replaced.
    return cp == 42 || cp == 50220 || cp == 50221 || cp == 50222 || cp == 50225 || cp == 50227 || cp == 50229 ||
           cp == 52936 || cp == 54936 || (cp >= 57002 && cp <= 57011) || cp == 65000 || cp == 65001;
}

// Appends four bytes in the chosen order: 0x20AC gives 00 00 20 AC when bigEndian, else AC 20 00
// 00.
void PutUnit32(std::string& out, unsigned v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        int shift = bigEndian ? 24 - 8 * i : 8 * i;
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

// Values above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top bits give
// 0xD83D and low ten bits 0xDE00. A surrogate value passed in would be stored as it is, so the
// caller filters those first.
void PutCodePoint16(std::wstring& out, unsigned cp) {
    if (cp > 0x10FFFF) {
        out += L'?';
    } else if (cp > 0xFFFF) {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

// Code points of a UTF-16 text; a lone surrogate becomes "?".
template <typename F>
void ForEachCodePoint(const std::wstring& text, F put, bool* lossy) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = text[i];
        // The i + 1 test comes before the read of the next unit, so a high surrogate at the very
        // end falls through to the lone surrogate branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Reverse of PutCodePoint16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra ++i consumes the second half of the pair.
            put(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            put('?');
            if (lossy) *lossy = true;
        } else {
            put(c);
        }
    }
}

// Decodes one UTF-8 sequence at data[i]; returns its length, 0 when it is not a valid shortest form.
size_t Utf8Sequence(const unsigned char* data, size_t size, size_t i, unsigned& cp) {
    // Needs i < size, since the lead byte is read without a check. After a return of 0, cp may be
    // unset or hold a partial value and must not be used.
    unsigned char b = data[i];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t n;
    unsigned min;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80,
    // and F5 upwards because they would exceed 0x10FFFF. The variable min records the smallest
    // value that really needs n bytes.
    if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07; min = 0x10000; }
    else return 0;
    if (i + n > size) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char c = data[i + k];
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below its minimum of 0x800,
    // and ED A0 80 decodes to the surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Appends a file_error event holding the system's message and the number. The caller passes the
// code in, because later API calls may overwrite the thread's last error.
void FileError(std::wstring& result, DWORD error) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer argument, hence the cast of &buffer and the LocalFree afterwards.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring msg;
    if (n && buffer) msg.assign(buffer, n);
    if (buffer) ::LocalFree(buffer);
    // System messages usually end in a line break; cutting at the first one keeps the event
    // attribute on a single line.
    size_t br = msg.find_first_of(L"\r\n");
    if (br != std::wstring::npos) msg.resize(br);
    if (msg.empty()) msg = L"error " + std::to_wstring(error);
    CXmlDoc::AddEvent(result, L"file_error", L"msg", msg, L"n", static_cast<long long>(error));
}

void ConversionError(std::wstring& result, const std::wstring& encoding, DWORD error) {
    CXmlDoc::AddEvent(result, L"conversion_error", L"encoding", encoding, L"n", static_cast<long long>(error));
}

// Folds only A to Z, so the result does not depend on the locale. A text too short for the word
// after position at is a plain mismatch.
bool StartsWithNoCase(const std::wstring& s, size_t at, const wchar_t* word) {
    size_t n = wcslen(word);
    if (s.size() < at + n) return false;
    for (size_t i = 0; i < n; ++i) {
        wchar_t a = s[at + i], b = word[i];
        if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a - L'A' + L'a');
        if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b - L'A' + L'a');
        if (a != b) return false;
    }
    return true;
}

bool EqualsNoCase(const std::wstring& s, const wchar_t* word) {
    return s.size() == wcslen(word) && StartsWithNoCase(s, 0, word);
}

bool IsWhite(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Value of attribute name in the markup text [from, to), unescaped; false when it is absent.
bool FindAttribute(const std::wstring& t, int from, int to, const wchar_t* name, std::wstring& value) {
    // Scans name, optional "=" and optional value in turn. The first attribute with a matching
    // name wins, compared without regard to ASCII case.
    int q = from;
    while (q < to) {
        while (q < to && IsWhite(t[q])) ++q;
        int a = q;
        while (q < to && !IsWhite(t[q]) && t[q] != L'=' && t[q] != L'>' && t[q] != L'/' && t[q] != L'?') ++q;
        // An empty name means the scan stands on a stray "=", "/", "?" or ">", or has reached the
        // end. Stepping over one character guarantees progress; without it the loop would not end.
        if (q == a) {
            ++q;
            continue;
        }
        std::wstring attr = t.substr(a, q - a);
        while (q < to && IsWhite(t[q])) ++q;
        std::wstring v;
        if (q < to && t[q] == L'=') {
            ++q;
            while (q < to && IsWhite(t[q])) ++q;
            int vs = q;
            // A quoted value runs to the same kind of quote, or to the end of the range when the
            // quote is not closed. An unquoted one ends at white space or ">", so it may contain
            // "/".
            if (q < to && (t[q] == L'"' || t[q] == L'\'')) {
                wchar_t quote = t[q++];
                vs = q;
                while (q < to && t[q] != quote) ++q;
                v = t.substr(vs, q - vs);
                if (q < to) ++q;
            } else {
                while (q < to && !IsWhite(t[q]) && t[q] != L'>') ++q;
                v = t.substr(vs, q - vs);
            }
        }
        // An attribute without "=" still counts as present and yields an empty value.
        if (EqualsNoCase(attr, name)) {
            value = CXmlDoc::UnescapeText(v.c_str(), static_cast<int>(v.size()));
            return true;
        }
    }
    return false;
}

// Reads a whole open file; false with the system's error code when a read fails.
bool ReadAll(HANDLE f, std::string& out, DWORD& error) {
    out.clear();
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(f, &size)) {
        error = ::GetLastError();
        return false;
    }
    // The limit is INT_MAX because GetDeclaredEncoding and the Windows conversion calls take
    // lengths as int.
    if (size.QuadPart < 0 || size.QuadPart > INT_MAX) {
        error = ERROR_FILE_TOO_LARGE;
        return false;
    }
    out.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
        // Reads at most 16 MB per call and lets the loop gather the pieces, so a short read is
        // harmless.
        DWORD chunk = static_cast<DWORD>(out.size() - done > 0x1000000 ? 0x1000000 : out.size() - done);
        DWORD got = 0;
        if (!::ReadFile(f, &out[done], chunk, &got, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        // End of file before the measured size, for example when another process shortened the
        // file, is not an error; the buffer is cut to what arrived.
        if (got == 0) break;
        done += got;
    }
    out.resize(done);
    return true;
}

bool WriteAll(HANDLE f, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        DWORD chunk = static_cast<DWORD>(data.size() - done > 0x1000000 ? 0x1000000 : data.size() - done);
        DWORD put = 0;
        // A write that succeeds but moves no bytes counts as a failure, since the loop could
        // otherwise spin forever.
        if (!::WriteFile(f, data.data() + done, chunk, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

}  // namespace

// Strict check of the whole buffer, stopping at the first bad sequence. Empty data and pure ASCII
// both pass, so ReadTextFile labels such undeclared files UTF-8.
bool IsValidUtf8(const char* data, size_t size) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size;) {
        unsigned cp;
        size_t n = Utf8Sequence(d, size, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

// On failure the reason is left in the thread's last error, which ReadTextFile fetches straight
// afterwards; no other API call should come between them.
bool CodePageBytesToWide(unsigned codePage, const std::string& bytes, std::wstring& text) {
    text.clear();
    if (bytes.empty()) return true;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(bytes.data());
    if (IsUtf16(codePage)) {
        if (bytes.size() % 2) {
            ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return false;
        }
        text.resize(bytes.size() / 2);
        // Units are copied without checking surrogates, so a lone one survives. For page 1200 the
        // bytes 3C 00 become 0x003C, and for 1201 the bytes 00 3C do.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = codePage == 1200 ? static_cast<wchar_t>(d[2 * i] | (d[2 * i + 1] << 8))
                                       : static_cast<wchar_t>((d[2 * i] << 8) | d[2 * i + 1]);
        return true;
    }
    if (IsUtf32(codePage)) {
        if (bytes.size() % 4) {
            ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return false;
        }
        bool big = codePage == 12001;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            unsigned v = big ? (unsigned(d[i]) << 24) | (d[i + 1] << 16) | (d[i + 2] << 8) | d[i + 3]
                             : (unsigned(d[i + 3]) << 24) | (d[i + 2] << 16) | (d[i + 1] << 8) | d[i];
            // Surrogate values are not legal in UTF-32 and are replaced here; values beyond
            // 0x10FFFF are replaced inside PutCodePoint16. Neither makes the conversion fail.
            PutCodePoint16(text, (v >= 0xD800 && v <= 0xDFFF) ? '?' : v);
        }
        return true;
    }
    if (bytes.size() > INT_MAX) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The first call only measures and the second fills the buffer. The input is known to be
    // non-empty here, so a count of zero can only mean failure.
    int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return false;
    text.resize(static_cast<size_t>(n));
    if (::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n) != n) {
        text.clear();
        return false;
    }
    return true;
}

// The lossy pointer may be null. When given, it is reset first and becomes true only when a
// replacement was detected.
bool WideToCodePageBytes(const std::wstring& text, unsigned codePage, std::string& bytes, bool* lossy) {
    bytes.clear();
    if (lossy) *lossy = false;
    if (text.empty()) return true;
    if (IsUtf16(codePage)) {
        bytes.reserve(text.size() * 2);
        // UTF-16 output is a plain split of each unit into bytes, so lone surrogates pass
        // unchanged and nothing is reported as lost.
        for (wchar_t c : text) {
            unsigned char lo = static_cast<unsigned char>(c & 0xFF), hi = static_cast<unsigned char>(c >> 8);
            bytes += static_cast<char>(codePage == 1200 ? lo : hi);
            bytes += static_cast<char>(codePage == 1200 ? hi : lo);
        }
        return true;
    }
    if (IsUtf32(codePage)) {
        bool big = codePage == 12001;
        ForEachCodePoint(text, [&](unsigned cp) { PutUnit32(bytes, cp, big); }, lossy);
        return true;
    }
    if (text.size() > INT_MAX) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    BOOL usedDefault = FALSE;
    // The API rejects a non-null report pointer for some code pages, so passing it regardless
    // would turn a valid conversion into an error.
    BOOL* report = RefusesDefaultReport(codePage) ? nullptr : &usedDefault;
    int n = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                  report);
    if (n <= 0) return false;
    bytes.resize(static_cast<size_t>(n));
    if (::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr,
                              report) != n) {
        bytes.clear();
        return false;
    }
    if (lossy && usedDefault) *lossy = true;
    return true;
}

bool ConvertText(unsigned fromCodePage, unsigned toCodePage, const std::string& data, std::string& out, bool* lossy) {
    // Clearing out before data is read means the two must be different strings.
    out.clear();
    if (lossy) *lossy = false;
    if (fromCodePage == 65001 && IsUtf32(toCodePage)) {
        // UTF-8 to UTF-32 directly; an undecodable sequence becomes "?".
        const unsigned char* d = reinterpret_cast<const unsigned char*>(data.data());
        for (size_t i = 0; i < data.size();) {
            unsigned cp;
            size_t n = Utf8Sequence(d, data.size(), i, cp);
            if (!n) {
                cp = '?';
                // Skips a single byte after a bad sequence so that the next byte is tried as a new
                // lead: 41 FF 42 gives "A", "?", "B".
                n = 1;
                if (lossy) *lossy = true;
            }
            PutUnit32(out, cp, toCodePage == 12001);
            i += n;
        }
        return true;
    }
    std::wstring wide;
    if (!CodePageBytesToWide(fromCodePage, data, wide)) return false;
    // The decode above still matters in this case: it rejects an odd byte count before the data is
    // handed back unchanged.
    if (fromCodePage == 1200 && toCodePage == 1200) {
        out = data;
        return true;
    }
    return WideToCodePageBytes(wide, toCodePage, out, lossy);
}

// Walks the tokens from the start and returns the charset from an XML declaration, or from a
// Content-Type meta directly reached through html and head. An empty string means nothing was
// declared.
std::wstring CXmlDoc::GetDeclaredEncoding(const std::wstring& text) {
    const wchar_t* t = text.c_str();
    int n = static_cast<int>(text.size());
    int state = 0;  // 0 start, 1 inside html, 2 inside its head
    bool first = true;
    for (int pos = 0;;) {
        XmlToken tok;
        NextToken(t, n, pos, tok, nullptr);
        if (tok.kind == XmlTokEnd) return std::wstring();
        pos = tok.offset + tok.length;
        if (tok.kind == XmlTokPi) {
            std::wstring name = text.substr(tok.offset + 2, tok.nameLen);
            // An xml instruction ends the search either way. It counts only if nothing but white
            // space came before it, and the attribute range leaves out the opening "<?" with the
            // name and the closing "?>".
            if (name == L"xml") {
                std::wstring value;
                if (first && FindAttribute(text, tok.offset + 2 + tok.nameLen, pos - 2, L"encoding", value))
                    return value;
                return std::wstring();
            }
        } else if (tok.kind == XmlTokStartTag) {
            std::wstring name = text.substr(tok.offset + 1, tok.nameLen);
            int attrFrom = tok.offset + 1 + tok.nameLen, attrTo = pos - 1;
            if (state == 0 && EqualsNoCase(name, L"html")) {
                state = 1;
            } else if (state == 1 && EqualsNoCase(name, L"head")) {
                // Text, comments and end tags leave the state alone, but a start tag that does not
                // fit the state ends the search. A title placed before the meta therefore gives an
                // empty result.
                state = 2;
            } else if (state == 2 && EqualsNoCase(name, L"meta")) {
                std::wstring equiv, content;
                if (FindAttribute(text, attrFrom, attrTo, L"http-equiv", equiv) && EqualsNoCase(equiv, L"Content-Type") &&
                    FindAttribute(text, attrFrom, attrTo, L"content", content)) {
                    // In "text/html; charset=gbk" the word is found at 11, "=" at 18, and the
                    // value spans 19 to 22, giving "gbk". A "charset" without "=" or without a
                    // value is passed over and the scan goes on.
                    for (size_t i = 0; i < content.size(); ++i) {
                        if (!StartsWithNoCase(content, i, L"charset")) continue;
                        size_t q = i + 7;
                        while (q < content.size() && IsWhite(content[q])) ++q;
                        if (q >= content.size() || content[q] != L'=') continue;
                        ++q;
                        while (q < content.size() && IsWhite(content[q])) ++q;
                        size_t e = q;
                        while (e < content.size() && !IsWhite(content[e]) && content[e] != L';' &&
                               content[e] != L'"' && content[e] != L'\'')
                            ++e;
                        if (e > q) return content.substr(q, e - q);
                    }
                }
            } else {
                return std::wstring();
            }
        }
        if (tok.kind != XmlTokWhite) first = false;
    }
}

// Order of decision: byte order mark, then the zero-byte pattern of a first "<", then the
// declaration, then UTF-8 validity, and last the system ANSI page. The text argument is replaced
// only on success, while flags may already be changed when a conversion fails.
bool CXmlDoc::ReadTextFile(const std::wstring& path, std::wstring& text, std::wstring& result, uint32_t& flags) {
    result.clear();
    raii::File f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) {
        FileError(result, ::GetLastError());
        return false;
    }
    std::string bytes;
    DWORD error = 0;
    if (!ReadAll(f.get(), bytes, error)) {
        FileError(result, error);
        return false;
    }
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    // Only the mark bits are reset; other document options in flags are kept.
    flags &= ~(DocBomUtf8 | DocBomUtf16Le | DocBomUtf16Be);

    std::wstring encoding;
    size_t skip = 0;
    unsigned unit = 1;
    bool bigEndian = false;
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        encoding = L"UTF-8";
        flags |= DocBomUtf8;
        skip = 3;
    } else if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        encoding = L"UTF-16LE";
        flags |= DocBomUtf16Le;
        skip = 2;
        unit = 2;
    } else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        encoding = L"UTF-16BE";
        flags |= DocBomUtf16Be;
        skip = 2;
        unit = 2;
        bigEndian = true;
    }
    // In the branches below the four-byte patterns must be tried before the two-byte ones, because
    // 3C 00 00 00 also begins with 3C 00.
    if (skip) {
        AddEvent(result, L"bom", L"encoding", encoding);
    } else if (size >= 4 && b[0] == '<' && !b[1] && !b[2] && !b[3]) {
        // Markup without a mark in 16- or 32-bit units: its first "<" shows the unit and the byte order.
        encoding = L"UTF-32LE";
        unit = 4;
    } else if (size >= 4 && !b[0] && !b[1] && !b[2] && b[3] == '<') {
        encoding = L"UTF-32BE";
        unit = 4;
        bigEndian = true;
    } else if (size >= 2 && b[0] == '<' && !b[1]) {
        encoding = L"UTF-16LE";
        unit = 2;
    } else if (size >= 2 && !b[0] && b[1] == '<') {
        encoding = L"UTF-16BE";
        unit = 2;
        bigEndian = true;
    } else {
        std::wstring head;
        // The cut at 1024 bytes may split a character, which does not matter because the head is
        // used only to look for the declaration; the full data is decoded later.
        CodePageBytesToWide(65001, bytes.substr(0, size < 1024 ? size : 1024), head);
        encoding = GetDeclaredEncoding(head);
        // A declaration readable as bytes cannot be in 16- or 32-bit units.
        unsigned declared = CodePageFromCharset(encoding);
        if (IsUtf16(declared) || IsUtf32(declared)) encoding = L"UTF-8";
        // Without a declaration the strict UTF-8 check below decides, markup or not, so that
        // ANSI text (GBK) is never decoded as UTF-8.
    }

    std::string data = bytes.substr(skip);
    // The length counts units, not bytes, and excludes the mark: six bytes of UTF-16 are reported
    // as 3. The encoding may still be empty here and is then filled in below.
    AddEvent(result, L"read", L"encoding", encoding, L"length",
             static_cast<long long>(data.size() / unit));
    // NUL units carry no text.
    std::string kept;
    kept.reserve(data.size());
    long long nulls = 0;
    for (size_t i = 0; i + unit <= data.size(); i += unit) {
        bool zero = true;
        // A unit is dropped only when all its bytes are zero, so 41 00 in UTF-16LE stays. Testing
        // single bytes would destroy 16- and 32-bit text.
        for (unsigned k = 0; k < unit; ++k) zero = zero && data[i + k] == 0;
        if (zero) ++nulls;
        else kept.append(data, i, unit);
    }
    // An incomplete last unit is kept on purpose, so that the length check in CodePageBytesToWide
    // fails and the damage is reported rather than silently cut off.
    if (data.size() % unit) kept.append(data, data.size() - data.size() % unit, std::string::npos);
    if (nulls) AddEvent(result, L"nulls_removed", nullptr, std::wstring(), L"count", nulls);

    unsigned cp;
    if (unit == 2) {
        // The event only reports the swap; choosing page 1201 is what makes the conversion do it.
        if (bigEndian) AddEvent(result, L"endian_swap");
        cp = bigEndian ? 1201 : 1200;
    } else if (unit == 4) {
        cp = bigEndian ? 12001 : 12000;
    } else {
        if (encoding.empty()) {
            bool utf8 = IsValidUtf8(kept.data(), kept.size());
            AddEvent(result, L"utf8_detection", nullptr, std::wstring(), L"n", utf8 ? 1 : 0);
            if (utf8) {
                encoding = L"UTF-8";
                // The read event was written before detection, so the result is loaded as a
                // document of its own to set the encoding attribute afterwards.
                CXmlDoc events;
                events.SetDocText(result);
                if (events.FindElement(L"read")) {
                    events.SetAttrib(events.GetCurrent(), L"encoding", encoding);
                    result = events.GetDocText();
                }
            }
        }
        // An encoding still empty here means no mark, no declaration and no valid UTF-8, so the
        // system's ANSI page is used.
        cp = encoding.empty() ? CP_ACP : CodePageFromCharset(encoding);
    }
    std::wstring converted;
    if (!CodePageBytesToWide(cp, kept, converted)) {
        ConversionError(result, encoding.empty() ? std::wstring(L"ANSI") : encoding, ::GetLastError());
        return false;
    }
    if (unit != 2)
        AddEvent(result, L"converted_to", L"encoding", L"UTF-16", L"length", static_cast<long long>(converted.size()));
    // Calling release first stops the wrapper from closing the handle a second time. A failing
    // close is noted in the result but does not fail the read, as the text is already in memory.
    if (!::CloseHandle(f.release())) FileError(result, ::GetLastError());
    text.swap(converted);
    return true;
}

bool CXmlDoc::WriteTextFile(const std::wstring& text, const std::wstring& path, std::wstring& result,
                            uint32_t& flags) {
    result.clear();
    std::wstring encoding;
    std::string bytes;
    // A mark flag decides the encoding and overrides any declaration inside the text. Without a
    // flag the declaration is used, and UTF-8 is the fallback.
    if (flags & DocBomUtf8) {
        encoding = L"UTF-8";
        bytes = "\xEF\xBB\xBF";
    } else if (flags & DocBomUtf16Le) {
        encoding = L"UTF-16LE";
        bytes = "\xFF\xFE";
    } else if (flags & DocBomUtf16Be) {
        encoding = L"UTF-16BE";
        bytes = "\xFE\xFF";
    }
    if (!encoding.empty()) {
        AddEvent(result, L"bom", L"encoding", encoding);
    } else {
        encoding = GetDeclaredEncoding(text);
        if (encoding.empty()) encoding = L"UTF-8";
    }
    unsigned cp = CodePageFromCharset(encoding);

    // The whole text is converted before any file is touched.
    std::string data;
    bool lossy = false;
    if (!WideToCodePageBytes(text, cp, data, &lossy)) {
        ConversionError(result, encoding, ::GetLastError());
        return false;
    }
    if (cp == 1201) AddEvent(result, L"endian_swap");
    if (cp != 1200 && cp != 1201)
        AddEvent(result, L"converted_from", L"encoding", L"UTF-16", L"length", static_cast<long long>(text.size()));
    // Loss is reported but does not stop the save; a caller who cares must look for this event in
    // the result.
    if (lossy) AddEvent(result, L"conversion_loss", L"encoding", encoding);
    bytes += data;

    // Written beside the target first, then moved over it, so that a failure leaves the old file whole.
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    // When the buffer is too small the call returns the size it needs, including the terminator;
    // on success it returns the length without it. So n >= size means enlarge and ask again.
    if (n >= full.size()) {
        full.resize(n + 1);
        n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    if (n == 0 || n >= full.size()) {
        FileError(result, ::GetLastError());
        return false;
    }
    full.resize(n);
    size_t slash = full.find_last_of(L"\\/");
    // The folder keeps its trailing slash: "C:\data\a.xml" gives "C:\data\". Staying in the
    // target's folder keeps both names on one volume, so the final move is a rename and not a
    // copy.
    std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : full.substr(0, slash + 1);
    wchar_t temp[MAX_PATH + 16];
    // GetTempFileNameW accepts folders of at most MAX_PATH - 14 characters, so longer ones are
    // refused first with a fitting error. Passing 0 makes it pick a unique name and create the
    // empty file, which must be deleted on later failures.
    if (folder.size() > MAX_PATH - 14 || !::GetTempFileNameW(folder.c_str(), L"pwx", 0, temp)) {
        FileError(result, folder.size() > MAX_PATH - 14 ? ERROR_FILENAME_EXCED_RANGE : ::GetLastError());
        return false;
    }
    raii::File f(::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) {
        // The code is saved before DeleteFileW, which could overwrite it.
        DWORD error = ::GetLastError();
        ::DeleteFileW(temp);
        FileError(result, error);
        return false;
    }
    // The data is flushed to disk before the move, so the old file is not replaced by one whose
    // contents are still only in the cache.
    bool ok = WriteAll(f.get(), bytes) && ::FlushFileBuffers(f.get());
    DWORD error = ok ? 0 : ::GetLastError();
    // The handle was opened without sharing, so it has to be closed before the move can succeed.
    // An earlier write error is kept in preference to one from closing.
    if (!::CloseHandle(f.release()) && ok) {
        ok = false;
        error = ::GetLastError();
    }
    if (ok && !::MoveFileExW(temp, full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = ::GetLastError();
    }
    if (!ok) {
        ::DeleteFileW(temp);
        FileError(result, error);
        return false;
    }
    // Unlike the read event, this length is in bytes; the mark is not counted.
    AddEvent(result, L"write", L"encoding", encoding, L"length", static_cast<long long>(data.size()));
    return true;
}

// Works on local copies, so a failed read leaves the current document and its flags untouched
// while result_ still tells why. Once the read succeeds the new text is in place even if ParseDoc
// then returns false.
bool CXmlDoc::LoadFile(const std::wstring& path) {
    std::wstring text, result;
    uint32_t flags = docFlags_;
    bool ok = ReadTextFile(path, text, result, flags);
    result_ = result;
    if (!ok) return false;
    docFlags_ = flags;
    doc_.swap(text);
    return ParseDoc();
}

// The mark bits that LoadFile stored in docFlags_ are used here, so a file loaded with a byte
// order mark is saved with the same one unless the flags were changed in between.
bool CXmlDoc::SaveFile(const std::wstring& path) { return WriteTextFile(doc_, path, result_, docFlags_); }
