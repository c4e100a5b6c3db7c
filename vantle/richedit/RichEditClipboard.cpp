// The editor's clipboard exchange: copy and cut as RTF and text, paste of RTF, the messenger's XML,
// text and bitmaps. Every block from the clipboard is read within its GlobalSize.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "AppFiles.h"
#include "ClipboardDib.h"
#include "FileIo.h"
#include "Raii.h"
#include "RichEdit.h"
#include "XmlDoc.h"

namespace {

// Copy and cut send the selection out as RTF and as text, while paste takes the richest format on
// offer and feeds it to the document. Both directions hold the clipboard open through a scope
// object, and every locked block lives inside that scope. RTF and XML pass through a temporary
// file in both cases, because the document's readers and writers work on paths. Paste tries RTF
// first, then the XML format, then plain text and bitmaps. Layout, scroll bars and repaint follow
// once the clipboard is closed again.
const wchar_t kRtfFormat[] = L"Rich Text Format";
const wchar_t kQQFormat[] = L"QQ_Unicode_RichEdit_Format";

// Holds the clipboard open for a scope.
class ClipboardOpen {
public:
    explicit ClipboardOpen(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
    ~ClipboardOpen() {
        if (open_) ::CloseClipboard();
    }
    // A copy would close the clipboard a second time, so copying is ruled out.
    ClipboardOpen(const ClipboardOpen&) = delete;
    ClipboardOpen& operator=(const ClipboardOpen&) = delete;
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

// A clipboard block locked for reading, with its size.
class ClipboardBlock {
public:
    // The members are initialised in declaration order: the handle, then its lock, then the size,
    // which is asked for only when the lock succeeded. The handle stays the clipboard's property
    // and is never freed here, so a block must not outlive the ClipboardOpen around it.
    explicit ClipboardBlock(UINT format)
        : handle_(::GetClipboardData(format)), lock_(handle_), size_(lock_.get() ? ::GlobalSize(handle_) : 0) {}
    const BYTE* data() const { return static_cast<const BYTE*>(lock_.get()); }
    // A format that is absent or cannot be locked reports size 0, so callers need only this one
    // test.
    size_t size() const { return data() ? size_ : 0; }

private:
    HANDLE handle_;
    raii::GlobalLock lock_;
    size_t size_;
};

// Sets a copy of the bytes as a clipboard format; whether the clipboard took it. Memory that it refused
// is freed.
bool SetBlock(UINT format, const void* bytes, size_t size) {
    // Registering a clipboard format returns 0 on failure, and that value ends here as a plain
    // refusal.
    if (!format || size == 0) return false;
    raii::Global memory(::GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory) return false;
    {
        // The inner scope ends the lock before the handle is passed to the clipboard, which
        // expects unlocked memory.
        raii::GlobalLock lock(memory.get());
        if (!lock.get()) return false;
        memcpy(lock.get(), bytes, size);
    }
    if (!::SetClipboardData(format, memory.get())) return false;
    memory.release();  // the clipboard's from now on
    return true;
}

// The value of an attribute in an element's start tag (entities decoded); empty when absent.
std::wstring AttributeOf(const CXmlDoc& xml, int pos, const std::wstring& name) {
    const XmlElemRecord* r = xml.GetRecord(pos);
    if (!r) return std::wstring();
    const std::wstring tag = xml.GetDocText().substr(static_cast<size_t>(r->start), r->startTagLen);
    // Skips the "<" and the tag name. With <EditElement type="0">, the scan starts at index 12,
    // reads the name at 13 to 16, and takes the value from index 19 up to the closing quote at 20.
    size_t i = 1 + static_cast<size_t>(CXmlDoc::TagNameLength(tag.c_str() + 1, static_cast<int>(tag.size()) - 1));
    auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (i < tag.size()) {
        while (i < tag.size() && space(tag[i])) ++i;
        const size_t nameStart = i;
        while (i < tag.size() && !space(tag[i]) && tag[i] != L'=' && tag[i] != L'>' && tag[i] != L'/') ++i;
        const std::wstring found = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != L'=') {
            // An empty name here means the scan stands on "/" or ">". Stepping over it keeps the
            // loop moving; a name without "=" is passed over by the next round.
            if (found.empty()) ++i;
            continue;
        }
        ++i;
        while (i < tag.size() && space(tag[i])) ++i;
        // A value without quotes ends the search with an empty result, even if the wanted
        // attribute comes later.
        if (i >= tag.size() || (tag[i] != L'"' && tag[i] != L'\'')) return std::wstring();
        const wchar_t quote = tag[i++];
        const size_t end = tag.find(quote, i);
        if (end == std::wstring::npos) return std::wstring();
        if (found == name) return CXmlDoc::UnescapeText(tag.c_str() + i, static_cast<int>(end - i));
        // The scan resumes behind the closing quote, so text inside a value is never mistaken for
        // an attribute name.
        i = end + 1;
    }
    return std::wstring();
}

// The XML format's text: bytes up to the first zero byte inside the block; a UTF-16 text (with its
// byte-order mark) up to its first zero character.
std::string QQBytes(const BYTE* data, size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // The mark counts towards the result, and only a pair of zero bytes ends the text, since
        // one zero byte is half of many ordinary characters. FF FE 41 00 00 00 gives four bytes;
        // an odd last byte is dropped.
        size_t n = 2;
        while (n + 1 < size && (data[n] || data[n + 1])) n += 2;
        return std::string(reinterpret_cast<const char*>(data), n);
    }
    const void* zero = memchr(data, 0, size);
    const size_t n = zero ? static_cast<size_t>(static_cast<const BYTE*>(zero) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), n);
}

// CF_UNICODETEXT up to its terminator or the end of its block.
std::wstring UnicodeText(const BYTE* data, size_t size) {
    // Rounds down to whole characters: a block of 7 bytes gives 3. The block can be larger than
    // its text, hence the cut at the first zero below.
    const size_t count = size / sizeof(wchar_t);
    std::wstring text(count, L'\0');
    memcpy(&text[0], data, count * sizeof(wchar_t));
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    return text;
}

}  // namespace

void TRichEdit::CopyToClipboard(BOOL cut) {
    if (!document.HasSelection()) return;
    bool taken = false;
    {
        ClipboardOpen clipboard(hwnd);
        // Emptying the clipboard makes this window its owner, which is needed before data can be
        // set.
        if (!clipboard || !::EmptyClipboard()) return;
        const std::wstring rtfPath = document.WriteSelectionRtf();
        std::string rtf;
        if (!rtfPath.empty() && ReadWholeFile(rtfPath, rtf))
            taken |= SetBlock(::RegisterClipboardFormatW(kRtfFormat), rtf.data(), rtf.size());
        const std::wstring selected = document.GetSelText();
        if (!selected.empty()) {
            std::wstring text;
            // The document's bare "\r" becomes "\r\n" for other programs. "a\rb" grows to four
            // characters and, with its terminator, to a block of 10 bytes.
            for (wchar_t ch : selected) {
                text += ch;
                if (ch == L'\r') text += L'\n';
            }
            taken |= SetBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
            // The length -1 makes the count include the terminator, so the ANSI block carries its
            // own zero.
            const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
            if (n > 0) {
                std::string ansi(static_cast<size_t>(n), '\0');
                ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &ansi[0], n, nullptr, nullptr);
                taken |= SetBlock(CF_TEXT, ansi.data(), ansi.size());
            }
        }
    }
    // A cut deletes only what the clipboard now holds.
    if (!cut || !taken || !document.HasSelection()) return;
    // The clipboard is already closed here. One accepted format is enough for the cut to go ahead.
    if (document.DeleteSelection(TRUE)) {
        UpdateLayout();
        UpdateScrollBars();
    }
    Repaint();
}

void TRichEdit::Paste() {
    HideFrame();
    {
        ClipboardOpen clipboard(hwnd);
        if (clipboard) {
            const UINT rtfFormat = ::RegisterClipboardFormatW(kRtfFormat);
            const UINT qqFormat = ::RegisterClipboardFormatW(kQQFormat);
            const bool hasRtf = ::IsClipboardFormatAvailable(rtfFormat);
            const bool hasQQ = ::IsClipboardFormatAvailable(qqFormat);
            const bool hasText = ::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_UNICODETEXT);
            const bool hasDib = ::IsClipboardFormatAvailable(CF_DIB) || ::IsClipboardFormatAvailable(CF_DIBV5);
            // The selection goes only when something can take its place.
            if (hasRtf || hasQQ || hasText || hasDib) {
                if (document.HasSelection()) document.DeleteSelection(TRUE);
                bool done = false;
                if (hasRtf) {
                    ClipboardBlock block(rtfFormat);
                    const std::wstring file = GetExeFolder() + L"tempfile";
                    // Only a result of 0 counts as pasted; an empty block, a failed write or a
                    // rejected file leaves done false. FALSE makes the load add to the content
                    // instead of replacing it.
                    if (block.size() && WriteWholeFile(file, block.data(), block.size()))
                        done = LoadRtf(file, FALSE) == 0;
                    ::DeleteFileW(file.c_str());
                }
                // The XML is used only when no RTF is offered, so a rejected RTF goes straight on
                // to text and bitmaps.
                if (!done && !hasRtf && hasQQ) {
                    ClipboardBlock block(qqFormat);
                    const std::wstring file = GetExeFolder() + L"plumet_qq_rich_edit.xml";
                    const std::string bytes = block.size() ? QQBytes(block.data(), block.size()) : std::string();
                    if (!bytes.empty() &&
                        WriteWholeFile(file, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()))
                        PasteQQXml(file);
                    ::DeleteFileW(file.c_str());
                    // Set even when the XML yielded nothing, so this format has no fallback to
                    // plain text.
                    done = true;
                }
                // Plain text and bitmaps; also what a rejected RTF falls back to.
                if (!done) {
                    // Asking for CF_UNICODETEXT is enough even if only CF_TEXT was placed, because
                    // Windows converts between the two. Text and bitmap are not alternatives: when
                    // both are present, the text goes in first and the picture after it.
                    if (hasText) {
                        ClipboardBlock block(CF_UNICODETEXT);
                        if (block.size()) document.InsertString(UnicodeText(block.data(), block.size()), &view);
                    }
                    if (hasDib) {
                        const UINT format = ::IsClipboardFormatAvailable(CF_DIB) ? CF_DIB : CF_DIBV5;
                        ClipboardBlock block(format);
                        DibLayout layout;
                        // The layout is filled from a check against the block's real size, and
                        // saving relies on it, so this test has to come first.
                        if (CheckDib(block.data(), block.size(), &layout)) {
                            const std::wstring folder = GetExeFolder() + L"KvDataSTemp\\";
                            const std::wstring file = folder + MakeUniqueFileName(L"pastebmp_", folder, L"", L"");
                            // The saved file is deleted only when the picture was refused; after a
                            // successful insert it stays on disk, as the document was given its
                            // path.
                            if (SaveDibAsBmp(block.data(), layout, file) && !InsertImage(file))
                                ::DeleteFileW(file.c_str());
                        }
                    }
                }
            }
        }
    }
    // Runs even when the clipboard could not be opened, because the resize frame was hidden at the
    // start and its pixels must be painted over.
    UpdateLayout();
    UpdateScrollBars();
    Repaint();
}

// Inserts the elements one by one in file order, so text and pictures keep their sequence. A file
// that does not load or lacks the expected root inserts nothing.
void TRichEdit::PasteQQXml(const std::wstring& path) {
    CXmlDoc xml;
    if (!xml.LoadFile(path)) return;
    if (!xml.FindElement(L"QQRichEditFormat") || !xml.EnterElement()) return;
    // A missing Info element does not stop the paste; the position is set back to 0 before the
    // search for the content.
    if (!xml.FindElement(L"Info")) xml.SetCurrent(0);
    while (xml.FindElement(L"EditElement")) {
        const int pos = xml.GetCurrent();
        // An absent or non-numeric type converts to 0 and is therefore treated as text. Types
        // other than 0 and 1 are skipped.
        const int type = static_cast<int>(wcstol(AttributeOf(xml, pos, L"type").c_str(), nullptr, 10));
        if (type == 0) {
            std::wstring text = xml.GetData();
            // The CDATA wrapper is removed only when both ends are present. The length test, at
            // least 9 + 3 characters, keeps the two from overlapping and the subtraction from
            // wrapping: a 14-character text wrapping "Hi" leaves substr(9, 2).
            const std::wstring open = L"<![CDATA[", close = L"]]>";
            if (text.size() >= open.size() + close.size() && text.compare(0, open.size(), open) == 0 &&
                text.compare(text.size() - close.size(), close.size(), close) == 0)
                text = text.substr(open.size(), text.size() - open.size() - close.size());
            if (!text.empty()) document.InsertString(text, &view);
        } else if (type == 1) {
            const std::wstring file = AttributeOf(xml, pos, L"filepath");
            // The path must name an existing file, not a folder. A picture that InsertImage
            // refuses is passed over and the loop goes on.
            const DWORD attributes = file.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) InsertImage(file);
        }
    }
}
