// The document as an RTF file of the editor's dialect and back: whole document, range, selection,
// pictures through temporary files, paragraph icons and line heights.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "AppFiles.h"
#include "Doc.h"
#include "FileIo.h"
#include "FormatChar.h"
#include "GdiplusUtils.h"
#include "GlyphChar.h"
#include "GlyphImage.h"
#include "MetafileConvert.h"
#include "Raii.h"
#include "RtfReader.h"
#include "RtfWriter.h"

namespace {

// Foreign files may carry any number; pictures and fonts stay within what the screen can show.
constexpr int kMaxPictureSide = 16384;
constexpr float kMaxFontSize = 1638.0f;
constexpr float kMinLineFactor = 0.1f;
constexpr float kMaxLineFactor = 10.0f;

std::wstring TempFolder() { return GetExeFolder() + L"KvDataSTemp\\"; }

// A new empty file in the folder, named by MakeUniqueFileName (then `suffix`) and created exclusively:
// another process that makes its temporary files in the same folder at the same moment never gets
// the same one. Empty when none could be made.
std::wstring CreateUniqueFile(const std::wstring& prefix, const std::wstring& folder, const std::wstring& extension,
                              const std::wstring& suffix = std::wstring()) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = folder + MakeUniqueFileName(prefix, folder, L"", extension) + suffix;
        raii::File file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return path;
        DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return std::wstring();
}

void ScreenResolution(int* dpiX, int* dpiY) {
    *dpiX = *dpiY = 0;
    raii::WindowDc dc(::GetDesktopWindow());
    if (dc) {
        *dpiX = ::GetDeviceCaps(dc.get(), LOGPIXELSX);
        *dpiY = ::GetDeviceCaps(dc.get(), LOGPIXELSY);
    }
    if (*dpiX <= 0) *dpiX = 96;
    if (*dpiY <= 0) *dpiY = 96;
}

// A picture side in pixels kept between 1 and kMaxPictureSide.
int ClampSide(long long px) { return static_cast<int>(std::max<long long>(1, std::min<long long>(px, kMaxPictureSide))); }

// Twips to pixels, rounded to the nearest, kept between 1 and kMaxPictureSide.
int TwipsToPixels(int twips, int dpi) { return ClampSide((static_cast<long long>(twips) * dpi + 720) / 1440); }

// The picture file's own size in pixels; 0 x 0 when it cannot be read as a picture.
SIZE NaturalSize(const std::wstring& path) {
    EnsureGdiplus();
    Gdiplus::Image image(path.c_str());
    if (image.GetLastStatus() != Gdiplus::Ok) return SIZE{0, 0};
    return SIZE{static_cast<LONG>(image.GetWidth()), static_cast<LONG>(image.GetHeight())};
}

// The displayed size of a read picture: its goal size, or where the file gives none its natural
// size (a single goal side scales the other one with the picture's aspect).
SIZE DisplaySize(const TRtfRun& run, const std::wstring& path, int dpiX, int dpiY) {
    bool hasW = run.goalWidth > 0, hasH = run.goalHeight > 0;
    SIZE size = {hasW ? TwipsToPixels(run.goalWidth, dpiX) : 0, hasH ? TwipsToPixels(run.goalHeight, dpiY) : 0};
    if (hasW && hasH) return size;
    SIZE natural = NaturalSize(path);
    if (natural.cx <= 0 || natural.cy <= 0) return SIZE{std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)};
    if (hasW) return SIZE{size.cx, ClampSide(static_cast<long long>(natural.cy) * size.cx / natural.cx)};
    if (hasH) return SIZE{ClampSide(static_cast<long long>(natural.cx) * size.cy / natural.cy), size.cy};
    return SIZE{ClampSide(natural.cx), ClampSide(natural.cy)};
}

TRtfCharFormat RunFormatOf(const TFormatChar* f) {
    TRtfCharFormat out;
    out.face = f->face;
    out.size = f->size;
    out.style = f->style & (kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeout);
    out.textColor = f->textColor;
    out.background = f->bkColor;
    return out;
}

// Raw 32-bit ARGB rows, top row first, saved as a PNG; empty when too few bytes or no PNG encoder.
std::wstring SaveRawPixels(const std::string& bytes, int w, int h, const std::wstring& folder) {
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return std::wstring();
    if (bytes.size() / 4 / static_cast<size_t>(w) < static_cast<size_t>(h)) return std::wstring();
    EnsureGdiplus();
    CLSID png;
    if (GetEncoderClsid(L"image/png", &png) < 0) return std::wstring();
    std::wstring path = CreateUniqueFile(L"rtf", folder, L".png");
    if (path.empty()) return path;
    Gdiplus::Bitmap bitmap(w, h, w * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())));
    if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.Save(path.c_str(), &png, nullptr) != Gdiplus::Ok) {
        ::DeleteFileW(path.c_str());
        return std::wstring();
    }
    return path;
}

bool IsMetafileType(const std::string& type) { return type == "wmetafile8" || type == "emfblip"; }

// The picture of a run as a file of its own in the temporary folder; empty when none could be made.
// The data's signature tells the format where it has one (an enhanced metafile declared as a Windows
// metafile, as older files of the dialect have it, stays an enhanced metafile); a Windows metafile
// becomes an enhanced one.
std::wstring WritePictureFile(const TRtfRun& run) {
    std::wstring folder = TempFolder();
    std::string bytes = RtfHexToBytes(run.pictureHex);
    std::wstring path;
    if (!IsMetafileType(run.pictureType) && run.rawWidth != 0 && run.rawHeight != 0) {
        path = SaveRawPixels(bytes, run.rawWidth, run.rawHeight, folder);
    } else {
        std::string type = RtfPictureTypeForData(run.pictureHex);
        if (type.empty()) type = run.pictureType;
        if (type == "wmetafile8") {
            // The size a foreign writer gives in \picw and \pich, else the displayed size.
            auto hundredths = [](int measure, int twips) {
                return measure > 0 ? measure : static_cast<int>(std::max(twips, 0) * 127LL / 72);
            };
            int dpiX = 0, dpiY = 0;
            ScreenResolution(&dpiX, &dpiY);
            bytes = WindowsMetafileToEnhanced(bytes, hundredths(run.picWidth, run.goalWidth),
                                              hundredths(run.picHeight, run.goalHeight), dpiX, kMaxPictureSide);
            if (bytes.empty()) return std::wstring();
            type = "emfblip";
        }
        std::wstring ext = RtfExtensionForPictureType(type);
        if (ext.empty()) return std::wstring();
        path = CreateUniqueFile(L"rtf", folder, L"." + ext);
        if (path.empty()) return path;
        if (!WriteWholeFile(path, bytes.data(), bytes.size())) {
            ::DeleteFileW(path.c_str());
            return std::wstring();
        }
    }
    if (path.empty() || !FileExists(path)) return std::wstring();
    return path;
}

// A loaded picture that finds no place: the glyph and its temporary file go.
void DiscardPicture(TGlyphImage* image) {
    if (!image) return;
    std::wstring path = image->path;
    delete image;
    ::DeleteFileW(path.c_str());
}

}  // namespace

bool TDoc::SaveRtf(const std::wstring& path) {
    if (paragraphs.empty()) return false;
    TDocPos start, end;
    end.para = static_cast<int>(paragraphs.size()) - 1;
    end.index = paragraphs[end.para].Length();
    return WriteRtf(path, start, end);
}

bool TDoc::WriteRtfPicture(CRtfWriter& writer, const TGlyph* picture, int iconParagraph) const {
    if (!picture) return false;
    TRtfPictureData data;
    SIZE natural = {0, 0}, display = {0, 0};
    int frames = 0;
    picture->GetPictureData(data.hex, data.extension, natural, display, frames);
    if (data.hex.empty()) return false;  // a picture whose file cannot be read is left out
    data.naturalWidth = natural.cx;
    data.naturalHeight = natural.cy;
    data.displayWidth = display.cx;
    data.displayHeight = display.cy;
    return writer.WritePicture(data, iconParagraph);
}

bool TDoc::WriteRtf(const std::wstring& path, const TDocPos& start, const TDocPos& end) {
    const int n = static_cast<int>(paragraphs.size());
    if (n == 0) return false;
    TDocPos s = start, e = end;
    if (Before(e, s)) std::swap(s, e);
    s.para = std::max(0, std::min(s.para, n - 1));
    e.para = std::max(0, std::min(e.para, n - 1));

    // The glyphs of the range, paragraph by paragraph.
    std::vector<TGlyphList> glyphs;
    std::set<std::wstring> faces;
    std::set<uint32_t> colors;
    for (int p = s.para; p <= e.para; ++p) {
        TGlyphList all;
        paragraphs[p].GetAllGlyphs(all);
        int count = static_cast<int>(all.size());
        int from = p == s.para ? std::max(0, std::min(s.index, count)) : 0;
        int to = p == e.para ? std::max(from, std::min(e.index, count)) : count;
        glyphs.emplace_back(all.begin() + from, all.begin() + to);
        const TFormatChar* last = nullptr;
        for (const TGlyph* g : glyphs.back()) {
            const TFormatChar* f = g->GetFormat();
            if (!f || f == last) continue;
            last = f;
            faces.insert(f->face);
            colors.insert(f->textColor);
            colors.insert(f->bkColor);
        }
    }

    CRtfWriter writer;
    if (!writer.Open(path)) return false;
    writer.WriteHeader();
    writer.WriteFontTable(std::vector<std::wstring>(faces.begin(), faces.end()));
    writer.WriteColorTable(std::vector<uint32_t>(colors.begin(), colors.end()));
    // Neighbouring characters of one format go out as one run: the same bytes as one run each.
    std::wstring run;
    const TFormatChar* runFormat = nullptr;
    auto endRun = [&] {
        if (!run.empty()) writer.WriteRun(RunFormatOf(runFormat), run);
        run.clear();
    };
    for (int p = s.para; p <= e.para; ++p) {
        const TGlyphParagraph& para = paragraphs[p];
        const TGlyphList& list = glyphs[p - s.para];
        writer.BeginParagraph(para.factor);
        if (para.icon) WriteRtfPicture(writer, para.icon, p - s.para);
        for (size_t i = 0; i < list.size(); ++i) {
            const TGlyph* g = list[i];
            if (!g->IsLF() && !g->IsCR() && !g->IsImage()) {
                const TFormatChar* f = g->GetFormat();
                if (!f) continue;
                if (f != runFormat) {
                    endRun();
                    runFormat = f;
                }
                run += g->GetText();
                continue;
            }
            endRun();
            if (g->IsLF()) {
                // Neighbours in the whole range: a CR ending the previous paragraph counts too.
                const TGlyph* prev = i > 0 ? list[i - 1] : nullptr;
                for (int q = p - 1; !prev && q >= s.para; --q)
                    if (!glyphs[q - s.para].empty()) prev = glyphs[q - s.para].back();
                const TGlyph* next = i + 1 < list.size() ? list[i + 1] : nullptr;
                for (int q = p + 1; !next && q <= e.para; ++q)
                    if (!glyphs[q - s.para].empty()) next = glyphs[q - s.para].front();
                bool besideCR = (prev && prev->IsCR()) || (next && next->IsCR());
                if (!besideCR) writer.WriteParagraphBreak();
            } else if (g->IsCR()) {
                const TFormatChar* f = g->GetFormat();
                if (f)
                    writer.WriteParagraphMark(RunFormatOf(f));
                else
                    writer.WriteParagraphBreak();
            } else {
                WriteRtfPicture(writer, g, -1);
            }
        }
        endRun();
    }
    writer.WriteEnd();
    // A file cut short by a failed write or close would load as a damaged or shortened text: it goes.
    if (writer.Close()) return true;
    ::DeleteFileW(path.c_str());
    return false;
}

std::wstring TDoc::WriteSelectionRtf() {
    TDocPos s, e;
    OrderedSelection(&s, &e);
    std::wstring folder = TempFolder();
    std::wstring path = CreateUniqueFile(L"cc_rtf", folder, L"", L"tmp.rtf");
    if (path.empty()) return path;
    if (WriteRtf(path, s, e)) return path;
    ::DeleteFileW(path.c_str());
    return std::wstring();
}

int TDoc::LoadRtf(TView* view, const std::wstring& path) {
    CRtfReader reader;
    int rc = reader.ParseFile(path);
    if (rc != kRtfOk) return rc;
    if (paragraphs.empty()) return rc;

    int dpiX = 0, dpiY = 0;
    ScreenResolution(&dpiX, &dpiY);
    TGlyphList list;
    size_t characters = 0;
    for (const TRtfRun& run : reader.Runs()) characters += run.text.size();
    list.reserve(characters);
    std::map<int, TGlyphImage*> icons;  // by paragraph offset; a later one replaces an earlier one
    TFormatCharTable& table = TFormatCharTable::Instance();
    for (const TRtfRun& run : reader.Runs()) {
        if (run.IsPicture()) {
            std::wstring file = WritePictureFile(run);
            if (file.empty()) continue;
            SIZE size = DisplaySize(run, file, dpiX, dpiY);
            auto* image = new TGlyphImage(file, view, size.cx, size.cy);
            if (run.iconParagraph >= 0) {
                TGlyphImage*& slot = icons[run.iconParagraph];
                DiscardPicture(slot);
                slot = image;
            } else {
                list.push_back(image);
            }
            continue;
        }
        if (run.text.empty()) continue;
        TRtfCharFormat f = reader.ResolveFormat(run.format);
        float size = std::min(f.size, kMaxFontSize);
        TFormatChar* made = table.GetOrCreate(f.face, size, f.style, kUnitPoint, f.textColor, f.background);
        if (made && made != format) format = made;
        // Every character of the run becomes a glyph, so that no character of a file is lost.
        for (wchar_t ch : run.text) list.push_back(new TGlyphChar(ch, format, view));
    }

    caret = Clamp(caret);
    const int before = caret.para;
    bool changed = false;
    if (!list.empty()) {
        InsertGlyphs(caret, list, &caret, FALSE, FALSE);
        changed = true;
    }
    const std::vector<TRtfParagraphState>& states = reader.Paragraphs();
    for (size_t i = 0; i < states.size() && before + static_cast<long long>(i) <= caret.para; ++i) {
        // No spacing (or none given) is single spacing.
        int sl = states[i].sl > 0 ? states[i].sl : 240;
        float factor = std::max(kMinLineFactor, std::min(sl / 240.0f, kMaxLineFactor));
        if (SetParagraphLineHeight(before + static_cast<int>(i), factor, FALSE)) changed = true;
    }
    for (auto& icon : icons) {
        long long index = before + static_cast<long long>(icon.first);
        if (index < static_cast<long long>(paragraphs.size()) &&
            SetParagraphIcon(icon.second, static_cast<int>(index), FALSE, FALSE)) {
            changed = true;
        } else {
            DiscardPicture(icon.second);
        }
    }
    if (!states.empty() || !icons.empty()) Restack();
    if (changed) ++UndoGroupCounter();
    return rc;
}
