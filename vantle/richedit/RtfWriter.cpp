#include "RtfWriter.h"

#include <windows.h>

#include "CodePage.h"
#include "Raii.h"

namespace {

const char kHexDigits[] = "0123456789abcdef";

size_t LibraryWrite(const void* data, size_t size, size_t count, FILE* file) { return ::fwrite(data, size, count, file); }
int LibraryClose(FILE* file) { return ::fclose(file); }
const RtfFileCalls kLibraryCalls = {LibraryWrite, LibraryClose};
const RtfFileCalls* g_calls = &kLibraryCalls;

// The writer's own buffer: a long document goes to the file in few large writes, not one per character.
constexpr size_t kFlushAt = 64 * 1024;

// The code page's bytes for one UTF-16 unit, or empty when it cannot be represented exactly.
std::string CharBytes(wchar_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return std::string();
    std::wstring one(1, c);
    std::string bytes = WideToCodePage(one, kRtfCodePage);
    if (bytes.empty() || CodePageToWide(bytes, kRtfCodePage) != one) return std::string();
    return bytes;
}

}  // namespace

CRtfWriter::CRtfWriter() {
    raii::WindowDc dc(::GetDesktopWindow());
    if (dc) {
        dpiX_ = ::GetDeviceCaps(dc.get(), LOGPIXELSX);
        dpiY_ = ::GetDeviceCaps(dc.get(), LOGPIXELSY);
    }
    if (dpiX_ <= 0) dpiX_ = 96;
    if (dpiY_ <= 0) dpiY_ = 96;
}

CRtfWriter::~CRtfWriter() { Close(); }

bool CRtfWriter::Open(const std::wstring& path) {
    Close();
    // A read-only file is refused as Windows refuses it, also where the file system would let an
    // administrator write it anyway (Wine run as root).
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    file_ = readOnly ? nullptr : ::_wfopen(path.c_str(), L"wb+");
    failed_ = false;
    buffer_.clear();
    depth_ = 0;
    written_ = 0;
    faceNumbers_.clear();
    colorNumbers_.clear();
    lastFace_ = lastSize_ = lastColor_ = lastBackground_ = -1;
    lastStyle_ = 0;
    return file_ != nullptr;
}

bool CRtfWriter::Close() {
    if (!file_) return false;
    Flush();
    // The close writes what is still buffered: its failure loses bytes like a failed write.
    bool closed = g_calls->close(file_) == 0;
    file_ = nullptr;
    return closed && !failed_;
}

void CRtfWriter::SetFileCalls(const RtfFileCalls* calls) { g_calls = calls ? calls : &kLibraryCalls; }

void CRtfWriter::SetResolution(int dpiX, int dpiY) {
    if (dpiX > 0) dpiX_ = dpiX;
    if (dpiY > 0) dpiY_ = dpiY;
}

bool CRtfWriter::Good() const {
    Flush();
    return file_ != nullptr && !failed_;
}

size_t CRtfWriter::BytesWritten() const {
    Flush();
    return written_;
}

void CRtfWriter::Put(const char* data, size_t size) {
    // After a failed write the file has a hole: nothing more is written to it.
    if (!file_ || failed_ || size == 0) return;
    buffer_.append(data, size);
    if (buffer_.size() >= kFlushAt) Flush();
}

void CRtfWriter::Flush() const {
    if (file_ && !failed_ && !buffer_.empty()) {
        size_t put = g_calls->write(buffer_.data(), 1, buffer_.size(), file_);
        written_ += put;
        if (put != buffer_.size()) failed_ = true;
    }
    buffer_.clear();
}

void CRtfWriter::OpenGroup() {
    PutChar('{');
    ++depth_;
}

void CRtfWriter::CloseGroup() {
    --depth_;
    PutChar('}');
}

void CRtfWriter::WriteKeyword(const std::string& word, bool star) {
    if (word == "par" || word == "pard") Put("\r\n", 2);
    Put(star ? "\\*\\" : "\\");
    Put(word);
}

void CRtfWriter::WriteHexByte(unsigned char byte) {
    char digits[2] = {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    Put(digits, 2);
}

// Every byte of a character that is not plain ASCII is escaped, so that the two bytes of a
// double-byte character always travel as a pair of \' escapes.
void CRtfWriter::PutEscapedChar(wchar_t c) {
    if (c == L'\t') {
        Put("\\tab ");
        return;
    }
    if (c >= 0x20 && c < 0x80) {
        if (c == L'\\' || c == L'{' || c == L'}') PutChar('\\');
        PutChar(static_cast<char>(c));
        return;
    }
    std::string bytes;
    if (c < 0x20) {
        bytes.assign(1, static_cast<char>(c));
    } else {
        // A text uses a few thousand characters many times over: each is converted once.
        auto known = charBytes_.find(c);
        if (known == charBytes_.end()) known = charBytes_.emplace(c, CharBytes(c)).first;
        bytes = known->second;
    }
    if (bytes.empty()) {
        // Not in the code page: the UTF-16 unit as a signed 16-bit number, then the fallback.
        Put("\\u" + std::to_string(static_cast<int>(static_cast<int16_t>(c))) + "?");
        return;
    }
    for (char b : bytes) {
        Put("\\'");
        WriteHexByte(static_cast<unsigned char>(b));
    }
}

void CRtfWriter::WriteText(const std::wstring& text) {
    for (wchar_t c : text) PutEscapedChar(c);
}

void CRtfWriter::WriteString(const std::wstring& text) { Put(WideToCodePage(text, kRtfCodePage)); }

void CRtfWriter::WriteHeader() {
    OpenGroup();
    WriteKeyword("rtf1");
    WriteKeyword("ansi");
    WriteKeyword("ansicpg936");
    WriteKeyword("deff0");
}

void CRtfWriter::WriteFontTable(const std::vector<std::wstring>& faces) {
    OpenGroup();
    WriteKeyword("fonttbl");
    int number = 0;
    for (const std::wstring& face : faces) {
        faceNumbers_.emplace(face, number);
        OpenGroup();
        WriteKeyword("f" + std::to_string(number));
        // The GB2312 character set tells standard readers to decode the text bytes with code page
        // 936 whatever the system's code page is; the editor's reader does not need it.
        WriteKeyword("fcharset134");
        // A face name starting with a digit or a space would merge into the number or be
        // taken as its delimiter: such a name gets a delimiting space first.
        if (!face.empty() && ((face[0] >= L'0' && face[0] <= L'9') || face[0] == L' ')) PutChar(' ');
        WriteText(face);
        PutChar(';');
        CloseGroup();
        ++number;
    }
    CloseGroup();
}

void CRtfWriter::WriteColorTable(const std::vector<uint32_t>& colors) {
    OpenGroup();
    WriteKeyword("colortbl");
    PutChar(';');
    int number = 1;
    for (uint32_t argb : colors) {
        colorNumbers_.emplace(argb, number++);
        WriteKeyword("alpha" + std::to_string((argb >> 24) & 0xFF));
        WriteKeyword("red" + std::to_string((argb >> 16) & 0xFF));
        WriteKeyword("green" + std::to_string((argb >> 8) & 0xFF));
        WriteKeyword("blue" + std::to_string(argb & 0xFF));
        PutChar(';');
    }
    CloseGroup();
}

void CRtfWriter::BeginParagraph(float lineHeightFactor) {
    WriteKeyword("sl" + std::to_string(static_cast<int>(lineHeightFactor * 240)));
    WriteKeyword("slmult1");
    PutChar(' ');
}

void CRtfWriter::WriteParagraphBreak() {
    WriteKeyword("par");
    PutChar(' ');
}

void CRtfWriter::WriteParagraphMark(const TRtfCharFormat& format) {
    WriteFormatChanges(format);  // CR LF follows: no delimiting space needed
    WriteParagraphBreak();
}

void CRtfWriter::WriteRun(const TRtfCharFormat& format, const std::wstring& text) {
    if (WriteFormatChanges(format)) PutChar(' ');
    WriteText(text);
}

bool CRtfWriter::WriteFormatChanges(const TRtfCharFormat& format) {
    bool any = false;
    auto find = [](const auto& table, const auto& key) {
        auto it = table.find(key);
        return it == table.end() ? -1 : it->second;
    };
    int color = find(colorNumbers_, format.textColor);
    if (color >= 0 && color != lastColor_) {
        WriteKeyword("cf" + std::to_string(color));
        lastColor_ = color;
        any = true;
    }
    int background = format.background == 0 ? 0 : find(colorNumbers_, format.background);
    if (background >= 0 && background != lastBackground_) {
        WriteKeyword("highlight" + std::to_string(background));
        lastBackground_ = background;
        any = true;
    }
    int face = find(faceNumbers_, format.face);
    if (face >= 0 && face != lastFace_) {
        WriteKeyword("f" + std::to_string(face));
        lastFace_ = face;
        any = true;
    }
    struct StyleWord {
        int bit;
        const char* on;
        const char* off;
    };
    static const StyleWord kStyles[] = {
        {kRtfBold, "b", "b0"}, {kRtfItalic, "i", "i0"}, {kRtfUnderline, "ul", "ulnone"}, {kRtfStrike, "strike", "strike0"}};
    for (const StyleWord& s : kStyles) {
        if ((format.style & s.bit) != (lastStyle_ & s.bit)) {
            WriteKeyword((format.style & s.bit) ? s.on : s.off);
            lastStyle_ = (lastStyle_ & ~s.bit) | (format.style & s.bit);
            any = true;
        }
    }
    int points = static_cast<int>(format.size);
    if (points != lastSize_) {
        WriteKeyword("fs" + std::to_string(points * 2));
        lastSize_ = points;
        any = true;
    }
    return any;
}

bool CRtfWriter::WritePicture(const TRtfPictureData& picture, int iconParagraph) {
    if (picture.hex.empty()) return false;
    // The data's signature decides where it has one, so that a file named wrongly (a Windows
    // metafile called .emf, say) is still declared as what it is; the extension decides otherwise.
    std::string type = RtfPictureTypeForData(picture.hex);
    if (type.empty()) type = RtfPictureTypeForExtension(picture.extension);
    if (type.empty()) return false;
    // A Windows metafile in RTF is the metafile itself, without the placeable header of its file.
    size_t skip = type == "wmetafile8" ? RtfPlaceableHeaderDigits(picture.hex) : 0;
    auto scale = [](int pixels, int factor, int dpi) {
        return std::to_string(static_cast<long long>(pixels) * factor / dpi);
    };
    OpenGroup();
    WriteKeyword("pict");
    if (iconParagraph >= 0) WriteKeyword("picon" + std::to_string(iconParagraph));
    WriteKeyword(type);
    WriteKeyword("picw" + scale(picture.naturalWidth, 2540, dpiX_));
    WriteKeyword("pich" + scale(picture.naturalHeight, 2540, dpiY_));
    WriteKeyword("picwgoal" + scale(picture.displayWidth, 1440, dpiX_));
    WriteKeyword("pichgoal" + scale(picture.displayHeight, 1440, dpiY_));
    PutChar(' ');
    Put(picture.hex.data() + skip, picture.hex.size() - skip);
    CloseGroup();
    return true;
}

void CRtfWriter::WriteEnd() { CloseGroup(); }
