// The compositor behaviour: dirty areas re-rendered into the root's surface, and presentation.
#include "TSubHdc.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "PaintHooks.h"
#include "Surface.h"
#include "VantleApi.h"
#include "WindowUtils.h"

RECT WindowRectInClient(HWND wnd) {
    RECT r = {};
    if (!::GetWindowRect(wnd, &r)) return RECT{};
    TScreenToClient(wnd, &r);
    return r;
}

namespace {

LRESULT PaintOne(HWND wnd, const RECT& screenArea, HDC surface, bool* goOn) {
    TPaintRequest request = {screenArea, surface, 0, 0};
    TScreenToClient(wnd, &request.area);
    LRESULT answer = ::SendMessageW(wnd, TM_PAINTTODC, 0, reinterpret_cast<LPARAM>(&request));
    *goOn = !(answer & TPAINT_NOCHILDREN) && request.hdc;
    return answer;
}

bool Meets(HWND wnd, const RECT& screenArea) {
    RECT r, met;
    return ::GetWindowRect(wnd, &r) && ::IntersectRect(&met, &r, &screenArea);
}

}  // namespace

namespace {

// A window tree read in one enumeration: each window's direct children in the system's order (topmost first).
// Reading it costs one query to the window system per window; a tree whose windows all carry a chain and
// belong to this thread is kept and read again only when WindowTreeGeneration says its shape may have
// changed, so that rendering a small area costs what that area covers, not one query per window.
class WindowTree {
public:
    explicit WindowTree(HWND top) : cacheable_(ChainSize(top) > 0) {
        ::EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(this));
    }
    // Children of parent, topmost first.
    const std::vector<HWND>& ChildrenOf(HWND parent) const {
        static const std::vector<HWND> none;
        auto it = children_.find(parent);
        return it == children_.end() ? none : it->second;
    }
    // Whether every window's changes of place in the tree reach WindowTreeGeneration.
    bool Cacheable() const { return cacheable_; }
    // Every listed window still exists under the parent it was listed under.
    bool StillHolds() const {
        for (const auto& entry : children_)
            for (HWND child : entry.second)
                if (!::IsWindow(child) || ::GetAncestor(child, GA_PARENT) != entry.first) return false;
        return true;
    }

private:
    static BOOL CALLBACK Collect(HWND wnd, LPARAM self) {
        auto* tree = reinterpret_cast<WindowTree*>(self);
        tree->children_[::GetAncestor(wnd, GA_PARENT)].push_back(wnd);
        if (tree->cacheable_ && (ChainSize(wnd) == 0 || ::GetWindowThreadProcessId(wnd, nullptr) != ::GetCurrentThreadId()))
            tree->cacheable_ = false;
        return TRUE;
    }
    std::unordered_map<HWND, std::vector<HWND>> children_;
    bool cacheable_;
};

// The tree under top: the kept one while it holds, otherwise read anew (and kept when it may be). Shared,
// because painting runs other windows' code, which may change a tree and drop what is kept.
std::shared_ptr<const WindowTree> TreeOf(HWND top) {
    static auto* kept = new std::unordered_map<HWND, std::shared_ptr<const WindowTree>>;
    static unsigned keptGeneration = 0;
    if (keptGeneration != WindowTreeGeneration()) {
        kept->clear();
        keptGeneration = WindowTreeGeneration();
    }
    auto it = kept->find(top);
    if (it != kept->end() && it->second->StillHolds()) return it->second;
    auto tree = std::make_shared<const WindowTree>(top);
    if (tree->Cacheable() && keptGeneration == WindowTreeGeneration())
        (*kept)[top] = tree;
    else
        kept->erase(top);
    return tree;
}

void PaintChildren(const WindowTree& tree, HWND parent, const RECT& screenArea, HDC surface) {
    if (!Meets(parent, screenArea)) return;
    const std::vector<HWND>& children = tree.ChildrenOf(parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // bottom-most first
        HWND child = *it;
        if (!::IsWindow(child) || !(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) || !Meets(child, screenArea))
            continue;
        bool goOn = false;
        PaintOne(child, screenArea, surface, &goOn);
        if (goOn) PaintChildren(tree, child, screenArea, surface);
    }
}

}  // namespace

void RenderTree(HWND wnd, const RECT& screenArea, HDC* surface) {
    if (!Meets(wnd, screenArea)) return;
    if (!*surface)
        *surface = CreateSurfaceDC(nullptr, screenArea.right - screenArea.left, screenArea.bottom - screenArea.top);
    if (!*surface) return;
    bool goOn = false;
    PaintOne(wnd, screenArea, *surface, &goOn);
    if (goOn) RenderChildren(wnd, screenArea, surface);
}

void RenderChildren(HWND parent, const RECT& screenArea, HDC* surface) {
    if (!*surface || !Meets(parent, screenArea)) return;
    const std::shared_ptr<const WindowTree> tree = TreeOf(parent);
    PaintChildren(*tree, parent, screenArea, *surface);
}

TSubHdc::TSubHdc() { typeId = SUB_HDC; }

TSubHdc::~TSubHdc() = default;

bool TSubHdc::IsRoot() const { return TGetRoot(hwnd) == hwnd; }

BOOL TSubHdc::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const StillAttached alive(this);  // the base's focus change runs other windows' code
    if (TSub::PreFilter(msg, wParam, lParam, result)) return 1;
    if (!alive()) return 0;
    switch (msg) {
    case 0x00AE:  // visual-styles caption and frame drawing
    case 0x00AF:
        if (TIsLayered(hwnd)) return 0;
        *result = 0;
        return 1;
    case TM_INVALIDATE: {
        HWND source = ::IsWindow(reinterpret_cast<HWND>(wParam)) ? reinterpret_cast<HWND>(wParam) : hwnd;
        RECT rect = lParam ? *reinterpret_cast<const RECT*>(lParam) : RECT{};
        if (::IsRectEmpty(&rect)) rect = WindowRectInClient(source);
        AddDirty(source, rect);
        *result = 1;
        return 1;
    }
    case TM_PAINT: {
        HWND target = ::IsWindow(reinterpret_cast<HWND>(wParam)) ? reinterpret_cast<HWND>(wParam) : hwnd;
        RECT rect = lParam ? *reinterpret_cast<const RECT*>(lParam) : RECT{};
        if (::IsRectEmpty(&rect)) rect = WindowRectInClient(target);
        Present(target, rect);
        *result = 1;
        return 1;
    }
    case TM_REDRAWALL:
        *result = RedrawAll(wParam);
        return 1;
    case TM_PAINTTREE:
        if (!lParam) return 0;
        {
            auto* request = reinterpret_cast<TPaintRequest*>(lParam);
            *result = PaintTree(request->area, &request->hdc, request->childrenOnly);
        }
        return 1;
    default:
        return 0;
    }
}

void TSubHdc::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // WM_NCDESTROY deletes this object in the base's work; so may a handler that destroys the window.
    const StillAttached alive(this);
    TSub::PostDispatch(msg, wParam, lParam, result);
    if (msg == WM_NCDESTROY || !alive()) return;
    // A window shown or hidden keeps no picture on the screen the next presentation could add to.
    if (msg == WM_SHOWWINDOW ||
        (msg == WM_WINDOWPOSCHANGED && lParam &&
         (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))))
        ForgetShown();
    if (TIsLayered(hwnd)) return;
    // The system may have painted over the frame.
    if (msg == WM_MOUSEACTIVATE || msg == WM_NCACTIVATE ||
        (msg == WM_NCHITTEST && *result >= HTLEFT && *result <= HTBOTTOMRIGHT))
        PresentWhole(hwnd);
    if (!IsRoot()) CoverSystemPainting(msg);
}

// A child control under a root that is not layered is also drawn on the screen by its own procedure: its
// frame (left unpainted, or the system's edges), its face, and its look after a state change, which the
// control draws at once. The composed picture goes over it again: as it stands after the system's paint
// messages, rendered anew after the messages that change what the control shows (a button's check is the
// button skin's, whose state follows the check only after this).
void TSubHdc::CoverSystemPainting(UINT msg) {
    if (!::IsWindowVisible(hwnd)) return;
    switch (msg) {
    case WM_NCPAINT:
    case WM_PAINT:
        PresentWhole(hwnd);
        break;
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
    case BM_SETSTATE:
    case BM_SETSTYLE:
        TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0);
        break;
    default:
        break;
    }
}

// Paints nothing of its own, so it needs no layer surfaces; it paints the window's drawing objects when it
// is the only painter of the chain.
DWORD TSubHdc::PaintToDC(WPARAM, TPaintRequest* request) {
    if (!request) return 0;
    if (!request->hdc || !FirstInChain()) return request->flags;
    for (int pass = 0; pass < 2; ++pass) {
        if (request->flags & (pass == 0 ? TPAINT_NONCLIENT : TPAINT_CLIENT)) continue;
        RECT part, met;
        if (pass == 0)
            part = WindowRectInClient(hwnd);
        else
            ::GetClientRect(hwnd, &part);
        if (::IntersectRect(&met, &part, &request->area)) CoreDrawPaint(request->hdc, hwnd, pass, request->area);
    }
    return request->flags;
}

void TSubHdc::OnSize(UINT, int, int) {
    CoreDrawRelayout(hwnd);
    UpdateRect();
}

BOOL TSubHdc::OnAttach() {
    ResetSurface();
    return 1;
}

void TSubHdc::UpdateRect() {
    if (::IsIconic(hwnd)) return;
    const bool root = IsRoot();
    if (root) ResetSurface();
    TResetWndRgn(hwnd);
    TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0);
    if (root) CoreShadowRebuild(hwnd);
    ::GetWindowRect(hwnd, &windowRect);
}

int TSubHdc::PaintTree(RECT area, HDC* target, BOOL childrenOnly) {
    RECT screen = area;
    TClientToScreen(&screen, hwnd);
    if (childrenOnly)
        RenderChildren(hwnd, screen, target);
    else
        RenderTree(hwnd, screen, target);
    return 1;
}

void TSubHdc::ResetSurface() {
    if (!IsRoot()) {
        surface_.reset();  // a window that became a child keeps no surface
        return;
    }
    RECT w = {};
    ::GetWindowRect(hwnd, &w);
    surface_.reset(CreateSurfaceDC(nullptr, w.right - w.left, w.bottom - w.top));
    ForgetShown();
}

LRESULT TSubHdc::AddDirty(HWND source, RECT rect) {
    HWND root = TGetRoot(hwnd);
    if (root && root != hwnd)  // the root converts from the source's coordinates itself
        return ::SendMessageW(root, TM_INVALIDATE, reinterpret_cast<WPARAM>(source), reinterpret_cast<LPARAM>(&rect));
    RECT r = rect;  // to the root's client coordinates
    if (source != hwnd && ::IsWindow(source)) {
        TClientToScreen(&r, source);
        TScreenToClient(hwnd, &r);
    }
    RECT screen = r;
    TClientToScreen(&screen, hwnd);
    HDC made = nullptr;
    RenderTree(hwnd, screen, &made);
    raii::SurfaceDc scratch(made);
    if (scratch) {
        if (!surface_) ResetSurface();
        RECT w = WindowRectInClient(hwnd);
        ::BitBlt(surface_.get(), r.left - w.left, r.top - w.top, r.right - r.left, r.bottom - r.top, scratch.get(), 0,
                 0, SRCCOPY);
        const RECT put = {r.left - w.left, r.top - w.top, r.right - w.left, r.bottom - w.top};
        ::UnionRect(&unshown_, &unshown_, &put);
    }
    return 1;
}

LRESULT TSubHdc::AddDirtyRect(RECT rect) { return AddDirty(hwnd, rect); }

LRESULT TSubHdc::AddDirtyWhole() { return AddDirtyRect(WindowRectInClient(hwnd)); }

int TSubHdc::RedrawAll(WPARAM) {
    TDoInvalidateAndPaint(hwnd, 0, 0, 0, 0);
    return 1;
}

BOOL TSubHdc::Present(HWND wnd, RECT rect) {
    if (!::IsWindow(wnd) || ::IsIconic(wnd)) return 0;
    const RECT wr = WindowRectInClient(wnd);
    if (wr.right <= wr.left || wr.bottom <= wr.top) return 0;
    if (::IsRectEmpty(&rect)) rect = wr;
    HWND root = TGetRoot(hwnd);
    if (root && root != hwnd)
        return ::SendMessageW(root, TM_PAINT, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&rect)) != 0;
    if (!surface_) ResetSurface();
    if (!surface_) return 0;

    if (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) {
        RECT w;
        ::GetWindowRect(hwnd, &w);
        POINT pos = {w.left, w.top}, source = {0, 0};
        SIZE size = {w.right - w.left, w.bottom - w.top};
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
        UPDATELAYEREDWINDOWINFO info = {sizeof(info), nullptr, &pos, &size, surface_.get(), &source, 0, &bf,
                                        ULW_ALPHA, nullptr};
        // From the whole surface; while the window keeps its place, size and alpha only the part rendered
        // since the last update is marked dirty, since the system copies just that part.
        RECT dirty = unshown_;
        if (::EqualRect(&w, &shownAt_) && shownAlpha_ == alpha) info.prcDirty = &dirty;
        if (::UpdateLayeredWindowIndirect(hwnd, &info) && ::IsWindowVisible(hwnd)) {
            shownAt_ = w;
            shownAlpha_ = alpha;
            unshown_ = RECT{};
        } else {
            ForgetShown();
        }
        return 1;
    }

    // A point of wnd (client coordinates) + shift = the same point in the surface.
    RECT cr;
    ::GetClientRect(wnd, &cr);
    const RECT rootWindow = WindowRectInClient(hwnd);
    POINT origin = {0, 0};
    ::MapWindowPoints(wnd, hwnd, &origin, 1);
    const int sx = origin.x - rootWindow.left, sy = origin.y - rootWindow.top;

    RECT x;
    const bool hasFrame = wr.right - wr.left != cr.right - cr.left || wr.bottom - wr.top != cr.bottom - cr.top;
    if (!::IsRectEmpty(&cr) && hasFrame && ::IntersectRect(&x, &rect, &wr)) {
        RECT inner;
        bool insideClient = ::IntersectRect(&inner, &x, &cr) && ::EqualRect(&inner, &x);
        if (!insideClient) {
            raii::WindowFrameDc dc(wnd);
            raii::Region frame(::CreateRectRgn(0, 0, wr.right - wr.left, wr.bottom - wr.top));
            raii::Region client(::CreateRectRgn(cr.left - wr.left, cr.top - wr.top, cr.right - wr.left, cr.bottom - wr.top));
            if (dc && frame && client) {
                ::CombineRgn(frame.get(), frame.get(), client.get(), RGN_DIFF);
                ::SelectClipRgn(dc.get(), frame.get());
                ::BitBlt(dc.get(), x.left - wr.left, x.top - wr.top, x.right - x.left, x.bottom - x.top, surface_.get(),
                         x.left + sx, x.top + sy, SRCCOPY);
                ::SelectClipRgn(dc.get(), nullptr);
            }
        }
    }
    // Only pixels the surface holds: a blend from outside the bitmap would fail as a whole.
    SIZE held = {};
    SurfaceBits(surface_.get(), &held);
    RECT inSurface = {-sx, -sy, held.cx - sx, held.cy - sy};  // the surface in wnd's client coordinates
    RECT z;
    if (!::IsRectEmpty(&cr) && ::IntersectRect(&z, &rect, &cr) && ::IntersectRect(&z, &z, &inSurface)) {
        raii::WindowDc dc(wnd);
        if (dc)
            TAlphaBlend2(dc.get(), z.left, z.top, z.right - z.left, z.bottom - z.top, surface_.get(), z.left + sx,
                            z.top + sy, 255);
    }
    return 1;
}

void TSubHdc::PresentWhole(HWND wnd) {
    if (::IsWindow(wnd)) Present(wnd, WindowRectInClient(wnd));
}
