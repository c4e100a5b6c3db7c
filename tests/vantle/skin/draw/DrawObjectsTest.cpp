// Drawing objects on real windows: anchor layout, each kind's pixels through the compositor, states,
// the registry's replacement and clean-up rules, and theme colours reaching existing objects.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TestWindowClass.h"
#include "AppTheme.h"
#include "PaintTestWindows.h"
#include "PngTestModule.h"
#include "Raii.h"
#include "TDrawManager.h"
#include "TSubHdc.h"
#include "TempDir.h"

using painttest::Make;
using painttest::Pixel;
using painttest::Premultiply;

namespace {

// Attaches drawing objects to windows, through the exported setters or DrawManager().Add, and then
// compares the rectangles and counts the manager reports or the pixels of the composed surface.
// The pixel tests use Scene: its root holds the surface and its children hold the objects, and
// Paint brings the surface up to date after a change. The manager and the theme colours are shared
// by the whole process. Tests therefore compare object counts with a value taken beforehand, and
// the theme test puts back the colours it changes.
const DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// A window whose frame is 2 pixels on the sides and bottom and 30 pixels above the client area.
LRESULT CALLBACK FramedProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The rectangle comes in as the window rectangle and goes out as the client rectangle. With
    // wParam TRUE, lParam points to an NCCALCSIZE_PARAMS, whose first member is that same
    // rectangle, so one cast serves both forms. A window of 204 x 132 ends with a client area of
    // 200 x 100.
    if (msg == WM_NCCALCSIZE) {
        auto* r = reinterpret_cast<RECT*>(lParam);
        r->left += 2;
        r->right -= 2;
        r->bottom -= 2;
        r->top += 30;
        return 0;
    }
    if (msg == TM_PAINTTODC) return 0;
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// With a parent the window is a child placed in the parent's client coordinates, without one a
// popup in screen coordinates. The layout tests pass style 0 and leave the window hidden, as
// rectangles can be worked out without showing it. The caller has to destroy the result.
HWND MakeFramed(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    RegisterTestClass(L"FramedTestWnd", FramedProc);
    return ::CreateWindowExW(0, L"FramedTestWnd", L"", style | (parent ? WS_CHILD : WS_POPUP), x, y, w, h, parent,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// An object of a fixed size that draws nothing.
class Box : public TDraw {
public:
    Box(HWND wnd, int anchor, int w, int h, int x, int y) : TDraw(wnd, anchor, w, h, x, y) {}
    void Draw(RECT, HDC) override {}
};

// Both rectangles are taken by value so that a call can pass a returned rectangle and a braced
// list, while EqualRect needs addresses.
bool Same(RECT a, RECT b) { return ::EqualRect(&a, &b) != 0; }
std::string Str(RECT r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// If the root has no such object, or it is of another type, the cast gives null and so does this
// function. Tests that assert on the surface stop there instead of reading pixels from a null
// device context.
HDC SurfaceOf(HWND root) {
    auto* hdc = dynamic_cast<TSubHdc*>(FindSub(root, SUB_HDC));
    return hdc ? hdc->surface() : nullptr;
}

// A composed root 300 x 200 at (50, 50) painting nothing itself; children carry the objects under test.
struct Scene {
    // SurfaceOf looks for the SUB_HDC object attached here, so without it Paint would return null.
    Scene() {
        root.reset(Make(nullptr, {50, 50, 350, 250}, 0, WS_VISIBLE, 0, 0));
        TSubWndAddType(root.get(), SUB_HDC);
    }
    // A child with a plain skin object, so that its drawing objects are painted.
    HWND Child(RECT r, DWORD style = WS_VISIBLE) {
        // The rectangle is in the root's client coordinates, so a test reads a child's pixel at
        // the child's offset plus the local point: (150 + 10, 30) is (10, 30) in a child placed at
        // x 150. The returned handle is not wrapped, because Windows destroys child windows
        // together with their parent.
        HWND c = Make(root.get(), r, 0, style, 0, 0);
        TSubWndAddType(c, SUB_SKIN);
        return c;
    }
    // The surface is looked up after the paint, so the caller gets the one that was just painted.
    HDC Paint() {
        TDoInvalidateAndPaint(root.get(), 0, 0, 0, 0);
        return SurfaceOf(root.get());
    }
    raii::Window root;
};

// Objects with the same anchor share a row, in which each offset is measured from the end of the
// object before it. Anchors 1 and 101 are different: they fill the window or the client rectangle
// and ignore both size and offset.
TEST(DrawLayout, EachAnchorPlacesItsRowWhereTheTableSays) {
    // Client 200 x 100; window rectangle in client coordinates (-2, -30, 202, 102).
    raii::Window wnd(MakeFramed(nullptr, 10, 10, 204, 132, 0));
    // The row for anchor 3 is 30 + 5 + 20 = 55 wide. Centred in the window width of 204 it starts
    // at -2 + trunc(149 / 2) = 72, so a ends at 102 and b starts 5 later at 107. Anchor 4 ends the
    // same row at the right edge, so it starts at 202 - 55 = 147. Vertically each object is placed
    // by its own height: for anchor 104, a is at (100 - 10) / 2 = 45 and b at (100 - 16) / 2 + 2 =
    // 44.
    const struct {
        int anchor;
        RECT a, b;  // a: 30 x 10 at offset (0, 0); b: 20 x 16 at offset (5, 2) after it
    } cases[] = {
        {1, {-2, -30, 202, 102}, {-2, -30, 202, 102}},
        {2, {-2, -30, 28, -20}, {33, -28, 53, -12}},
        {3, {72, -30, 102, -20}, {107, -28, 127, -12}},
        {4, {147, -30, 177, -20}, {182, -28, 202, -12}},
        {5, {-2, 0, 28, 10}, {33, 2, 53, 18}},
        {6, {147, 45, 177, 55}, {182, 44, 202, 60}},
        {7, {-2, 92, 28, 102}, {33, 88, 53, 104}},
        {101, {0, 0, 200, 100}, {0, 0, 200, 100}},
        {102, {0, 45, 30, 55}, {35, 44, 55, 60}},
        {103, {72, 90, 102, 100}, {107, 86, 127, 102}},
        {104, {72, 45, 102, 55}, {107, 44, 127, 60}},
        {50, {0, 0, 30, 10}, {35, 2, 55, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        // Adding b makes the row longer and moves a when the row is centred or right-aligned, so
        // a's rectangle is read only after both calls.
        int a = DrawManager().Add(-1, new Box(wnd.get(), c.anchor, 30, 10, 0, 0), wnd.get());
        int b = DrawManager().Add(-1, new Box(wnd.get(), c.anchor, 20, 16, 5, 2), wnd.get());
        EXPECT_TRUE(Same(DrawManager().GetRect(a), c.a)) << Str(DrawManager().GetRect(a));
        EXPECT_TRUE(Same(DrawManager().GetRect(b), c.b)) << Str(DrawManager().GetRect(b));
        // Relayout gives the same answer as the layout at Add.
        DrawManager().Relayout(wnd.get());
        EXPECT_TRUE(Same(DrawManager().GetRect(b), c.b)) << Str(DrawManager().GetRect(b));
        // All cases use one window, so its objects are removed before the next anchor is tried.
        DrawManager().RemoveWindow(wnd.get());
    }
}

TEST(DrawLayout, SizesOfTheGlyphKindsAndRowsOfThePartsEdgeCases) {
    raii::Window plain(Make(nullptr, {0, 0, 200, 20}, 0, 0));
    int radio = DrawManager().Add(-1, new TDrawRadio(plain.get(), kRed, 0, 0), plain.get());
    // The constructor is given no size, so the 15 x 15 comes from the kind itself. In a client
    // height of 20 it is centred at trunc((20 - 15) / 2) = 2.
    EXPECT_TRUE(Same(DrawManager().GetRect(radio), {0, 2, 15, 17})) << Str(DrawManager().GetRect(radio));
    int first = DrawManager().Add(-1, new Box(plain.get(), 4, 30, 5, 0, 0), plain.get());
    int second = DrawManager().Add(-1, new Box(plain.get(), 4, 20, 5, 0, 0), plain.get());
    // The two boxes make a row of 30 + 20 = 50 that ends at the right edge of 200, hence the start
    // at 150. The radio glyph in the same window has no part in this row.
    EXPECT_EQ(DrawManager().GetRect(first).left, 150);
    EXPECT_EQ(DrawManager().GetRect(first).right, 180);
    EXPECT_EQ(DrawManager().GetRect(second).left, 180);
    EXPECT_EQ(DrawManager().GetRect(second).right, 200);

    raii::Window framed(MakeFramed(nullptr, 0, 0, 204, 132, 0));
    int close = DrawManager().Add(-1, new TDrawClose(framed.get(), kRed, 0, 0), framed.get());
    EXPECT_EQ(DrawManager().GetSize(close).cx, 45);
    EXPECT_EQ(DrawManager().GetSize(close).cy, 30);
    // The button ends at the window's right edge, 202 in client coordinates, so its left is 202 -
    // 45 = 157. Its height of 30 fills the strip above the client area exactly.
    EXPECT_TRUE(Same(DrawManager().GetRect(close), {157, -30, 202, 0})) << Str(DrawManager().GetRect(close));

    // Unknown ids give empty answers.
    const RECT none = DrawManager().GetRect(-5);
    EXPECT_TRUE(::IsRectEmpty(&none));
    EXPECT_EQ(DrawManager().GetSize(-5).cx, 0);
    EXPECT_FALSE(DrawManager().PtIn(-5, POINT{0, 0}));
}

TEST(DrawLayout, AWindowThatDoesNotExistGetsNothing) {
    const size_t before = DrawManager().Count();
    // The handle value is made up and passed as if it were a window. What shows that nothing was
    // registered for it is the unchanged count at the end.
    TCtrlBkColor(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF1234)), kRed, 101);
    // Add answers 0 when there is no window, so a caller can tell this from a usable id.
    EXPECT_EQ(DrawManager().Add(0, new Box(nullptr, 101, 1, 1, 0, 0), nullptr), 0);
    EXPECT_EQ(DrawManager().Count(), before);
}

TEST(DrawKinds, EachKindPaintsItsCentreColours) {
    // Locals are destroyed in reverse order, so the scene with its objects goes first, then the
    // module holding their pictures, then the directory that module was built in. Declaring them
    // in another order would break this.
    TempDir dir;
    pngtest::PngModule pictures(dir, {{201, pngtest::MakePng(20, 20, kRed, kBlue)},
                                      {202, pngtest::MakeFramesPng(20, {kGreen, kBlue})},
                                      {203, pngtest::MakeFramesPng(20, {kBlue})}});
    ASSERT_TRUE(pictures.get());
    Scene s;
    HWND fill = s.Child({0, 0, 40, 40});
    TCtrlBkColor(fill, kRed, 101);
    HWND menu = s.Child({50, 0, 90, 40});
    TCtrlMenuBk(menu, kBlue, 0, 101);
    HWND gradient = s.Child({100, 0, 140, 40});
    TCtrlLinearGradienBk(gradient, kRed, 0, 101);
    HWND lines = s.Child({150, 0, 190, 40});
    TCtrlUnline(lines, kGreen, 1, 0, 0, 102);   // across the client, at y 20
    TCtrlLeftLine(lines, kBlue, 1, 10, 0, 5);   // down the client, at x 10
    HWND image = s.Child({200, 0, 240, 40});
    // At anchor 102 the 20 x 20 picture starts at the left and is centred vertically, so in a
    // client of 40 x 40 it covers x 0 to 20 and y 10 to 30. The two colours meet at x 10, and the
    // checks at x 5 and 15 stay clear of that edge.
    TCtrlImage(image, pictures.get(), 201, 20, 0, 0, 102, 0);  // left half red, right half blue
    HWND tinted = s.Child({250, 0, 290, 40});
    TCtrlImage(tinted, pictures.get(), 201, 20, 0, 0, 102, kGreen);
    HWND bk4 = s.Child({0, 50, 40, 90});
    TCtrlImageBk4State(bk4, 202, pictures.get(), 101);
    HWND round = s.Child({50, 50, 90, 90});
    TCtrlImageClipCC(round, 203, pictures.get(), kRed, 101);
    HWND button = s.Child({100, 50, 160, 80});
    TCtrlDrawClose(button, kRed);
    HWND radio = s.Child({200, 50, 240, 70});
    // In a child 20 high the glyph lies at y 2 to 17, which is y 52 to 67 on the surface. The
    // point (207, 60) checked below is therefore near its middle, where the dot is.
    int radioId = DrawManager().Add(-1, new TDrawRadio(radio, kBlue, 0, 0), radio);
    DrawManager().SetState(radioId, kStateChecked);
    HWND bordered = s.Child({250, 50, 290, 90});
    DrawManager().Add(-1, new TDrawBorder(bordered, kGreen), bordered);
    HWND text = s.Child({0, 100, 150, 130});
    ::SetWindowTextW(text, L"Penwell 日记");
    DrawManager().Add(-1, new TDrawWndText(text, kBlue, 0, 0, 102), text);

    // The root paints nothing itself, so a pixel that no object has drawn on reads 0, and the
    // checks for 0 below mean "left untouched".
    HDC surface = s.Paint();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Pixel(surface, 20, 20), kRed);                        // background fill
    EXPECT_EQ(Pixel(surface, 70, 20), 0u);                          // menu background: nothing while normal
    EXPECT_EQ(Pixel(surface, 120, 20), 0u);                         // gradient, mode 0, normal: nothing
    EXPECT_EQ(Pixel(surface, 150 + 30, 20), kGreen);                // under line
    EXPECT_EQ(Pixel(surface, 150 + 10, 30), kBlue);                 // left line
    EXPECT_EQ(Pixel(surface, 150 + 30, 30), 0u);
    EXPECT_EQ(Pixel(surface, 200 + 5, 20), kRed);                   // image, keeping its colours
    EXPECT_EQ(Pixel(surface, 200 + 15, 20), kBlue);
    EXPECT_EQ(Pixel(surface, 200 + 30, 20), 0u);                    // beyond its 20 x 20
    EXPECT_EQ(Pixel(surface, 250 + 5, 20), kGreen);                 // tinted image
    EXPECT_EQ(Pixel(surface, 250 + 15, 20), kGreen);
    EXPECT_EQ(Pixel(surface, 20, 70), kGreen);                      // four-state image: frame 0
    EXPECT_EQ(Pixel(surface, 70, 70), kBlue);                       // round image in the middle
    EXPECT_EQ(Pixel(surface, 51, 51), 0u);                          // outside its circle
    EXPECT_EQ(Pixel(surface, 102, 52), 0u);                         // close button, normal: no fill
    EXPECT_EQ(Pixel(surface, 200 + 7, 60), kBlue);                  // radio dot, checked
    EXPECT_EQ(Pixel(surface, 250, 70), kGreen);                     // border on the edge ...
    EXPECT_EQ(Pixel(surface, 289, 70), kGreen);
    EXPECT_EQ(Pixel(surface, 270, 70), 0u);                         // ... not inside
    // Glyph shapes depend on the font, so no fixed point can be expected to carry ink. Pixels with
    // any alpha are counted instead, and one row to the right of the child is scanned for text
    // running past its edge at x 150.
    int inked = 0, outside = 0;                                     // text: some pixels in the text colour
    for (int y = 100; y < 130; ++y)
        for (int x = 0; x < 150; ++x)
            if (Pixel(surface, x, y) >> 24) ++inked;
    for (int x = 150; x < 200; ++x)
        if (Pixel(surface, x, 115) >> 24) ++outside;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(outside, 0);
}

TEST(DrawKinds, StateChangesSwitchImagesAndFills) {
    TempDir dir;
    // The first picture has two frames for an object with four states, so hover and pressed both
    // show the second frame, blue.
    pngtest::PngModule pictures(dir, {{211, pngtest::MakeFramesPng(20, {kGreen, kBlue})},
                                      {212, pngtest::MakeFramesPng(20, {kBlue})}});
    ASSERT_TRUE(pictures.get());
    Scene s;
    HWND bk4 = s.Child({0, 0, 40, 40});
    TCtrlImageBk4State(bk4, 211, pictures.get(), 101);
    HWND menu = s.Child({50, 0, 90, 40});
    TCtrlImage(menu, pictures.get(), 212, 20, 0, 0, 104, kBlue);  // white while the menu background is active
    TCtrlMenuBk(menu, kRed, 0, 101);                              // at the head: painted under the image
    HWND gradient = s.Child({100, 0, 140, 40});
    TCtrlLinearGradienBk(gradient, kRed, 1, 101);
    HWND button = s.Child({150, 0, 210, 30});
    TCtrlDrawClose(button, kRed);
    HWND round = s.Child({220, 0, 260, 40});
    TCtrlImageClipCC(round, 212, pictures.get(), kRed, 101);
    // Gives the id of the first object of that kind in the window, or 0 if there is none.
    auto idOf = [](HWND w, int kind) {
        for (TDraw* d : DrawManager().List(w))
            if (d->kind == kind) return d->id;
        return 0;
    };
    const struct {
        const char* name;
        UINT state;
        // Colours that are partly transparent are expected in premultiplied form: 0x33FF0000 has
        // alpha 51, so its red becomes 255 * 51 / 255 = 51 and the surface holds 0x33330000.
        DWORD bk4, menu, menuImage, gradientInside, closeCorner, roundCentre;
    } cases[] = {
        {"normal", 0, kGreen, 0, kBlue, 0, 0, kBlue},
        {"hover", kStateHover, kBlue, kRed, kWhite, 0, Premultiply(0x9DFF0000), kWhite},
        {"pressed", kStatePressed, kBlue, kRed, kWhite, Premultiply(0x33FF0000), kRed, kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu window carries two objects, a background and an image, and both get the state.
        // Setting it through the list reaches them without keeping their ids.
        for (HWND w : {bk4, menu, gradient, button, round})
            for (TDraw* d : DrawManager().List(w)) DrawManager().SetState(d->id, c.state);
        HDC surface = s.Paint();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(Pixel(surface, 20, 20), c.bk4);
        // The image is centred in the child and covers x 60 to 80 on the surface, so the corner at
        // (52, 2) shows the background alone, while (70, 20) shows the image over it.
        EXPECT_EQ(Pixel(surface, 52, 2), c.menu);
        EXPECT_EQ(Pixel(surface, 70, 20), c.menuImage);
        // In mode 1 the normal state draws a gradient whose alpha depends on the height, so no
        // single value is expected here. The 0 in that row is not compared, and the gradient is
        // checked after the loop instead.
        if (c.state != 0) {
            EXPECT_EQ(Pixel(surface, 120, 20), c.gradientInside);  // hover: outline only; pressed: faint fill
        }
        EXPECT_EQ(Pixel(surface, 100, 20), kRed);  // its outline, in every state
        EXPECT_EQ(Pixel(surface, 152, 2), c.closeCorner);
        EXPECT_EQ(Pixel(surface, 240, 20), c.roundCentre);
    }
    // Gradient in the normal state: transparent at the top, alpha rising towards the bottom.
    DrawManager().SetState(idOf(gradient, kDrawLinearGradienBk), 0);
    HDC surface = s.Paint();
    EXPECT_LT(Pixel(surface, 120, 3) >> 24, Pixel(surface, 120, 36) >> 24);
    // A disabled owner shows the four-state image's last frame for frame 3.
    ::EnableWindow(bk4, FALSE);
    surface = s.Paint();
    EXPECT_EQ(Pixel(surface, 20, 20), kBlue);
}

TEST(DrawRegistry, ReplacementsHeadInsertionsAndPaintOrder) {
    Scene s;
    HWND w = s.Child({0, 0, 40, 40});
    const size_t before = DrawManager().Count();
    TCtrlBkColor(w, kRed, 101);
    TCtrlBkColor(w, kBlue, 101);
    EXPECT_EQ(DrawManager().Count(), before + 1);  // replaced, not added
    EXPECT_EQ(Pixel(s.Paint(), 20, 20), kBlue);
    HWND m = s.Child({50, 0, 90, 40});
    TCtrlMenuBk(m, kRed, 0, 101);
    TCtrlMenuBk(m, kGreen, 0, 101);
    // The fill in the first window counts for one and the two menu backgrounds for two.
    EXPECT_EQ(DrawManager().Count(), before + 3);  // menu backgrounds are not replaced
    // The later head insertion comes first and is painted under the earlier one.
    std::vector<TDraw*> list = DrawManager().List(m);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->color, kGreen);
    EXPECT_EQ(list[1]->color, kRed);
    // A menu background draws nothing in the normal state, so both need the hover state before a
    // pixel can tell which lies on top.
    for (TDraw* d : list) DrawManager().SetState(d->id, kStateHover);
    EXPECT_EQ(Pixel(s.Paint(), 70, 20), kRed);
    // An appended object is painted over everything.
    TCtrlUnline(w, kGreen, 1, 0, 0, 102);
    // The line crosses the client at half its height, y 20, and so covers the very point where the
    // fill was read before.
    EXPECT_EQ(Pixel(s.Paint(), 20, 20), kGreen);

    TempDir dir;
    pngtest::PngModule pictures(dir, 221, pngtest::MakePng(8, 8, kRed, kRed));
    std::wstring file = dir.File(L"face.png");
    {
        std::vector<BYTE> png = pngtest::MakePng(8, 8, kBlue, kBlue);
        // The inner block closes the handle before the exports load the picture. The file is
        // opened with share mode 0, so while the handle lives nobody else could open it.
        raii::File out(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(out.get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr));
    }
    HWND face = s.Child({100, 0, 140, 40});
    const size_t withFace = DrawManager().Count();
    TCtrlImageClipCC_F(face, file.c_str(), kRed, 101);
    TCtrlImageClipCC_F(face, file.c_str(), kRed, 101);
    // The second call replaces the first object, so the count rises by one only, as with the
    // background fill above.
    EXPECT_EQ(DrawManager().Count(), withFace + 1);
    EXPECT_EQ(Pixel(s.Paint(), 120, 20), kBlue);
    EXPECT_TRUE(::DeleteFileW(file.c_str()));  // the object does not keep the file open
}

TEST(DrawRegistry, ObjectsOfAWindowAreDroppedAtItsDestruction) {
    const size_t before = DrawManager().Count();
    for (int i = 0; i < 20; ++i) {
        raii::Window w(Make(nullptr, {0, 0, 50, 50}, 0, 0));
        TCtrlBkColor(w.get(), kRed, 101);
        TCtrlMenuBk(w.get(), kRed, 0, 101);
        TCtrlUnline(w.get(), kRed, 1, 0, 0, 102);
        DrawManager().Add(-1, new TDrawBorder(w.get(), kRed), w.get());
        // The window of each round is destroyed at the end of the loop body. The count can be
        // before + 4 again in the next round only if the four objects of the last one went with
        // their window.
        EXPECT_EQ(DrawManager().Count(), before + 4);
        EXPECT_EQ(DrawManager().List(w.get()).size(), 4u);
    }
    EXPECT_EQ(DrawManager().Count(), before);
    // A skinned window too (its own subclass chain runs alongside).
    HWND skinned = Make(nullptr, {0, 0, 50, 50}, 0, 0);
    TSubWndAddType(skinned, SUB_HDC);
    TCtrlBkColor(skinned, kRed, 101);
    ::DestroyWindow(skinned);
    EXPECT_EQ(DrawManager().Count(), before);
    EXPECT_TRUE(DrawManager().List(skinned).empty());
}

TEST(DrawRegistry, TextLeftPositionAndColourExports) {
    Scene s;
    HWND w = s.Child({0, 0, 100, 30});
    ::SetWindowTextW(w, L"Hi");
    int text = DrawManager().Add(-1, new TDrawWndText(w, kBlue, 0, 0, 102), w);
    TCtrlSetTextLeftPos(w, 40);  // the last attached object has no text object: nothing
    EXPECT_EQ(DrawManager().GetRect(text).left, 0);
    // The call above had no effect because Add does not record the text object here. The export
    // finds its target through this id, so the test sets it by hand.
    LastAttachedSub(w)->textDrawId = text;
    const RECT was = DrawManager().GetRect(text);
    TCtrlSetTextLeftPos(w, 40);
    EXPECT_EQ(DrawManager().GetRect(text).left, 40);
    // Moving the left edge must move the right one as well, so the width is compared with the one
    // saved before.
    EXPECT_EQ(DrawManager().GetRect(text).right - 40, was.right - was.left);
    TCtrlUpdateDrawPos(w);
    // Updating the positions lays the object out from its anchor and offset again, which drops the
    // 40 set by hand.
    EXPECT_EQ(DrawManager().GetRect(text).left, 0);
    TCtrlColor_T(w, kRed);
    EXPECT_EQ(DrawManager().List(w)[0]->color, kRed);
    TCtrlColor_B(w, kGreen);  // a text object takes no background colour
    EXPECT_EQ(DrawManager().List(w)[0]->color, kRed);
}

TEST(DrawTheme, AppColourReachesExistingObjectsAndRepaints) {
    TempDir dir;
    pngtest::PngModule pictures(dir, 231, pngtest::MakePng(20, 20, kRed, kRed));
    Scene s;
    HWND w = s.Child({0, 0, 40, 40});
    TCtrlBkColor(w, kRed, 101);
    HWND framed = s.Child({50, 0, 90, 40});
    DrawManager().Add(-1, new TDrawBorder(framed, kRed), framed);
    HWND plain = s.Child({100, 0, 140, 40});
    TCtrlImage(plain, pictures.get(), 231, 20, 0, 0, 102, 0);
    HWND tinted = s.Child({150, 0, 190, 40});
    TCtrlImage(tinted, pictures.get(), 231, 20, 0, 0, 102, kBlue);
    HDC surface = s.Paint();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Pixel(surface, 50, 20), kRed);
    // The colour belongs to the process, so it is saved here and put back below; otherwise later
    // tests would start with green.
    const DWORD saved = GetAppColor();
    TSetAppColor(nullptr, kGreen);
    // No explicit repaint: the setter repaints the visible skinned top-level windows.
    EXPECT_EQ(Pixel(surface, 50, 20), kGreen);          // border
    EXPECT_EQ(Pixel(surface, 20, 20), kRed);            // background fill keeps its colour
    EXPECT_EQ(Pixel(surface, 105, 20), kRed);           // untinted image ignores it
    EXPECT_EQ(Pixel(surface, 155, 20), kGreen);         // tinted image takes it
    // Restoring goes through the same setter, so it also recolours the existing objects. That is
    // why the border is expected to hold the saved colour further down and not the red it was
    // created with.
    TSetAppColor(nullptr, saved);
    // The text colour reaches text objects only.
    ::SetWindowTextW(w, L"Text");
    int text = DrawManager().Add(-1, new TDrawWndText(w, kBlue, 0, 0, 102), w);
    const DWORD savedText = GetAppTextColor();
    TSetAppTextColor(nullptr, kGreen);
    // The stored colour is read directly, so this check needs no repaint.
    EXPECT_EQ(DrawManager().Find(text)->color, kGreen);
    EXPECT_EQ(DrawManager().List(framed)[0]->color, saved);
    TSetAppTextColor(nullptr, savedText);
}

TEST(DrawGdi, ObjectCountsStayFlatOverRepaintsAndWindowCycles) {
    TempDir dir;
    pngtest::PngModule pictures(dir, {{241, pngtest::MakeFramesPng(20, {kGreen, kBlue})},
                                      {242, pngtest::MakePng(20, 20, kRed, kBlue)}});
    // One window gets fills, images, a line, a button, text and a border together, so a handle
    // left behind by any of these kinds would show in the count.
    auto decorate = [&](HWND w) {
        TCtrlBkColor(w, kRed, 101);
        TCtrlLinearGradienBk(w, kBlue, 1, 101);
        TCtrlImageBk4State(w, 241, pictures.get(), 101);
        TCtrlImage(w, pictures.get(), 242, 16, 2, 0, 102, kGreen);
        TCtrlImageClipCC(w, 242, pictures.get(), kRed, 104);
        TCtrlUnline(w, kGreen, 1, 0, 0, 102);
        TCtrlDrawClose(w, kRed);
        ::SetWindowTextW(w, L"Text");
        DrawManager().Add(-1, new TDrawWndText(w, kBlue, 0, 0, 102), w);
        DrawManager().Add(-1, new TDrawBorder(w, kBlue), w);
    };
    auto gdi = [] { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); };
    Scene s;
    HWND w = s.Child({0, 0, 120, 60});
    decorate(w);
    // The first paint comes before the starting count, so that whatever GDI objects are created on
    // first use are already included in it.
    s.Paint();
    const DWORD start = gdi();
    for (int i = 0; i < 300; ++i) {
        // The state runs through 0, 1 and 2, so that the repaints also take the branches that
        // depend on state.
        for (TDraw* d : DrawManager().List(w)) DrawManager().SetState(d->id, static_cast<UINT>(i % 3));
        s.Paint();
    }
    EXPECT_EQ(gdi(), start);
    const size_t count = DrawManager().Count();
    for (int i = 0; i < 60; ++i) {
        HWND c = s.Child({130, 0, 250, 60});
        decorate(c);
        // The child is painted before it is destroyed, so that handles it makes while painting
        // must be released with it as well.
        s.Paint();
        ::DestroyWindow(c);
    }
    // One more paint without the last child settles the surface before the counts are compared
    // with those taken at the start.
    s.Paint();
    EXPECT_EQ(gdi(), start);
    EXPECT_EQ(DrawManager().Count(), count);
}

}  // namespace
