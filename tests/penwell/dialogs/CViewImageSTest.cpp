// The image grid view: refused files, flow layout, tile frame, check mark, icon, shadow, caption and clean-up.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "../../vantle/skin/PngTestModule.h"
#include "CViewImageS.h"
#include "TempDir.h"
#include "ThemeColors.h"
#include "ViewTestSupport.h"

namespace {

using viewtest::Near;
using viewtest::Premultiplied;

// Feeds CViewImageS with small PNG files written to a temporary folder and checks which files it
// takes, where it places the tiles and which pixels it draws. A tile is the picture at half size
// plus margins of 7 left, right and below and 14 above, and most expected numbers follow from
// that. Tests create the view with Make, add images, call Relayout and then read tile fields or
// pixels relative to the tile. The last tests cover the ownership of pictures and clearing the
// view.
constexpr DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
constexpr UINT kIconPng = 300;

void WriteBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
    // The file is opened without sharing, so the view can read it only after this handle closes at
    // the end of the function.
    raii::File file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(file);
    // An empty vector still leaves a file of 0 bytes, which the refusal test needs.
    if (!bytes.empty()) ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

struct GridFixture : ::testing::Test {
    void SetUp() override {
        picture = dir.File(L"pic.png");
        WriteBytes(picture, pngtest::MakePng(100, 100, kRed, kBlue));
    }
    // The window isn't created in SetUp, because each test picks its own size and the state test
    // sets the resource module first.
    void Make(int w, int h) {
        ASSERT_TRUE(view.CreateView(RECT{0, 0, w, h}, parent.get(), WS_CHILD | WS_VISIBLE));
    }
    const ViewImageItem& Tile(int i) { return *static_cast<ViewImageItem*>(view.GetItem(i)); }
    // A tile's pixel at (x, y) inside the tile.
    uint32_t At(int i, int x, int y) {
        return PixelAt(view.MemDC(), Tile(i).x + x - view.ScrollX(), Tile(i).y + y - view.ScrollY());
    }
    int AddColoured(DWORD normal, DWORD hover, DWORD selected, UINT icon = 0, bool shadow = false,
                    const std::wstring& caption = L"") {
        // The two zeros at the end ask for the picture's own size, here 100 by 100.
        return view.AddImageEx(picture, L"n", caption, normal, hover, selected, icon, L"x", shadow, 0, 0);
    }

    // The folder is declared first and so destroyed last, after the view that reads from it.
    TempDir dir;
    std::wstring picture;
    raii::Window parent = viewtest::MakeParent(800, 800);
    CViewImageS view;
};

TEST_F(GridFixture, BadFilesAreRefused) {
    Make(300, 300);
    const std::wstring text = dir.File(L"text.png"), empty = dir.File(L"empty.png"), cut = dir.File(L"cut.png");
    WriteBytes(text, {'n', 'o', ' ', 'p', 'i', 'c'});
    WriteBytes(empty, {});
    std::vector<BYTE> png = pngtest::MakePng(40, 40, kRed, kBlue);
    // A third of the bytes keeps the start of a real PNG but loses its end, so the file must fail
    // on its contents and not on its first bytes.
    png.resize(png.size() / 3);
    WriteBytes(cut, png);
    for (const std::wstring& bad : {dir.File(L"missing.png"), dir.Path(), text, empty, cut, std::wstring()}) {
        // A refused file returns 0 and adds no tile, and it uses up no key, as the first good file
        // below gets 1.
        EXPECT_EQ(0, view.AddImage(bad, L"b", L"", false, 0, 0)) << std::string(bad.begin(), bad.end());
    }
    EXPECT_EQ(0, view.GetItemCount());
    // The first good file gets the first key, and the file is not held open.
    EXPECT_EQ(1, view.AddImage(picture, L"good", L"", false, 0, 0));
    view.Relayout();
    EXPECT_EQ(Premultiplied(kRed), At(0, 10, 20));
    // Deleting works while the tile still exists, so its picture no longer depends on the file.
    EXPECT_TRUE(::DeleteFileW(picture.c_str()));
}

struct FlowCase {
    int width;
    POINT c, b, a;  // where the tiles added as A, B, C are placed
};

class FlowTable : public GridFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowTable, ThreeTilesFlowNewestFirst) {
    Make(GetParam().width, 600);
    view.AddImage(picture, L"A", L"", false, 0, 0);
    view.AddImage(picture, L"B", L"", false, 0, 0);
    view.AddImage(picture, L"C", L"", false, 0, 0);
    view.Relayout();
    EXPECT_EQ(64, Tile(0).cx);  // 100 x 0.5 + 7 + 7
    EXPECT_EQ(71, Tile(0).cy);  // 100 x 0.5 + 14 + 7
    // Indexes follow the order of adding, while the flow starts with the newest, so C comes first
    // in the table and last by index.
    const POINT expected[3] = {GetParam().a, GetParam().b, GetParam().c};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].x, Tile(i).x) << i;
        EXPECT_EQ(expected[i].y, Tile(i).y) << i;
    }
}

// Tiles start at 11 and are 11 apart: 11, then 11 + 64 + 11 = 86, then 161. The third ends at 161
// + 64 = 225, so width 225 still holds three and 224 wraps. Two need 86 + 64 = 150. Rows step by
// 71 + 11 = 82, giving 93 and 175. At 40 even one tile is too wide, yet each row still takes one.
INSTANTIATE_TEST_SUITE_P(Widths, FlowTable,
                         ::testing::Values(FlowCase{300, {11, 11}, {86, 11}, {161, 11}},
                                           FlowCase{225, {11, 11}, {86, 11}, {161, 11}},
                                           FlowCase{224, {11, 11}, {86, 11}, {11, 93}},
                                           FlowCase{150, {11, 11}, {86, 11}, {11, 93}},
                                           FlowCase{149, {11, 11}, {11, 93}, {11, 175}},
                                           FlowCase{40, {11, 11}, {11, 93}, {11, 175}}));

TEST_F(GridFixture, TilesOfARowAlignAtItsBottom) {
    Make(400, 300);
    view.AddImage(picture, L"short", L"", false, 100, 60);  // 51 high
    view.AddImage(picture, L"tall", L"", false, 100, 100);  // 71 high
    view.Relayout();
    EXPECT_EQ(11, Tile(1).y);
    // The shorter tile moves down by the difference of 20 to y = 31, so both end at 82.
    EXPECT_EQ(11 + 71 - 51, Tile(0).y);
    EXPECT_EQ(Tile(0).y + Tile(0).cy, Tile(1).y + Tile(1).cy);
}

TEST_F(GridFixture, AWidePictureStandsAloneInItsRow) {
    Make(300, 300);
    view.AddImage(picture, L"A", L"", false, 0, 0);
    view.AddImage(picture, L"wide", L"", false, 2000, 2000);
    view.AddImage(picture, L"C", L"", false, 0, 0);
    view.Relayout();
    // 2000 x 0.5 + 14 = 1014, far wider than the view, so neither neighbour can share the row.
    EXPECT_EQ(1014, Tile(1).cx);
    EXPECT_EQ(11, Tile(2).x);
    EXPECT_EQ(11, Tile(2).y);
    EXPECT_EQ(11, Tile(1).x);
    EXPECT_EQ(93, Tile(1).y);
    EXPECT_EQ(11, Tile(0).x);
    EXPECT_EQ(93 + 1021 + 11, Tile(0).y);
    SCROLLINFO si = {sizeof(si), SIF_RANGE};
    ::GetScrollInfo(view.Handle(), SB_HORZ, &si);
    // The horizontal range reaches the right edge of the wide tile, 1025.
    EXPECT_EQ(11 + 1014, si.nMax);
    // The part of the wide tile in view shows its picture.
    EXPECT_EQ(Premultiplied(kRed), At(1, 20, 20));
}

struct StateCase {
    bool hover, selected, wide;
};

class TileStates : public GridFixture, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TileStates, FrameCheckMarkAndIcon) {
    const TempDir resDir;
    pngtest::PngModule module(resDir, {{CViewImageS::kCheckMarkPng, pngtest::MakePng(16, 16, 0xFFFFFFFF, 0xFFFFFFFF)},
                                       {kIconPng, pngtest::MakePng(16, 16, 0xFFFFFFFF, 0xFFFFFFFF)}});
    ASSERT_NE(nullptr, module.get());
    // The check mark and the icon are loaded from this module, so it is set before the view is
    // created and the tile added.
    view.SetResourceModule(module.get());
    Make(300, 200);
    const DWORD normal = 0xFF00A000, hover = 0xFFA0A000, selected = 0xFF2040A0;
    AddColoured(normal, hover, selected, kIconPng);
    view.Relayout();
    ViewImageItem* tile = static_cast<ViewImageItem*>(view.GetItem(0));
    // Setting the field directly draws nothing; the RedrawItem call below brings the new border
    // into the picture.
    tile->wideBorder = GetParam().wide;
    const int w = tile->cx, h = tile->cy;
    if (GetParam().selected) view.SetItemSelected(0, true);
    if (GetParam().hover) ::SendMessageW(view.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(tile->x + 30, tile->y + 30));
    view.RedrawItem(0);
    // Selected wins over hover, and hover over normal.
    const DWORD frame = GetParam().selected ? selected : GetParam().hover ? hover : normal;
    EXPECT_EQ(Premultiplied(frame), At(0, 0, h / 2));
    EXPECT_EQ(Premultiplied(frame), At(0, w / 2, 0));
    EXPECT_EQ(Premultiplied(frame), At(0, w - 1, h / 2));
    // Column 2 belongs to the frame only when it is wide; column 4 is clear in both cases.
    EXPECT_EQ(GetParam().wide ? Premultiplied(frame) : 0u, At(0, 2, h / 2));
    EXPECT_EQ(0u, At(0, 4, h / 2));
    // Check mark at the top right, in the selected colour.
    EXPECT_EQ(GetParam().selected ? Premultiplied(selected) : 0u, At(0, w - 7, 7));
    // Icon at the top left, recoloured in the normal colour.
    EXPECT_EQ(Premultiplied(normal), At(0, 14, 7));
    // The picture at half size inside the margins.
    EXPECT_EQ(Premultiplied(kRed), At(0, 8, 15));
    // The half-size picture covers columns 7 to 56 and rows 14 to 63 of the 64 by 71 tile, so this
    // is its bottom right pixel.
    EXPECT_EQ(Premultiplied(kBlue), At(0, w - 8, h - 8));
}

INSTANTIATE_TEST_SUITE_P(States, TileStates,
                         ::testing::Values(StateCase{false, false, false}, StateCase{true, false, false},
                                           StateCase{false, true, false}, StateCase{true, true, true},
                                           StateCase{false, false, true}));

TEST_F(GridFixture, DefaultColoursFollowTheTheme) {
    Make(300, 200);
    view.AddImage(picture, L"n", L"", false, 0, 0);
    EXPECT_EQ(0x58000000u, Tile(0).normalColor);
    // The hover and selected colours come from the theme, while the normal one is a fixed
    // see-through black.
    EXPECT_EQ(ScaleAlpha(g_AppColor, 0.32), Tile(0).hoverColor);
    EXPECT_EQ(g_AppColor, Tile(0).selectedColor);
    EXPECT_EQ(0u, Tile(0).icon);
    view.Relayout();
    EXPECT_EQ(Premultiplied(0x58000000), At(0, 0, 30));
}

TEST_F(GridFixture, ShadowLiesBesideThePictureOnly) {
    Make(400, 300);
    // With all three colours 0 the frame leaves no pixels, so what is found around the picture can
    // only be shadow or caption.
    AddColoured(0, 0, 0, 0, true, L"标题");
    AddColoured(0, 0, 0, 0, false, L"标题");
    view.Relayout();
    const ViewImageItem& with = Tile(0);
    ASSERT_GT(with.captionHeight, 0);
    EXPECT_EQ(71 + with.captionHeight, with.cy);
    // The picture starts 14 below the tile's top and is 50 high, so its middle is at 14 + 25 = 39.
    const int midY = 14 + 25, captionTop = with.cy - with.captionHeight;
    EXPECT_GT(At(0, 4, midY) >> 24, 0u);       // left of the picture
    EXPECT_GT(At(0, 60, midY) >> 24, 0u);      // right of the picture
    EXPECT_GT(At(0, 30, 11) >> 24, 0u);        // above it
    EXPECT_EQ(0u, At(1, 4, midY));             // the tile without shadow
    EXPECT_EQ(0u, At(1, 30, 11));
    EXPECT_EQ(0u, At(0, 2, captionTop + 2));   // nothing in the caption's strip beside the text
    EXPECT_EQ(Premultiplied(kRed), At(0, 10, midY));  // the picture stays on top
    // The caption is drawn, centred under the picture.
    int inked = 0;
    for (int y = captionTop; y < with.cy; ++y)
        for (int x = 0; x < with.cx; ++x) inked += (At(0, x, y) >> 24) ? 1 : 0;
    EXPECT_GT(inked, 10);
}

TEST_F(GridFixture, PicturesTooLargeForASurfaceGiveTilesWithoutThem) {
    Make(300, 300);
    view.AddImage(picture, L"vast", L"", false, 60000, 60000);  // even the tile would be too large
    view.AddImage(picture, L"huge", L"", false, 7000, 7000);    // its picture would be
    view.Relayout();
    // Both images are accepted as items; the size limit shows only when something is drawn.
    ASSERT_EQ(2, view.GetItemCount());
    EXPECT_EQ(nullptr, view.DrawItem(0));
    EXPECT_FALSE(Tile(1).picture.dc);
    // The smaller of the two keeps its tile and frame, and the place of its picture stays empty.
    EXPECT_EQ(Premultiplied(0x58000000), At(1, 0, 40));
    EXPECT_EQ(0u, At(1, 40, 40));
}

TEST_F(GridFixture, CopiesCarryNoPictureAndRemovalLeavesNoDeviceContext) {
    Make(400, 300);
    auto cycle = [&] {
        const int a = view.AddImage(picture, L"a", L"甲", true, 0, 0);
        const int b = view.AddImage(picture, L"b", L"", false, 0, 0);
        view.Relayout();
        view.SetItemSelected(1, true);
        EXPECT_TRUE(Tile(0).picture.dc);
        ViewImageItem copy;
        EXPECT_TRUE(view.GetImageByKey(a, copy));
        // The copy takes the names but not the picture surface, so the tile stays its only owner
        // and the copy can't release it.
        EXPECT_FALSE(copy.picture.dc);
        EXPECT_EQ(L"a", copy.name);
        EXPECT_EQ(L"甲", copy.caption);
        // An unknown key reports failure instead of handing out a tile.
        EXPECT_FALSE(view.GetImageByKey(9999, copy));
        std::vector<ViewImageItem> chosen;
        view.CollectSelected(chosen);
        ASSERT_EQ(1u, chosen.size());
        EXPECT_FALSE(chosen[0].picture.dc);
        EXPECT_EQ(b, view.GetSelectedImageKey());
        view.RemoveImage(a);
        view.RemoveImage(b);
        view.Relayout();
        EXPECT_EQ(0, view.GetItemCount());
    };
    // The first cycle is a warm-up, so objects made once and kept don't count as a leak in the two
    // that follow.
    cycle();
    const DWORD before = viewtest::GdiObjects();
    cycle();
    cycle();
    EXPECT_EQ(before, viewtest::GdiObjects());
}

TEST_F(GridFixture, ClearItemsDropsTilesScrollAndPicture) {
    Make(100, 100);
    // At width 100 only one 64 pixel tile fits in a row, so six tiles reach far below the window
    // and the view can scroll.
    for (int i = 0; i < 6; ++i) view.AddImage(picture, L"t", L"", false, 0, 0);
    view.Relayout();
    ::SetScrollPos(view.Handle(), SB_VERT, 50, FALSE);
    ::SendMessageW(view.Handle(), WM_VSCROLL, SB_THUMBPOSITION, 0);
    // This makes sure the view has really moved, or the check for 0 after clearing would prove
    // nothing.
    EXPECT_GT(view.ScrollY(), 0);
    view.ClearItems();
    EXPECT_EQ(0, view.GetItemCount());
    EXPECT_EQ(0, view.ScrollY());
    // Clearing frees the picture too, so the paint and the render that follow must work without
    // one.
    EXPECT_EQ(nullptr, view.MemDC());
    view.PaintAll();
    std::vector<uint32_t> shown = viewtest::Render(view);
    EXPECT_FALSE(shown.empty());
}

}  // namespace
