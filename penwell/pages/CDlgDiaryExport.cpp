// The page window's exports: the current page as plain text, as a picture with a soft shadow, or as one RTF
// document of its boxes. Each output is made in the temporary folder and replaces the chosen file in one step.
#include <algorithm>
#include <memory>

#include "BitmapFromDc.h"
#include "CDlgDiary.h"
#include "CodePage.h"
#include "DbNames.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "MsgBox.h"
#include "PageFiles.h"
#include "Raii.h"
#include "SaveFileAsk.h"
#include "ShadowImage.h"
#include "SqlFunctions.h"
#include "VantleApi.h"

namespace {

// Serves both as the radius given to MakeShadowImage and as the offset at which ExportPicture lays
// the page over the shadow, so the two uses must change together.
constexpr int kShadowRadius = 14;

// Every line break of a box's text (CR, LF or CR LF) as CR LF.
std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    // The 8 is only spare room: a lone CR or LF grows by one character, and a text with more of
    // them than that makes the string reallocate.
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            // The LF of a pair is skipped here so that the pair counts once: "a", CR, LF, LF, "b"
            // gives two breaks between the letters, not three.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            out += L"\r\n";
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The page's picture over the template: a new 32-bit bitmap of the template's pixel size with the page
// drawn pixel for pixel at (0, 0), cut to the smaller of the two sizes.
std::unique_ptr<Gdiplus::Bitmap> ComposePage(Gdiplus::Image& templ, Gdiplus::Image& shot, int w, int h) {
    const int tw = static_cast<int>(templ.GetWidth()), th = static_cast<int>(templ.GetHeight());
    std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(tw, th, PixelFormat32bppPARGB));
    // GDI+ constructors report failure through the status, so it is checked before anything is
    // drawn.
    if (out->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics g(out.get());
    // Nearest neighbour with the half-pixel offset keeps the copy exact, without blended edges.
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // The explicit size and pixel units stop GDI+ from scaling a picture by the resolution stored
    // in it.
    g.DrawImage(&templ, Gdiplus::Rect(0, 0, tw, th), 0, 0, tw, th, Gdiplus::UnitPixel);
    // Drawn second and blended, so the template shows through wherever the snapshot is
    // transparent.
    g.DrawImage(&shot, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    return out;
}

}  // namespace

void CDlgDiary::OnExportTxt() {
    const std::wstring path = AskSaveFile(Handle(), L"txt", L"文本文件(*.txt)|*.txt|");
    if (!path.empty()) ExportPage(path, L"txt");
}

void CDlgDiary::OnExportPng() {
    const std::wstring path = AskSaveFile(Handle(), L"png", L"图像文件(*.png)|*.png|");
    if (!path.empty()) ExportPage(path, L"png");
}

void CDlgDiary::OnExportDoc() {
    const std::wstring path = AskSaveFile(Handle(), L"doc", L"文档文件(*.doc)|*.doc|");
    if (!path.empty()) ExportPage(path, L"doc");
}

// The export methods get only the temporary path; the chosen file is not touched until the final
// move, so a failed export leaves an existing file as it was. True is returned only after that
// move succeeds.
bool CDlgDiary::ExportPage(const std::wstring& path, const std::wstring& kind) {
    if (path.empty() || current_.empty()) return false;
    if (FileExists(path) &&
        ShowMsgBox(L"文件已存在，要替换它吗？", L"Penwell", Handle(), kMsgBoxYesNo | kMsgBoxIconQuestion) !=
            kMsgBoxResultYes)
        return false;
    ::CreateDirectoryW(stores_.tempFolder.c_str(), nullptr);
    ScopedFile made(MakeTempPath(stores_.tempFolder, L"export_", L""));
    // A kind that matches none of the three stays Nothing and ends in a silent false.
    ExportResult result = ExportResult::Nothing;
    if (kind == L"txt")
        result = ExportText(made.Path());
    else if (kind == L"png")
        result = ExportPicture(made.Path());
    else if (kind == L"doc")
        result = ExportDocument(made.Path());
    // The temporary folder may be on another volume than the chosen file, where a move works only
    // with MOVEFILE_COPY_ALLOWED.
    if (result == ExportResult::Made &&
        ::MoveFileExW(made.Path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    // What is left for this message is Failed, and Made when the move itself failed.
    if (result != ExportResult::Nothing && result != ExportResult::Reported)
        ShowMsgBox(L"无法写入文件，导出失败！", L"Penwell", Handle(), kMsgBoxIconInfo);
    return false;
}

// The column name is joined into the statement because SQL cannot bind a name, so pass fixed names
// only; the page id is bound. SaveTextBox renews UpdateDateTime, so a box saved again moves to the
// end, and rowid settles equal times.
bool CDlgDiary::QueryPageBoxes(const wchar_t* column, SqlRows& rows) {
    return QueryRows(Book(),
                     {std::wstring(L"select ") + column +
                          L" from T_RichEditS where IdtPage = ? order by UpdateDateTime ASC, rowid ASC",
                      {current_}},
                     rows, Handle(), true);
}

CDlgDiary::ExportResult CDlgDiary::ExportText(const std::wstring& out) {
    SqlRows rows;
    if (!QueryPageBoxes(L"Text", rows)) return ExportResult::Reported;
    std::wstring text;
    // Each box ends with its own line break: "a" and "b", LF, "c" become three lines. A page
    // without boxes goes on with an empty text and is not treated as Nothing.
    for (const SqlRow& row : rows) text += WithCrLf(row.empty() ? std::wstring() : row[0]) + L"\r\n";
    const std::string bytes = WideToAnsi(text);
    return WriteWholeFile(out, bytes.data(), bytes.size()) ? ExportResult::Made : ExportResult::Failed;
}

// Works from the snapshot stored in the book, not from the window, so it shows the page as
// SavePageShot last left it.
CDlgDiary::ExportResult CDlgDiary::ExportPicture(const std::wstring& out) {
    if (!EnsureGdiplus()) return ExportResult::Failed;
    ScopedFile shotFile(MakeTempPath(stores_.tempFolder, L"exportpng_", L""));
    if (!ReadBlobField(Book(), db::col::kImageShot, db::kPageS, db::col::kIdt, current_, shotFile.Path()) ||
        !FileExists(shotFile.Path()))
        return ExportResult::Nothing;
    // Without a template the stored snapshot goes out byte for byte, with no shadow and no new
    // encoding.
    if (!template_)
        return ::CopyFileW(shotFile.Path().c_str(), out.c_str(), FALSE) ? ExportResult::Made : ExportResult::Failed;
    std::unique_ptr<Gdiplus::Image> shot = LoadImageDetached(shotFile.Path());
    if (!shot) return ExportResult::Nothing;
    // A template of 800 x 600 and a snapshot of 1024 x 500 give 800 x 500; ComposePage still
    // returns the full 800 x 600, of which only this part is used.
    const int w = static_cast<int>(std::min(template_->GetWidth(), shot->GetWidth()));
    const int h = static_cast<int>(std::min(template_->GetHeight(), shot->GetHeight()));
    std::unique_ptr<Gdiplus::Bitmap> page = ComposePage(*template_, *shot, w, h);
    if (!page || w < 1 || h < 1) return ExportResult::Failed;
    VantleDc surface(TCreateColorHDC(Handle(), w, h, 0));
    if (!surface) return ExportResult::Failed;
    {
        // The inner block destroys the Graphics before the surface is read, since GDI+ may hold
        // back drawing until then.
        Gdiplus::Graphics g(surface.get());
        g.DrawImage(page.get(), Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    HDC made = nullptr;
    RECT place = {};
    if (!MakeShadowImage(w, h, Handle(), surface.get(), 0, 0, kShadowRadius, &made, &place, 0xFF000000))
        return ExportResult::Failed;
    raii::SurfaceDc shadow(made);
    // The page goes 14 pixels in from the left and top, leaving the shadow visible around it; the
    // picture's size therefore comes from place, not from w and h.
    TAlphaBlend2(shadow.get(), kShadowRadius, kShadowRadius, w, h, surface.get(), 0, 0, 255);
    const int sw = place.right - place.left, sh = place.bottom - place.top;
    std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromDC(Handle(), shadow.get(), sw, sh));
    if (!picture) return ExportResult::Failed;
    CLSID encoder;
    // The second lookup runs only when the first fails, so encoder holds whichever was found.
    if (GetEncoderClsid(L"image/png", &encoder) < 0 && GetEncoderClsid(L"image/bmp", &encoder) < 0) {
        ShowMsgBox(L"本机图像编码器错误！", L"Penwell", Handle(), kMsgBoxIconInfo);
        return ExportResult::Reported;
    }
    return picture->Save(out.c_str(), &encoder, nullptr) == Gdiplus::Ok ? ExportResult::Made : ExportResult::Failed;
}

// Grows the document box by box: out is both the first input and the output of TCombineRtf, so the
// order of the rows is the order in the document.
CDlgDiary::ExportResult CDlgDiary::ExportDocument(const std::wstring& out) {
    SqlRows rows;
    if (!QueryPageBoxes(L"Idt", rows)) return ExportResult::Reported;
    bool any = false;
    for (const SqlRow& row : rows) {
        if (row.empty() || row[0].empty()) continue;
        ScopedFile box(MakeTempPath(stores_.tempFolder, L"exportrtf_", L""));
        // A box without readable RTF is skipped and the others still go out.
        if (!ReadBlobField(Book(), db::col::kRtfData, db::kRichEditS, db::col::kIdt, row[0], box.Path()) ||
            !FileExists(box.Path()))
            continue;
        // A change in the file's size is the sign that the box was added; one such box is enough
        // for Made.
        const long long before = FileSize(out);
        TCombineRtf(Handle(), out.c_str(), out.c_str(), box.Path().c_str());
        if (FileSize(out) != before) any = true;
    }
    return any ? ExportResult::Made : ExportResult::Nothing;
}
