// Writes RTF files of the editor's dialect: groups, control words, escaped text, tables, runs and pictures.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "RtfFormat.h"

// The C library calls the writer makes on its file; tests replace them to make a write or the close fail.
struct RtfFileCalls {
    size_t (*write)(const void* data, size_t size, size_t count, FILE* file);
    int (*close)(FILE* file);
};

class CRtfWriter {
public:
    CRtfWriter();
    ~CRtfWriter();
    CRtfWriter(const CRtfWriter&) = delete;
    CRtfWriter& operator=(const CRtfWriter&) = delete;

    // Creates or truncates the file (mode "wb+"); false when it cannot be opened or is read-only.
    bool Open(const std::wstring& path);
    // Closes the file; true only when it was open, every byte was written and the close succeeded.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    // False once a write has failed (or nothing was opened). Like BytesWritten, it first hands the
    // buffered bytes to the file, so that both tell what the file took.
    bool Good() const;
    int Depth() const { return depth_; }
    size_t BytesWritten() const;

    // Primitives.
    void OpenGroup();
    void CloseGroup();
    // "\word" (or "\*\word"), number included, no delimiter; "par" and "pard" get CR LF before them.
    void WriteKeyword(const std::string& word, bool star = false);
    // Escaped text in code page 936; characters it lacks become \uN followed by the fallback "?".
    void WriteText(const std::wstring& text);
    void WriteHexByte(unsigned char byte);
    // Text in code page 936, unescaped.
    void WriteString(const std::wstring& text);

    // Parts of a file of the dialect, in the order they are written.
    void WriteHeader();
    // Faces numbered 0, 1, 2 ... in the given order, each marked with character set 134 (GB2312);
    // runs refer to them by face name.
    void WriteFontTable(const std::vector<std::wstring>& faces);
    // Colours (ARGB) numbered 1, 2, 3 ... in the given order after the empty first entry.
    void WriteColorTable(const std::vector<uint32_t>& colors);
    // "\slN\slmult1 " with N = factor x 240, the fraction cut off.
    void BeginParagraph(float lineHeightFactor);
    // The control words of what changed since the last run, a space when any was written, the text.
    void WriteRun(const TRtfCharFormat& format, const std::wstring& text);
    // CR LF, "\par" and one space.
    void WriteParagraphBreak();
    // The paragraph mark of a document: the control words of what its format changes (so that an
    // empty paragraph keeps its height), then the paragraph break.
    void WriteParagraphMark(const TRtfCharFormat& format);
    // One picture group (with \picon when iconParagraph >= 0); false and nothing written when the
    // data is empty or its type cannot be told from the bytes or the extension.
    bool WritePicture(const TRtfPictureData& picture, int iconParagraph);
    // Closes the outermost group.
    void WriteEnd();

    // Screen resolution used for picture sizes; the desktop's unless set.
    void SetResolution(int dpiX, int dpiY);

    // Replaces the file calls of every writer (null restores the C library's).
    static void SetFileCalls(const RtfFileCalls* calls);

private:
    void Put(const char* data, size_t size);
    void Put(const std::string& s) { Put(s.data(), s.size()); }
    void PutChar(char c) { Put(&c, 1); }
    void PutEscapedChar(wchar_t c);
    // The control words of what the format changes against the last run's; whether any was written.
    bool WriteFormatChanges(const TRtfCharFormat& format);

    // Hands the buffered bytes to the file.
    void Flush() const;

    FILE* file_ = nullptr;
    mutable std::string buffer_;
    mutable bool failed_ = false;
    int depth_ = 0;
    mutable size_t written_ = 0;
    int dpiX_ = 0;
    int dpiY_ = 0;

    // Numbers of the tables and the run state (-1: nothing written yet).
    std::map<std::wstring, int> faceNumbers_;
    std::map<uint32_t, int> colorNumbers_;
    // Code page bytes of the characters met so far (empty: not in the code page).
    std::unordered_map<wchar_t, std::string> charBytes_;
    int lastFace_ = -1;
    int lastSize_ = -1;
    int lastColor_ = -1;
    int lastBackground_ = -1;
    int lastStyle_ = 0;
};
