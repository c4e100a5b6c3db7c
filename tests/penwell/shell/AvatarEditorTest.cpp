// The avatar editor on a real window: the square's pixels for a four-colour picture, turns, zoom limits,
// dragging, the stored 400 x 400 PNG and failed stores; the square's arithmetic; the login's avatar button.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objidl.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>

#include "CDlgLogin.h"
#include "CDlgLoginImageSet.h"
#include "ConfFile.h"
#include "Connections.h"
#include "DbNames.h"
#include "FileIo.h"
#include "GdiplusUtils.h"
#include "OpenFileAsk.h"
#include "Pixels.h"
#include "Raii.h"
#include "BookTestSupport.h"
#include "ShellFolders.h"
#include "SqlFunctions.h"
#include "Surface.h"

namespace {

// The avatar editor is driven by window messages and judged by painted pixels, its returned path
// and the blob in the user database. The fixture supplies a picture with four plain quadrants, a
// folder and database of its own, and a replacement for the file dialog. A test opens the editor,
// clicks or drags, and paints it into a memory surface to see the effect; after a drag it paints
// before it reads the offset. The square's arithmetic is also tested without a window. Colours are
// opaque 0xAARRGGBB values.
constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// A picture whose four quadrants are red, green (top), blue, yellow (bottom), saved as PNG.
bool WriteQuadrants(const std::wstring& path, int w, int h) {
    // GDI+ must be started before the first of its objects is made.
    if (!EnsureGdiplus()) return false;
    Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
    {
        // The inner scope destroys the Graphics before the bitmap is saved, so the drawing is
        // complete by then.
        Gdiplus::Graphics g(&picture);
        const DWORD colours[4] = {kRed, kGreen, kBlue, kYellow};
        for (int i = 0; i < 4; ++i) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(colours[i])};
            // The remainder picks the column and the quotient the row: i = 2 gives column 0, row
            // 1, so blue at the bottom left. An odd size would leave its last row or column
            // transparent.
            g.FillRectangle(&brush, (i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2);
        }
    }
    CLSID png;
    // The encoder's id is filled in by the first call, so the order of the two conditions matters.
    return GetEncoderClsid(L"image/png", &png) >= 0 && picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

std::wstring g_chosenPicture;
DWORD g_askedFlags = 0;
std::wstring g_askedFilter;
// Takes the place of the file dialog: it notes what was asked for and answers with
// g_chosenPicture, where an empty path means that the user cancelled.
std::wstring ChoosePicture(HWND, DWORD flags, const std::wstring& filter) {
    g_askedFlags = flags;
    g_askedFilter = filter;
    return g_chosenPicture;
}

class AvatarEditorTest : public testing::Test {
protected:
    void SetUp() override {
        // Registers the track bar class that the dialog's slider needs.
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
        ::InitCommonControlsEx(&icc);
        ASSERT_TRUE(ConfSetDBDir(folders_.data));
        ASSERT_TRUE(GetUserDataDb().IsOpen());
        picture_ = folders_.root.File(L"四色.png");
        ASSERT_TRUE(WriteQuadrants(picture_, 800, 800));
        SetOpenFileAsker(&ChoosePicture);
    }
    void TearDown() override {
        // The editor goes first, while the database and folders are still there. The fixture's
        // members are destroyed after TearDown, so the database is closed before its folder goes.
        editor_.reset();
        SetOpenFileAsker(nullptr);
        g_UserDataDb.Close();
    }
    CDlgLoginImageSet& Open(const std::wstring& path) {
        // The new object is built before the old one is destroyed, but its window is created after
        // that.
        editor_.reset(new CDlgLoginImageSet(nullptr, path));
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(editor_->CreateModeless());
        return *editor_;
    }
    HWND Wnd() const { return editor_->Handle(); }
    // Sent, not posted: the editor has handled the command when this returns. The message goes
    // straight to the dialog, so it would arrive even for a disabled button.
    void Click(int id) {
        ::SendMessageW(Wnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(Wnd(), id)));
    }
    // The square as the dialog paints it.
    raii::SurfaceDc Square() {
        raii::SurfaceDc surface(CreateSurfaceDC(nullptr, 400, 400));
        HDC dc = surface.get();
        // Painting into a memory surface makes the pixels independent of what covers the window on
        // the screen. Some tests call Square just for the effect of painting and drop the surface.
        editor_->PaintClientPart(0, 0, 400, 400, &dc);
        return surface;
    }
    // TBM_SETPOS sends the parent no scroll message, unlike a user's drag, so the editor learns of
    // the new position when it reads the slider.
    void SetSlider(int position) {
        ::SendMessageW(::GetDlgItem(Wnd(), CDlgLoginImageSet::kSlider), TBM_SETPOS, TRUE, position);
    }
    // The blob is written to a file and read back. That file is deleted first, so a missing blob
    // gives an empty string and not the bytes of an earlier call.
    std::string StoredAvatar() {
        const std::wstring out = folders_.root.File(L"stored.bin");
        ::DeleteFileW(out.c_str());
        std::string bytes;
        if (ReadBlobField(GetUserDataDb(), db::col::kData, db::kSysConf, db::col::kIdt, db::key::kLoginImage, out))
            ReadWholeFile(out, bytes);
        return bytes;
    }

    ShellFolders folders_;
    std::wstring picture_;
    std::unique_ptr<CDlgLoginImageSet> editor_;
    MsgBoxLog boxes_;
};

// The veil halves each channel: 0x7F black over an opaque colour.
bool Veiled(uint32_t pixel, DWORD colour) {
    // A channel of 255 becomes 128 and one of 0 stays 0.
    auto half = [](uint32_t c) { return c * 128 / 255; };
    // Allows a difference of 3 for rounding. Adding instead of subtracting keeps the unsigned
    // values from wrapping below zero: for 128, 125 passes and 124 does not.
    auto close = [](uint32_t a, uint32_t b) { return a + 3 >= b && b + 3 >= a; };
    return Alpha(pixel) == 255 && close(Red(pixel), half(Red(colour))) && close(Green(pixel), half(Green(colour))) &&
           close(Blue(pixel), half(Blue(colour)));
}

TEST_F(AvatarEditorTest, WindowHasTheSquareAndTheControlStrip) {
    Open(picture_);
    RECT client;
    ::GetClientRect(Wnd(), &client);
    EXPECT_EQ(400, client.right);
    // The square's 400 pixels and 64 more for the strip with the controls.
    EXPECT_EQ(464, client.bottom);
    HWND slider = ::GetDlgItem(Wnd(), CDlgLoginImageSet::kSlider);
    EXPECT_EQ(0, ::SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(100, ::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(0, ::SendMessageW(slider, TBM_GETPOS, 0, 0));
    wchar_t caption[64] = {};
    ::GetWindowTextW(Wnd(), caption, 64);
    EXPECT_STREQ(L"设置登录头像...", caption);
}

TEST_F(AvatarEditorTest, QuadrantsShowInsideTheCircleTheVeilDarkensTheCornersAndATurnMovesThem) {
    Open(picture_);
    // The rows build on one another, since all are run on the same editor: the angle goes from 0
    // to 90, back to 0, then to -90. The colours are those expected after the row's click.
    struct Turn {
        int button;  // 0: as loaded
        DWORD topLeft, topRight, bottomLeft, bottomRight;
    } turns[] = {
        {0, kRed, kGreen, kBlue, kYellow},
        {CDlgLoginImageSet::kTurnRight, kBlue, kRed, kYellow, kGreen},   // clockwise
        {CDlgLoginImageSet::kTurnLeft, kRed, kGreen, kBlue, kYellow},    // back
        {CDlgLoginImageSet::kTurnLeft, kGreen, kYellow, kRed, kBlue},    // anticlockwise
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.button);
        if (t.button) Click(t.button);
        raii::SurfaceDc s = Square();
        HDC dc = s.get();
        // The four points lie about 113 pixels from the centre at (200, 200), well inside the
        // circle of radius 200, so the colours must be exact.
        EXPECT_EQ(t.topLeft, PixelAt(dc, 120, 120));
        EXPECT_EQ(t.topRight, PixelAt(dc, 280, 120));
        EXPECT_EQ(t.bottomLeft, PixelAt(dc, 120, 280));
        EXPECT_EQ(t.bottomRight, PixelAt(dc, 280, 280));
        // About 279 pixels from the centre, so outside the circle and under the veil.
        EXPECT_TRUE(Veiled(PixelAt(dc, 3, 3), t.topLeft)) << std::hex << PixelAt(dc, 3, 3);
        EXPECT_TRUE(Veiled(PixelAt(dc, 396, 3), t.topRight));
        EXPECT_TRUE(Veiled(PixelAt(dc, 3, 396), t.bottomLeft));
        EXPECT_TRUE(Veiled(PixelAt(dc, 396, 396), t.bottomRight));
        // On the circle's edges the picture is undarkened.
        EXPECT_EQ(t.topLeft, PixelAt(dc, 190, 2));
        EXPECT_EQ(t.bottomRight, PixelAt(dc, 397, 210));
    }
}

TEST_F(AvatarEditorTest, AnglesCycleThroughTheQuarterTurns) {
    Open(picture_);
    // The sign keeps the direction of turning: three turns to the right give 270 and one to the
    // left gives -90, though both show the same picture. A full circle returns to 0 either way.
    const int right[] = {90, 180, 270, 0};
    for (int expected : right) {
        Click(CDlgLoginImageSet::kTurnRight);
        EXPECT_EQ(expected, editor_->Angle());
    }
    const int left[] = {-90, -180, -270, 0};
    for (int expected : left) {
        Click(CDlgLoginImageSet::kTurnLeft);
        EXPECT_EQ(expected, editor_->Angle());
    }
    Click(CDlgLoginImageSet::kTurnLeft);
    Click(CDlgLoginImageSet::kTurnRight);
    EXPECT_EQ(0, editor_->Angle()) << "+90 at -90 gives 0";
}

TEST_F(AvatarEditorTest, ZoomButtonsStepByFiveWithinTheRange) {
    Open(picture_);
    struct Case {
        // A step that would pass an end stops there: 98 + 5 gives 100, and 3 - 5 gives 0.
        int from;
        int button;
        int to;
    } cases[] = {{98, CDlgLoginImageSet::kZoomIn, 100},  {100, CDlgLoginImageSet::kZoomIn, 100},
                 {3, CDlgLoginImageSet::kZoomOut, 0},     {0, CDlgLoginImageSet::kZoomOut, 0},
                 {50, CDlgLoginImageSet::kZoomIn, 55},    {50, CDlgLoginImageSet::kZoomOut, 45}};
    for (const Case& c : cases) {
        SetSlider(c.from);
        Click(c.button);
        EXPECT_EQ(c.to, editor_->SliderPosition()) << c.from;
    }
}

TEST(AvatarSquareTest, ScaleFitsTheShorterSideAndOffsetsStayOnThePicture) {
    // Offsets are in pixels of the scaled picture, the source rectangle in pixels of the original.
    // At slider 0 the shorter side fills the square (400 / 800 = 0.5) and at 100 the scale is 1,
    // so 50 gives 0.75. The source then runs from 100 / 0.75 = 133 to 500 / 0.75 = 666, fractions
    // cut off. A picture smaller than the square is already enlarged beyond 1, so its slider has
    // no effect.
    struct Case {
        int w, h, slider;
        int offsetX, offsetY;
        double scale;
        int clampedX, clampedY;
        RECT source;
    } cases[] = {
        {100, 100, 0, 0, 0, 4.0, 0, 0, {0, 0, 100, 100}},
        {100, 100, 100, 50, 50, 4.0, 0, 0, {0, 0, 100, 100}},  // the slider changes nothing
        {1600, 800, 0, 500, 10, 0.5, 400, 0, {800, 0, 1600, 800}},
        {1600, 800, 0, -20, -5, 0.5, 0, 0, {0, 0, 800, 800}},
        {1600, 800, 100, 1300, 500, 1.0, 1200, 400, {1200, 400, 1600, 800}},
        {800, 800, 50, 100, 100, 0.75, 100, 100, {133, 133, 666, 666}},
    };
    for (const Case& c : cases) {
        int x = c.offsetX, y = c.offsetY;
        // The offsets go in as wished and come back limited to the scaled size less the square:
        // 1600 * 0.5 - 400 = 400, so 500 becomes 400.
        AvatarSquare sq = ComputeAvatarSquare(400, c.w, c.h, true, c.slider, 0, 100, &x, &y);
        EXPECT_DOUBLE_EQ(c.scale, sq.scale) << c.w << "x" << c.h << " at " << c.slider;
        EXPECT_EQ(c.clampedX, x);
        EXPECT_EQ(c.clampedY, y);
        EXPECT_TRUE(::EqualRect(&c.source, &sq.source))
            << sq.source.left << "," << sq.source.top << "," << sq.source.right << "," << sq.source.bottom;
    }
    int x = 0, y = 0;
    const AvatarSquare none = ComputeAvatarSquare(400, 0, 0, true, 0, 0, 100, &x, &y);
    // A picture without a size yields an empty source rectangle instead of a division by zero.
    EXPECT_TRUE(::IsRectEmpty(&none.source));
}

TEST_F(AvatarEditorTest, DraggingMovesThePictureAndStopsAtItsEdges) {
    const std::wstring wide = folders_.root.File(L"wide.png");
    ASSERT_TRUE(WriteQuadrants(wide, 1600, 800));
    Open(wide);
    // At slider 0 the 1600 x 800 picture is scaled to 800 x 400, so it can move by 400 pixels
    // sideways and not at all up or down.
    Square();
    ::SendMessageW(Wnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    ::SendMessageW(Wnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 200));
    Square();
    // Dragging from 300 to 200 pulls the picture left, which raises the offset by 100.
    EXPECT_EQ(100, editor_->Offset().x);
    // Far to the left: the offset stops at the scaled width less the square.
    ::SendMessageW(Wnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-600, 150));
    raii::SurfaceDc s = Square();
    // The pointer is 900 pixels left of where it was pressed, beyond the window, and the offset
    // stops at 400. The 50 pixels of upward movement are lost, as the height just fits.
    EXPECT_EQ(400, editor_->Offset().x);
    EXPECT_EQ(0, editor_->Offset().y);
    // The right half of the picture: green at the top, yellow below.
    EXPECT_EQ(kGreen, PixelAt(s.get(), 200, 120));
    EXPECT_EQ(kYellow, PixelAt(s.get(), 200, 280));
    // Moves without the button do nothing.
    ::SendMessageW(Wnd(), WM_LBUTTONUP, 0, MAKELPARAM(-600, 150));
    ::SendMessageW(Wnd(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 150));
    Square();
    EXPECT_EQ(400, editor_->Offset().x);
}

TEST_F(AvatarEditorTest, OkStoresA400PngAndHandsItBack) {
    Open(picture_);
    Click(CDlgLoginImageSet::kTurnRight);
    Click(IDOK);
    EXPECT_EQ(IDOK, editor_->EndCode());
    EXPECT_TRUE(boxes_.Entries().empty());
    const std::wstring result = editor_->GetResultPath();
    // Position 0 means that the path begins with the temporary folder's.
    EXPECT_EQ(0u, result.find(folders_.program.Path() + L"\\KvDataSTemp\\image_tmp")) << result;
    std::string file;
    ASSERT_TRUE(ReadWholeFile(result, file));
    EXPECT_EQ("\x89PNG", file.substr(0, 4));
    // The returned file and the database hold the same bytes, so the caller can show the file
    // without reading the blob.
    EXPECT_EQ(file, StoredAvatar());
    Gdiplus::Bitmap stored(result.c_str());
    ASSERT_EQ(Gdiplus::Ok, stored.GetLastStatus());
    EXPECT_EQ(400u, stored.GetWidth());
    EXPECT_EQ(400u, stored.GetHeight());
    // Square, turned, without veil.
    Gdiplus::Color c;
    // This corner lies outside the circle, so its full blue shows that the veil is part of the
    // display and not of the saved picture.
    stored.GetPixel(5, 5, &c);
    EXPECT_EQ(kBlue, c.GetValue());
    stored.GetPixel(394, 394, &c);
    EXPECT_EQ(kGreen, c.GetValue());
}

TEST_F(AvatarEditorTest, FailedStoreIsReportedEndsWithCancelAndLeavesTheOldAvatar) {
    const std::wstring old = folders_.root.File(L"old.png");
    ASSERT_TRUE(WriteWholeFile(old, "\x89PNG-old", 8));
    // Stored before the failures are set up: the trigger below fires on an update, which needs an
    // existing row.
    ASSERT_TRUE(WriteBlobField(GetUserDataDb(), db::col::kData, db::kSysConf, db::col::kIdt, db::key::kLoginImage, old));
    struct Case {
        const wchar_t* label;
        std::function<void()> breakIt;
    } cases[] = {
        {L"the database refuses the blob",
         [&] {
             ASSERT_TRUE(ExecSql(GetUserDataDb(),
                                 {L"create trigger refuse before update on T_SysConf when NEW.Idt = 'LoginImage' "
                                  L"begin select raise(abort, 'refused'); end",
                                  {}},
                                 nullptr, false));
         }},
        {L"the picture cannot be saved",
         [&] {
             // The first case's trigger is still there and is dropped, so that this failure comes
             // from the file alone.
             ExecSql(GetUserDataDb(), {L"drop trigger refuse", {}}, nullptr, false);
             // A file where the temporary folder should be: no file can be saved inside it.
             RemoveTree(folders_.program.File(L"KvDataSTemp"));
             ASSERT_TRUE(WriteWholeFile(folders_.program.File(L"KvDataSTemp"), "x", 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.breakIt();
        boxes_.Clear();
        Open(picture_);
        Click(IDOK);
        EXPECT_EQ(IDCANCEL, editor_->EndCode());
        ASSERT_EQ(1u, boxes_.Entries().size());
        EXPECT_EQ(L"保存头像失败，头像未更改！", boxes_.Entries()[0].text);
        // After a failure the editor hands back the picture it was opened with, not a half-made
        // file.
        EXPECT_EQ(picture_, editor_->GetResultPath());
        EXPECT_EQ("\x89PNG-old", StoredAvatar());
    }
}

TEST_F(AvatarEditorTest, WithoutAPictureOkAsksForOneAndTheChooserKeepsTheTurn) {
    // No path, a path without a file, and a file that is not a picture are treated alike. The last
    // one stays open after the loop, and the checks below rely on it.
    for (const std::wstring& path : {std::wstring(), folders_.root.File(L"missing.png"), folders_.ProgramFile(L"SysData.db")}) {
        boxes_.Clear();
        Open(path);
        raii::SurfaceDc s = Square();
        EXPECT_EQ(0u, PixelAt(s.get(), 200, 200)) << "nothing painted";
        Click(IDOK);
        ASSERT_EQ(1u, boxes_.Entries().size());
        EXPECT_EQ(L"请选择图像！", boxes_.Entries()[0].text);
        // 0x40 is MB_ICONINFORMATION with a single OK button.
        EXPECT_EQ(0x40u, boxes_.Entries()[0].flags);
        EXPECT_TRUE(::IsWindow(Wnd())) << "stays open";
        // An end code of 0 shows that the dialog has not been ended.
        EXPECT_EQ(0, editor_->EndCode());
    }
    // Turned while no picture is loaded; the angle must survive both the cancelled choice and the
    // real one, so blue ends up at the top left.
    Click(CDlgLoginImageSet::kTurnRight);
    g_chosenPicture.clear();
    Click(CDlgLoginImageSet::kChoose);  // cancelled
    EXPECT_EQ(folders_.ProgramFile(L"SysData.db"), editor_->GetResultPath());
    EXPECT_EQ(L"png jpg bmp Files (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp|", g_askedFilter);
    EXPECT_TRUE(g_askedFlags & OFN_NOCHANGEDIR) << "the current folder stays";
    EXPECT_TRUE(g_askedFlags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(g_askedFlags & OFN_PATHMUSTEXIST);
    g_chosenPicture = picture_;
    Click(CDlgLoginImageSet::kChoose);
    EXPECT_EQ(picture_, editor_->GetResultPath());
    EXPECT_EQ(90, editor_->Angle());
    raii::SurfaceDc s = Square();
    EXPECT_EQ(kBlue, PixelAt(s.get(), 120, 120));
}

TEST_F(AvatarEditorTest, CancelStoresNothing) {
    Open(picture_);
    Click(IDCANCEL);
    EXPECT_EQ(IDCANCEL, editor_->EndCode());
    // No avatar was stored before, so an empty result shows that nothing was written.
    EXPECT_EQ("", StoredAvatar());
}

// The login's avatar button runs the editor; what the editor stored becomes the login's picture.
TEST_F(AvatarEditorTest, LoginAvatarButtonOpensTheEditorAndShowsTheStoredPicture) {
    CDlgLogin login;
    ASSERT_TRUE(login.CreateModeless());
    HWND button = ::GetDlgItem(login.Handle(), CDlgLogin::kAvatarButton);
    EXPECT_TRUE(::IsWindowEnabled(button));
    const std::wstring before = login.AvatarPath();
    ASSERT_FALSE(before.empty());
    HWND editorSeen = nullptr;
    {
        // Set up before the click, which does not return while the modal editor is open. The
        // callback passes over other windows and an editor it has already answered.
        ModalAnswerer answerer([&](HWND wnd, classlib::Window* object) {
            if (!dynamic_cast<CDlgLoginImageSet*>(object) || wnd == editorSeen) return false;
            editorSeen = wnd;
            ::PostMessageW(wnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The OK command was posted, so the editor handles it after this callback has
            // returned.
            return true;
        });
        ::SendMessageW(login.Handle(), WM_COMMAND, MAKEWPARAM(CDlgLogin::kAvatarButton, BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
    }
    EXPECT_NE(nullptr, editorSeen);
    EXPECT_NE(before, login.AvatarPath());
    std::string shown;
    ASSERT_TRUE(ReadWholeFile(login.AvatarPath(), shown));
    // The login's file must match the stored blob; a changed path alone would not prove that the
    // new picture is shown.
    EXPECT_EQ(shown, StoredAvatar());
    login.EndModal(IDCANCEL);
}

}  // namespace
