// Shows the diary page window over a book, for screenshots: a given unencrypted book, or a demo book
// made in a temporary folder with a text box in Chinese and a picture on the built-in template.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "CDlgDiary.h"
#include "DbNames.h"
#include "GdiplusUtils.h"
#include "PictureChooser.h"
#include "ProgramDir.h"
#include "RichEdit.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "StandalonePage.h"
#include "TempDir.h"
#include "VantleApi.h"

namespace {

std::wstring g_picture;
std::wstring DemoPicture(HWND) { return g_picture; }

// A small picture: a sun over hills.
bool WriteDemoPicture(const std::wstring& path) {
    CLSID png;
    if (!EnsureGdiplus() || GetEncoderClsid(L"image/png", &png) < 0) return false;
    Gdiplus::Bitmap bitmap(160, 120, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(255, 170, 210, 240));
        Gdiplus::SolidBrush sun(Gdiplus::Color(255, 250, 200, 40));
        g.FillEllipse(&sun, 100, 14, 40, 40);
        Gdiplus::SolidBrush hill(Gdiplus::Color(255, 70, 150, 80));
        g.FillEllipse(&hill, -40, 70, 150, 110);
        g.FillEllipse(&hill, 60, 80, 160, 100);
    }
    return bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

void FillDemoPage(CDlgDiary& page, const std::wstring& folder) {
    page.NewTextBox(90, 90);
    if (!page.TextBoxes().empty()) {
        HWND box = page.TextBoxes().back()->Handle();
        TRichEditSetFontSize(box, 14);
        TRichEditInsertText(box, L"今天天气很好，我和朋友去公园散步。\r湖边的柳树发芽了，春天来了！");
        page.EndActiveEdit();
    }
    g_picture = folder + L"\\demo.png";
    if (WriteDemoPicture(g_picture)) {
        SetPictureChooser(&DemoPicture);
        page.AddPicture(400, 200);
        if (!page.Pictures().empty()) ::MoveWindow(page.Pictures().back()->Handle(), 400, 200, 160, 120, TRUE);
        page.EndActiveEdit();
        ::SetFocus(page.Handle());
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    BindRichEditSkin();
    TSubApp(nullptr);
    TempDir dir;
    std::wstring bookPath = argc > 1 ? argv[1] : dir.File(L"demo.ddb");
    if (argc <= 1) ::CopyFileW(ProgramDirFile(L"DiaryData.db").c_str(), bookPath.c_str(), FALSE);
    CSqlite book;
    if (!book.Open(bookPath, L"")) return 1;
    ExecSql(book, {db::kCreateWndPosSql, {}}, nullptr, false);  // present once the program logged in
    CDlgDiary page(StandaloneStores(book, dir));
    if (!page.CreateAndShow()) return 2;
    if (argc <= 1) FillDemoPage(page, dir.Path());
    TDoInvalidateAndPaint(page.Handle(), 0, 0, 0, 0);
    // Runs until closed, or for a minute at most.
    ::SetTimer(nullptr, 0, 60000, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && !msg.hwnd) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
