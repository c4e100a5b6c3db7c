// Picture glyphs: an animated GIF stepping its frames on the memory surface, frame timing, the
// animation timer, picture data for the RTF writer and character glyph basics.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "AnimationTimerIds.h"
#include "FakeView.h"
#include "FileIo.h"
#include "GlyphImage.h"
#include "PictureFiles.h"
#include "TempDir.h"
#include "TestSurface.h"
#include "ViewMem.h"

namespace {

// The time in milliseconds that pictures see while a ClockScope is alive. Set it before Draw,
// which reads the clock to decide whether to step.
DWORD g_now = 0;
DWORD FakeNow() { return g_now; }

// The clock belongs to the class and not to one picture, so it must be taken out again. The
// destructor does so even when a failed ASSERT leaves the test early.
class ClockScope {
public:
    ClockScope() { TGlyphImage::SetClock(FakeNow); }
    ~ClockScope() { TGlyphImage::SetClock(nullptr); }
};

}  // namespace

TEST(GlyphImageTest, AnimatedGifStepsItsFrames) {
    TempDir dir;
    std::wstring path = dir.File(L"anim.gif");
    // The delays are in hundredths of a second, the unit of the GIF format: 100, 200 and 300 ms. A
    // frame's start is the sum of the delays before it, hence 0, 100 and 300 below.
    std::string gif = BuildGif(8, 8, {0, 1, 2}, {10, 20, 30});  // red, green, blue
    ASSERT_TRUE(WriteWholeFile(path, gif.data(), gif.size()));

    ClockScope clock;
    TViewMem view;
    // The window is never shown. It owns the animation timer, which is removed from it by id at
    // the end of the test.
    HWND owner = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    view.owner = owner;
    TGlyphImage pic(path, &view, 16, 16);
    ASSERT_EQ(3, pic.frameCount);
    EXPECT_EQ((std::vector<UINT>{0, 100, 300}), pic.frameStarts);
    EXPECT_EQ(8, pic.naturalWidth);
    ASSERT_NE(nullptr, pic.image.get());
    EXPECT_GE(pic.timerId, 10000u);
    EXPECT_TRUE(view.imageCells.empty()) << "animated pictures keep their own image";

    pic.SetPos(2, 3);
    // A step happens once duration has passed since the last one, and duration is the difference
    // of two neighbouring starts. At 1099 only 99 of 100 ms are over. At 1100 frame 2 comes up
    // with 300 - 100 = 200, so 1300 is the next step. At 1450 only 150 of those 200 ms are over,
    // and 1500 steps again.
    struct Step {
        DWORD now;
        int frame;
        UINT duration;
        DWORD colour;
    } steps[] = {
        {1000, 1, 100, 0xFF00FF00},  // the first drawing already shows frame 1, for frame 0's delay
        {1099, 1, 100, 0xFF00FF00},
        {1100, 2, 200, 0xFF0000FF},
        {1300, 0, 200, 0xFFFF0000},  // after the wrap frame 0 keeps the last step's duration
        {1450, 0, 200, 0xFFFF0000},
        {1500, 1, 100, 0xFF00FF00},
    };
    for (const Step& s : steps) {
        g_now = s.now;
        // A new surface for each step, so the pixel outside the picture reads 0 unless this very
        // Draw touched it. The picture covers x 2 to 17 and y 3 to 18: (10, 10) lies inside, (19,
        // 10) outside.
        TestSurface surface(30, 30);
        pic.Draw(RECT{0, 0, 30, 30}, 0, 0, surface.dc(), 0, 0);
        EXPECT_EQ(s.frame, pic.currentFrame) << s.now;
        EXPECT_EQ(s.duration, pic.duration) << s.now;
        EXPECT_EQ(s.colour, surface.At(10, 10)) << std::hex << s.now;
        EXPECT_EQ(0u, surface.At(19, 10)) << "drawn inside its rectangle only";
    }
    // The view keeps a rectangle for each timer id, here the picture's place in the last drawing:
    // 2 + 16 = 18 and 3 + 16 = 19.
    RECT r = view.GetTimerRect(pic.timerId);
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(3, r.top);
    EXPECT_EQ(18, r.right);
    EXPECT_EQ(19, r.bottom);
    ::KillTimer(owner, pic.timerId);
    ::DestroyWindow(owner);

    // A second picture takes the next timer id.
    TGlyphImage next(path, &view, 8, 8);
    // Killing the timer does not give the id back. pic is still alive and holds it, so next gets
    // the following one.
    EXPECT_EQ(pic.timerId + 1, next.timerId);
}

TEST(GlyphImageTest, TimerIdsStayBelowTheLibraryTimersAndSkipIdsInUse) {
    const UINT first = AnimationTimerIds::kFirst, last = AnimationTimerIds::kLast;
    EXPECT_EQ(10000u, first);
    EXPECT_LT(last, 100001u) << "the library's first fixed timer (the caret's)";
    // The file does not exist and there is no view, yet the constructor still takes a timer id.
    // The destructor gives it back.
    auto picture = [] { return std::make_unique<TGlyphImage>(L"Z:\\no\\such\\picture.gif", nullptr, 8, 8); };

    // The counter is shared by all pictures, and earlier tests have moved it, so it is set to a
    // known place first.
    AnimationTimerIds::SetNext(first);
    auto low = picture(), low2 = picture();
    EXPECT_EQ(first, low->timerId);
    EXPECT_EQ(first + 1, low2->timerId);

    // a and b take the last two ids. The search then starts again at first, where low and low2
    // hold two ids, and c gets the third.
    AnimationTimerIds::SetNext(last - 1);
    auto a = picture(), b = picture(), c = picture();
    EXPECT_EQ(last - 1, a->timerId);
    EXPECT_EQ(last, b->timerId);
    EXPECT_EQ(first + 2, c->timerId) << "round again, past the two ids in use";

    low.reset();
    AnimationTimerIds::SetNext(last);  // held by b
    auto d = picture();
    EXPECT_EQ(first, d->timerId) << "an id given back is taken again";

    // Many pictures later the ids are still in the range and never shared by live pictures.
    std::set<UINT> live = {low2->timerId, a->timerId, b->timerId, c->timerId, d->timerId};
    std::vector<std::unique_ptr<TGlyphImage>> more;
    AnimationTimerIds::SetNext(last - 50);
    // Starting 50 below last, 200 pictures are sure to run past the end of the range and go on
    // from its start, among ids that are still held.
    for (int i = 0; i < 200; ++i) {
        more.push_back(picture());
        UINT id = more.back()->timerId;
        EXPECT_GE(id, first);
        EXPECT_LE(id, last);
        EXPECT_TRUE(live.insert(id).second) << id << " given twice";
        // Every third round replaces an older picture, for instance the one at 1 when i is 3. Its
        // id must leave live before the assignment, because the old picture is destroyed there and
        // its id may be given out again later.
        if (i % 3 == 0) {
            live.erase(more[i / 2]->timerId);
            more[i / 2] = picture();
            EXPECT_TRUE(live.insert(more[i / 2]->timerId).second);
        }
    }
}

TEST(GlyphImageTest, FramesKeepSteppingWhenTheTickCountWraps) {
    TempDir dir;
    std::wstring path = dir.File(L"wrap.gif");
    std::string gif = BuildGif(4, 4, {0, 1}, {10, 10});
    ASSERT_TRUE(WriteWholeFile(path, gif.data(), gif.size()));
    FakeView view;
    TGlyphImage pic(path, &view, 4, 4);
    ASSERT_EQ(2, pic.frameCount);
    // The first call always steps, and frame 1 then stays for frame 0's 100 ms. The elapsed time
    // has to be an unsigned difference: 0x30 - 0xFFFFFFC0 is 0x70, or 112. A due time of
    // 0xFFFFFFC0 + 100 would wrap to 0x24, and the call 48 ms later would already seem past it.
    pic.AdvanceFrame(0xFFFFFFC0u);
    EXPECT_EQ(1, pic.currentFrame);
    pic.AdvanceFrame(0xFFFFFFF0u);  // 48 ms later: not yet
    EXPECT_EQ(1, pic.currentFrame);
    pic.AdvanceFrame(0x00000030u);  // 112 ms later, past the wrap
    EXPECT_EQ(0, pic.currentFrame);
}

TEST(GlyphImageTest, PictureDataGivesTheFileAsHex) {
    TempDir dir;
    std::wstring path = dir.File(L"x.png");
    // The zero byte in front makes sure the data is handled by length and not as a terminated
    // string. The cast is needed where char is signed and cannot hold 0xFF.
    const char bytes[] = {0x00, static_cast<char>(0xFF), 0x10, 0x7A};
    ASSERT_TRUE(WriteWholeFile(path, bytes, sizeof(bytes)));
    FakeView view;
    TGlyphImage pic(path, &view, 30, 20);
    std::string hex;
    std::wstring ext;
    SIZE natural = {}, display = {};
    // Starts at -1 so that the 0 expected below must really have been written.
    int frames = -1;
    pic.GetPictureData(hex, ext, natural, display, frames);
    EXPECT_EQ("00ff107a", hex);
    EXPECT_EQ(std::wstring(L"png"), ext);
    EXPECT_EQ(0, frames);  // not a picture GDI+ can load
    EXPECT_EQ(30, display.cx);
    EXPECT_EQ(60, natural.cx);  // from the surface's entry

    // The extension is whatever follows the dot in the whole path, with its case kept. A dot in a
    // folder name counts too, and a path without one is returned whole.
    struct Case {
        std::wstring path;
        const wchar_t* ext;
    } cases[] = {
        {MissingFile(L"a.JPG"), L"JPG"},
        {MissingFile(L"dir.v2\\noext"), L"v2\\noext"},
        {L"noext", L"noext"},
    };
    for (const Case& c : cases) {
        TGlyphImage p(c.path, &view, 10, 10);
        // Old content shows that a file that cannot be read empties the output instead of leaving
        // it alone.
        hex = "stale";
        p.GetPictureData(hex, ext, natural, display, frames);
        EXPECT_EQ(std::wstring(c.ext), ext);
        EXPECT_TRUE(hex.empty());
        EXPECT_EQ(10, display.cy);
    }
}

TEST(GlyphImageTest, PictureSizeChangesMoveTheCacheEntry) {
    FakeView view;
    TGlyphImage pic(MissingFile(L"p.png"), &view, 10, 10);
    // The view keeps pictures by size, so a new size gives up the old entry and takes another. The
    // natural width then comes from the new entry, which FakeView reports as twice the width asked
    // for.
    pic.SetSize(20, 30);
    EXPECT_EQ(1, view.released);
    EXPECT_EQ(20, pic.width);
    EXPECT_EQ(40, pic.naturalWidth);
    EXPECT_TRUE(pic.IsImage());
    EXPECT_TRUE(pic.GetText().empty());
}

TEST(GlyphCharTest, TabsCRsAndFormats) {
    FakeView view;
    TGlyphChar tab(L'\t', TestFormat(), &view);
    // A tab has no width of its own. The row that holds it sets one from the tab stops, which is
    // why tabs alone accept SetSize.
    EXPECT_EQ(0, tab.width);
    EXPECT_EQ(0, tab.height);
    tab.SetSize(12, 5);
    EXPECT_EQ(12, tab.width);
    TGlyphChar a(L'a', TestFormat(), &view);
    a.SetSize(99, 99);
    EXPECT_EQ(10, a.width) << "only tabs take a size";
    TGlyphChar cr(L'\r', TestFormat(), &view);
    EXPECT_EQ(std::wstring(1, L'\r'), cr.GetText());
    EXPECT_TRUE(cr.IsCR());

    TFormatChar* before = a.GetFormat();
    // The result tells whether the format changed. Deriving from a format with itself gives the
    // same interned object, so there is nothing to report.
    EXPECT_FALSE(a.ApplyFormat(before, kApplyAll)) << "nothing changes";
    EXPECT_EQ(before, a.GetFormat());
    TFormatChar* bold = TFormatCharTable::Instance().GetOrCreate(L"Arial", 9.0f, kStyleBold, kUnitPoint, 0xFF000000, 0);
    EXPECT_TRUE(a.ApplyFormat(bold, kApplyStyleSet));
    EXPECT_EQ(kStyleBold, a.GetFormat()->style);

    // Hit test of a 10-pixel glyph at x 0: the middle belongs before it.
    int index = 4;
    // index goes in as the glyph's own position and comes out one higher when x lies past the
    // middle. 5 is not past the middle of 10 and leaves 4, 6 gives 5, and 11 is outside the glyph.
    EXPECT_TRUE(a.HitTest(5, 0, &index, TRUE));
    EXPECT_EQ(4, index);
    EXPECT_TRUE(a.HitTest(6, 0, &index, TRUE));
    EXPECT_EQ(5, index);
    EXPECT_FALSE(a.HitTest(11, 0, &index, TRUE));
}
