// The picture item: its opacity, its fallback, the frames of animated GIFs and their timers, its menu,
// the opacity stored once the slider rests, and which files a double click hands to the shell.
#include <set>
#include <string>
#include <vector>

#include "AppFiles.h"
#include "CDlgMenuDelImage.h"
#include "PageWindowFixture.h"

#include <commctrl.h>

#include "Pixels.h"
#include "ShellOpenFile.h"
#include "TImage.h"
#include "TestWindowClass.h"
#include "ThemeColors.h"

using namespace pagetest;

namespace {

// Colours of the GIF frames: frame k is wholly colour k % 3.
constexpr uint32_t kFrameColours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// A GIF89a of `frames` frames of 4 x 4 pixels; frame k is coloured k % 3 and carries the delay
// delays[k] (hundredths of a second) when given, none when the list is shorter or the delay is -1.
std::string MakeGif(int frames, const std::vector<int>& delays) {
    std::string g = "GIF89a";
    auto u16 = [&](int v) { g += static_cast<char>(v & 0xFF), g += static_cast<char>((v >> 8) & 0xFF); };
    u16(4), u16(4);
    g += static_cast<char>(0x81), g += '\0', g += '\0';  // a table of 4 colours
    const unsigned char table[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    g.append(reinterpret_cast<const char*>(table), sizeof(table));
    g += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    g += '\0', g += '\0', g += '\0';
    for (int k = 0; k < frames; ++k) {
        if (k < static_cast<int>(delays.size()) && delays[k] >= 0) {
            g += "\x21\xF9\x04";
            g += '\0';
            u16(delays[k]);
            g += '\0', g += '\0';
        }
        g += '\x2C';
        u16(0), u16(0), u16(4), u16(4);
        g += '\0';
        g += '\x02';  // minimum code size: codes of 3 bits, clear 4, end 5
        // Two literal codes after every clear keep the table below 8 entries, so every code has 3 bits.
        std::vector<int> codes;
        for (int p = 0; p < 16; p += 2) codes.insert(codes.end(), {4, k % 3, k % 3});
        codes.push_back(5);
        std::string data;
        unsigned bits = 0, count = 0;
        for (int c : codes) {
            bits |= static_cast<unsigned>(c) << count;
            count += 3;
            while (count >= 8) data += static_cast<char>(bits & 0xFF), bits >>= 8, count -= 8;
        }
        if (count) data += static_cast<char>(bits & 0xFF);
        g += static_cast<char>(data.size());
        g += data;
        g += '\0';
    }
    g += '\x3B';
    return g;
}

std::vector<std::wstring>& Opened() {
    static std::vector<std::wstring> opened;
    return opened;
}
void RecordOpen(const std::wstring& path) { Opened().push_back(path); }

class PictureTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        Opened().clear();
        SetFileOpener(&RecordOpen);
    }
    void TearDown() override {
        PageWindowTest::TearDown();
        SetFileOpener(nullptr);
    }
    std::wstring WriteGif(const std::wstring& name, int frames, const std::vector<int>& delays) {
        const std::wstring path = dir_.File(name);
        const std::string bytes = MakeGif(frames, delays);
        EXPECT_TRUE(WriteWholeFile(path, bytes.data(), bytes.size()));
        return path;
    }
    CWndImage* AddPictureFrom(CDlgDiary& page, const std::wstring& file, int x = 40, int y = 40) {
        ChosenFile() = file;
        const size_t before = page.Pictures().size();
        page.AddPicture(x, y);
        return page.Pictures().size() > before ? page.Pictures().back().get() : nullptr;
    }
    // The picture painted on its own at 64 x 64: the pixel at (x, y).
    static uint32_t Rendered(CWndImage* picture, int x, int y) {
        VantleDc surface(TCreateColorHDC(nullptr, 64, 64, 0));
        TPaintRequest request = {RECT{0, 0, 64, 64}, surface.get(), 0, 0};
        ::SendMessageW(picture->Handle(), TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request));
        return PixelAt(surface.get(), x, y);
    }
    static bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
        const DWORD until = ::GetTickCount() + ms;
        while (!done()) {
            if (static_cast<LONG>(until - ::GetTickCount()) <= 0) return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
        return true;
    }
};

struct OpacityCase {
    int opacity;
    bool active;
    uint32_t centre, corner;
};

// The picture blends at its opacity (premultiplied), framed in the application colour while active.
TEST_F(PictureTest, OpacityAndTheActiveFrame) {
    CDlgDiary& page = Open();
    CWndImage* picture = AddPictureFrom(page, ChoosePng(L"red.png", 4, 4, 0xFFFF0000));
    ASSERT_TRUE(picture);
    const uint32_t frame = g_AppColor | 0xFF000000u;
    const OpacityCase cases[] = {
        {100, true, 0xFFFF0000u, frame},
        {100, false, 0xFFFF0000u, 0xFFFF0000u},
        {50, false, 0x7F7F0000u, 0x7F7F0000u},
        {50, true, 0x7F7F0000u, (0x7Fu << 24) | ((((frame >> 16) & 0xFF) * 127 + 127) / 255 << 16) |
                                     ((((frame >> 8) & 0xFF) * 127 + 127) / 255 << 8) | (((frame & 0xFF) * 127 + 127) / 255)},
        {0, true, 0u, 0u},
        {0, false, 0u, 0u},
    };
    for (const OpacityCase& c : cases) {
        picture->SetOpacity(c.opacity);
        ::EnableWindow(picture->Handle(), c.active);
        const uint32_t centre = Rendered(picture, 32, 32), corner = Rendered(picture, 0, 0);
        EXPECT_EQ(c.centre, centre) << c.opacity << " " << c.active << " " << std::hex << centre;
        // The frame's colour may round by one in the blend.
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(static_cast<int>((c.corner >> shift) & 0xFF), static_cast<int>((corner >> shift) & 0xFF), 1)
                << c.opacity << " " << c.active << " " << std::hex << corner;
    }
}

// A file that is missing or no picture shows magenta over the whole picture.
TEST_F(PictureTest, AMissingOrUnreadableFileIsMagenta) {
    CDlgDiary& page = Open();
    CWndImage* picture = AddPictureFrom(page, ChoosePng(L"red.png", 4, 4, 0xFFFF0000));
    ASSERT_TRUE(picture);
    ::EnableWindow(picture->Handle(), FALSE);
    const std::wstring junk = dir_.File(L"junk.png");
    const char bytes[] = "not a picture at all";
    ASSERT_TRUE(WriteWholeFile(junk, bytes, sizeof(bytes)));
    for (const std::wstring& file : {junk, dir_.File(L"gone.png")}) {
        picture->SetImageFile(file);
        EXPECT_EQ(0, picture->Image().FrameCount());
        EXPECT_EQ(0xFFFF00FFu, Rendered(picture, 32, 32));
    }
}

struct FrameTimesCase {
    int frames;
    std::vector<int> delays;
    std::vector<int> times;
};

// Frame times from the GIF's delays; a delay of 0 or none at all takes 100 ms.
TEST_F(PictureTest, GifFrameTimes) {
    const FrameTimesCase cases[] = {
        {3, {20, 0, 50}, {0, 200, 300}},
        {4, {5, 5, 5, 5}, {0, 50, 100, 150}},
        {3, {}, {0, 100, 200}},
        {2, {7, -1}, {0, 70}},
    };
    raii::Window owner(::CreateWindowExW(0, RegisterTestClass(L"PictureTestOwner", ::DefWindowProcW, false), L"",
                                         WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    int n = 0;
    for (const FrameTimesCase& c : cases) {
        TImage image;
        image.SetFile(owner.get(), WriteGif(L"times" + std::to_wstring(n++) + L".gif", c.frames, c.delays));
        EXPECT_EQ(c.frames, image.FrameCount());
        EXPECT_EQ(c.times, image.FrameTimes());
    }
    TImage still;
    still.SetFile(owner.get(), ChoosePng(L"still.png"));
    EXPECT_EQ(1, still.FrameCount());
    EXPECT_TRUE(still.FrameTimes().empty());
}

// Frames advance by the clock: each Draw shows the frame its time says, and changing a 10-frame GIF
// for a 3-frame one at frame 5 starts the new one over.
TEST_F(PictureTest, FramesAdvanceAndANewFileStartsOver) {
    raii::Window owner(::CreateWindowExW(0, RegisterTestClass(L"PictureTestOwner", ::DefWindowProcW, false), L"",
                                         WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    DWORD now = 5000;
    TImage image;
    image.SetTickSource([&] { return now; });
    image.SetFile(owner.get(), WriteGif(L"ten.gif", 10, std::vector<int>(10, 10)));
    ASSERT_EQ(10, image.FrameCount());
    VantleDc surface(TCreateColorHDC(nullptr, 8, 8, 0));
    ASSERT_TRUE(image.Draw(surface.get(), 0, 0, 8, 8));
    EXPECT_EQ(1, image.CurrentFrame()) << "the first drawing advances";
    EXPECT_EQ(kFrameColours[1], PixelAt(surface.get(), 4, 4));
    now += 50;  // half the frame's time: it stays
    ASSERT_TRUE(image.Draw(surface.get(), 0, 0, 8, 8));
    EXPECT_EQ(1, image.CurrentFrame());
    while (image.CurrentFrame() != 5) {
        now += 100;
        ASSERT_TRUE(image.Draw(surface.get(), 0, 0, 8, 8));
    }
    EXPECT_EQ(kFrameColours[5 % 3], PixelAt(surface.get(), 4, 4));

    image.SetFile(owner.get(), WriteGif(L"three.gif", 3, {10, 10, 10}));
    EXPECT_EQ(3, image.FrameCount());
    EXPECT_EQ(0, image.CurrentFrame());
    for (int i = 0; i < 12; ++i) {
        now += 100;
        ASSERT_TRUE(image.Draw(surface.get(), 0, 0, 8, 8));
        ASSERT_LT(image.CurrentFrame(), 3);
        EXPECT_EQ(kFrameColours[image.CurrentFrame()], PixelAt(surface.get(), 4, 4));
    }
}

// Every picture has its own frame timer: two pictures of one GIF animate on their own ids, and an id
// leaves the set of frame timers with its picture.
TEST_F(PictureTest, PerPictureFrameTimers) {
    CDlgDiary& page = Open();
    const std::wstring gif = WriteGif(L"anim.gif", 3, {5, 5, 5});
    CWndImage* a = AddPictureFrom(page, gif, 20, 20);
    CWndImage* b = AddPictureFrom(page, gif, 120, 20);
    ASSERT_TRUE(a && b);
    const UINT_PTR idA = a->Image().TimerId(), idB = b->Image().TimerId();
    EXPECT_NE(idA, idB);
    EXPECT_GE(idA, 10000010u);
    EXPECT_GE(idB, 10000010u);
    EXPECT_TRUE(TImage::IsFrameTimer(idA));
    EXPECT_TRUE(TImage::IsFrameTimer(idB));
    EXPECT_FALSE(TImage::IsFrameTimer(CWndImage::kAlphaTimer));
    EXPECT_EQ(3, a->Image().FrameCount());
    std::set<int> seenA, seenB;
    ASSERT_TRUE(PumpUntil([&] {
        seenA.insert(a->Image().CurrentFrame());
        seenB.insert(b->Image().CurrentFrame());
        return seenA.size() == 3 && seenB.size() == 3;
    }, 3000)) << "both pictures step through their frames by their own timers";
    ::SendMessageW(b->Handle(), WM_COMMAND, ID_PAGE_DELETEIMAGE, 0);
    Pump();
    ASSERT_EQ(1u, page.Pictures().size());
    EXPECT_FALSE(TImage::IsFrameTimer(idB));
    EXPECT_TRUE(TImage::IsFrameTimer(idA));
}

// The slider's opacity shows at once; it is stored, and a new snapshot taken, once the slider rests.
TEST_F(PictureTest, TheOpacityIsStoredAfterItsTimer) {
    CDlgDiary& page = Open();
    CWndImage* picture = AddPictureFrom(page, ChoosePng(L"red.png", 4, 4, 0xFFFF0000));
    ASSERT_TRUE(picture);
    const std::wstring idt = picture->GetIdt();
    ::SetFocus(Elsewhere());
    Pump();
    ::SendMessageW(picture->Handle(), WM_PENWELL_IMAGEALPHA, 40, 0);
    EXPECT_EQ(40, picture->Opacity());
    EXPECT_EQ(102u, Alpha(Rendered(picture, 32, 32)));
    EXPECT_EQ(L"100", Value(L"select Alpha from T_PageImageS where Idt = ?", {idt})) << "not before the timer";
    ::SendMessageW(picture->Handle(), WM_PENWELL_IMAGEALPHA, 150, 0);  // beyond the range: 100
    EXPECT_EQ(100, picture->Opacity());
    ::SendMessageW(picture->Handle(), WM_PENWELL_IMAGEALPHA, 40, 0);
    ASSERT_TRUE(PumpUntil([&] { return Value(L"select Alpha from T_PageImageS where Idt = ?", {idt}) == L"40"; }, 2000));
    std::unique_ptr<Gdiplus::Image> shot = page.LoadPageShot(page.CurrentPage());
    ASSERT_TRUE(shot);
    Gdiplus::Color c;
    static_cast<Gdiplus::Bitmap*>(shot.get())->GetPixel(40 + 32, 40 + 32, &c);
    EXPECT_EQ(102, c.GetA()) << "the snapshot shows the new opacity";
    // The page loaded again shows the stored opacity.
    page.OpenPage(false);
    ASSERT_EQ(1u, page.Pictures().size());
    EXPECT_EQ(40, page.Pictures()[0]->Opacity());
}

// The menu opens on a right click with the opacity on its slider; the slider reaches the picture, the
// delete entry deletes it through the page; a menu whose picture is gone does nothing.
TEST_F(PictureTest, ThePictureMenu) {
    CDlgDiary& page = Open();
    CWndImage* picture = AddPictureFrom(page, ChoosePng(L"red.png", 4, 4, 0xFFFF0000));
    ASSERT_TRUE(picture);
    picture->SetOpacity(70);
    ::SendMessageW(picture->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(picture->Handle()), MAKELPARAM(-1, -1));
    HWND menu = picture->MenuWindow();
    ASSERT_TRUE(menu);
    // The activation that comes and goes on this display must not close the menu while the test uses it.
    auto* menuObject = dynamic_cast<CDlgMenu*>(classlib::Window::FromHandle(menu));
    ASSERT_TRUE(menuObject);
    menuObject->stayOpen_ = true;
    HWND slider = ::GetDlgItem(menu, CDlgMenuDelImage::kOpacity);
    ASSERT_TRUE(slider);
    EXPECT_EQ(70, ::SendMessageW(slider, TBM_GETPOS, 0, 0));
    EXPECT_TRUE(::GetDlgItem(menu, CDlgMenuDelImage::kChange));
    EXPECT_TRUE(::GetDlgItem(menu, CDlgMenuDelImage::kDelete));
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 30);
    ::SendMessageW(menu, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 30), reinterpret_cast<LPARAM>(slider));
    Pump();
    EXPECT_EQ(30, picture->Opacity());

    const std::wstring idt = picture->GetIdt();
    ASSERT_TRUE(::IsWindow(menu)) << "the menu stays open while it is used";
    menuObject->stayOpen_ = false;
    ::SendMessageW(menu, WM_COMMAND, MAKEWPARAM(CDlgMenuDelImage::kDelete, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(menu, CDlgMenuDelImage::kDelete)));
    EXPECT_FALSE(::IsWindowVisible(menu)) << "the menu is hidden before its command runs";
    Pump();
    EXPECT_FALSE(::IsWindow(menu)) << "the menu closes";
    EXPECT_TRUE(page.Pictures().empty());
    EXPECT_EQ(0, Count(L"select count(*) from T_PageImageS where Idt = ?", {idt}));

    // A menu that outlives its picture.
    picture = AddPictureFrom(page, ChoosePng(L"blue.png"));
    ASSERT_TRUE(picture);
    ::SendMessageW(picture->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(picture->Handle()), MAKELPARAM(-1, -1));
    menu = picture->MenuWindow();
    ASSERT_TRUE(menu);
    page.OpenPage(false);  // the page's items are rebuilt: the picture window is gone
    slider = ::GetDlgItem(menu, CDlgMenuDelImage::kOpacity);
    ::SendMessageW(menu, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 10), reinterpret_cast<LPARAM>(slider));
    ::SendMessageW(menu, WM_COMMAND, MAKEWPARAM(CDlgMenuDelImage::kChange, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(menu, CDlgMenuDelImage::kChange)));
    Pump();
    EXPECT_EQ(1u, page.Pictures().size());
    if (::IsWindow(menu)) ::DestroyWindow(menu);
}

struct OpenCase {
    const wchar_t* folder;  // below the test's folder, empty for none
    const wchar_t* name;
    const wchar_t* opened;  // the name handed to the shell; empty for nothing
};

// A double click opens only a picture: the file name's extension decides; a name without one is
// opened as a ".png" copy.
TEST_F(PictureTest, ADoubleClickOpensOnlyPictures) {
    CDlgDiary& page = Open();
    CWndImage* picture = AddPictureFrom(page, ChoosePng(L"red.png"));
    ASSERT_TRUE(picture);
    const OpenCase cases[] = {
        {L"", L"photo.jpg", L"photo.jpg"},
        {L"", L"run.bat", L""},
        {L"", L"photo.png.bat", L""},
        {L"", L"photo.PNG", L"photo.PNG"},
        {L"pics.png", L"run", L"run.png"},
        {L"pics.png", L"tool.exe", L""},
    };
    for (const OpenCase& c : cases) {
        std::wstring folder = dir_.Path() + L"\\";
        if (*c.folder) {
            folder += std::wstring(c.folder) + L"\\";
            ::CreateDirectoryW(folder.c_str(), nullptr);
        }
        const std::wstring path = folder + c.name;
        ASSERT_TRUE(WritePng(path, 4, 4, 0xFF00FF00));
        picture->SetImageFile(path);
        Opened().clear();
        ::SendMessageW(picture->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        if (*c.opened) {
            ASSERT_EQ(1u, Opened().size()) << c.name;
            EXPECT_EQ(folder + c.opened, Opened()[0]);
        } else {
            EXPECT_TRUE(Opened().empty()) << c.name;
        }
    }
    // A stored extension that is no picture's is never used: the file on disk is a ".png".
    ASSERT_TRUE(ExecSql(book_, {L"update T_PageImageS set ImageExt = '.bat'", {}}, nullptr, false));
    page.OpenPage(false);
    ASSERT_EQ(1u, page.Pictures().size());
    Opened().clear();
    ::SendMessageW(page.Pictures()[0]->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(1u, Opened().size());
    EXPECT_EQ(L".png", GetFileExt(Opened()[0]));
}

}  // namespace
