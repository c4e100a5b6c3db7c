// The subclassing core: window chains, the shared window procedure and the default behaviour of TSub.
#include "TSub.h"

#include "GdiplusUtils.h"

#include <objidl.h>
#include <gdiplus.h>
#include <windowsx.h>

#include <algorithm>
#include <unordered_map>

#include "PaintHooks.h"
#include "Surface.h"
#include "VantleApi.h"
#include "WindowUtils.h"
#include "Raii.h"

namespace {

// The library-wide registries; user-interface thread only.
struct Registry {
    std::unordered_map<HWND, std::vector<TSub*>> chains;  // ascending typeId, one object per typeId
    std::unordered_map<HWND, WNDPROC> procs;              // procedure in place before the first attach
    std::unordered_map<HWND, TSub*> last;                 // last object whose OnAttach recorded itself
    unsigned detaches = 0;                                // grows with every Detach
    unsigned treeGeneration = 0;                          // grows with every change of a tree's shape
};

Registry& Reg() {
    static Registry* r = new Registry;  // outlives every static destructor that may still detach
    return *r;
}


// A pass's private copy of a chain; short chains need no allocation.
class ChainCopy {
public:
    bool Take(HWND wnd) {
        auto it = Reg().chains.find(wnd);
        if (it == Reg().chains.end() || it->second.empty()) return false;
        const std::vector<TSub*>& chain = it->second;
        n_ = chain.size();
        if (n_ <= kSmall) {
            std::copy(chain.begin(), chain.end(), small_);
            data_ = small_;
        } else {
            big_ = chain;
            data_ = big_.data();
        }
        return true;
    }
    size_t size() const { return n_; }
    TSub* operator[](size_t i) const { return data_[i]; }

private:
    static constexpr size_t kSmall = 16;
    TSub* small_[kSmall];
    std::vector<TSub*> big_;
    TSub** data_ = nullptr;
    size_t n_ = 0;
};

bool InChain(HWND wnd, const TSub* sub) {
    auto it = Reg().chains.find(wnd);
    if (it == Reg().chains.end()) return false;
    return std::find(it->second.begin(), it->second.end(), sub) != it->second.end();
}

// An object is called only while it is still in the chain: an earlier object of the same pass may have
// detached (and deleted) it, or destroyed the window.
bool StillThere(HWND wnd, const TSub* sub, unsigned detachesAtCopy) {
    return Reg().detaches == detachesAtCopy || InChain(wnd, sub);
}

// Drops whatever is left of a window at its WM_NCDESTROY: objects that did not leave by themselves,
// and the saved procedure.
void DropWindow(HWND wnd) {
    for (;;) {
        auto it = Reg().chains.find(wnd);
        if (it == Reg().chains.end() || it->second.empty()) break;
        Detach(wnd, it->second.back());
    }
    Reg().chains.erase(wnd);
    Reg().last.erase(wnd);
    auto p = Reg().procs.find(wnd);
    if (p != Reg().procs.end()) {
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC)) == TSubWndProc)
            ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(p->second));
        Reg().procs.erase(p);
    }
}

HINSTANCE ModuleOfCode() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&TSubWndProc), &module);
    return module;
}

// Messages by which a window with a chain learns that its tree changed shape: a child came or went, the window
// itself is made or destroyed, or it moved in the z-order (which is also how a new parent takes it).
bool ChangesTree(UINT msg, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
    case WM_PARENTNOTIFY:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return true;
    case WM_WINDOWPOSCHANGED:
        return !lParam || !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER);
    default:
        return false;
    }
}

}  // namespace

unsigned WindowTreeGeneration() { return Reg().treeGeneration; }

void WindowTreeChanged() { ++Reg().treeGeneration; }

LRESULT CALLBACK TSubWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (ChangesTree(msg, lParam)) WindowTreeChanged();
    LRESULT result = 0;
    BOOL handled = 0;
    {
        ChainCopy copy;
        if (copy.Take(wnd)) {
            unsigned detaches = Reg().detaches;
            for (size_t i = copy.size(); i-- > 0;)
                if (StillThere(wnd, copy[i], detaches)) handled |= copy[i]->PreFilter(msg, wParam, lParam, &result);
        }
    }
    if (!handled) {
        auto p = Reg().procs.find(wnd);
        WNDPROC saved = p != Reg().procs.end() ? p->second : nullptr;
        result = saved ? ::CallWindowProcW(saved, wnd, msg, wParam, lParam) : ::DefWindowProcW(wnd, msg, wParam, lParam);
        ChainCopy copy;
        if (copy.Take(wnd)) {
            unsigned detaches = Reg().detaches;
            for (size_t i = copy.size(); i-- > 0;)
                if (StillThere(wnd, copy[i], detaches)) copy[i]->PostDispatch(msg, wParam, lParam, &result);
        }
    }
    if (msg == WM_NCDESTROY) DropWindow(wnd);
    return result;
}

StillAttached::StillAttached(const TSub* sub) : sub_(sub), wnd_(sub->hwnd), detaches_(Reg().detaches) {}

bool StillAttached::operator()() const { return StillThere(wnd_, sub_, detaches_); }

void Detach(HWND wnd, TSub* sub) {
    auto it = Reg().chains.find(wnd);
    if (it == Reg().chains.end()) return;
    std::vector<TSub*>& chain = it->second;
    auto pos = std::find(chain.begin(), chain.end(), sub);
    if (pos == chain.end()) return;
    chain.erase(pos);
    ++Reg().detaches;
    ++Reg().treeGeneration;
    auto last = Reg().last.find(wnd);
    if (last != Reg().last.end() && last->second == sub) Reg().last.erase(last);
    if (chain.empty()) {
        Reg().chains.erase(it);
        // Give the window its own procedure back, unless someone subclassed it after us.
        auto p = Reg().procs.find(wnd);
        if (p != Reg().procs.end() &&
            reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC)) == TSubWndProc) {
            ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(p->second));
            Reg().procs.erase(p);
        }
    }
    delete sub;
}

TSub* FindSub(HWND wnd, UINT typeId) {
    auto it = Reg().chains.find(wnd);
    if (it == Reg().chains.end()) return nullptr;
    for (TSub* s : it->second)
        if (s->typeId == typeId) return s;
    return nullptr;
}

size_t ChainSize(HWND wnd) {
    auto it = Reg().chains.find(wnd);
    return it == Reg().chains.end() ? 0 : it->second.size();
}

TSub* LastAttachedSub(HWND wnd) {
    auto it = Reg().last.find(wnd);
    return it == Reg().last.end() ? nullptr : it->second;
}

void UpdateChain(HWND wnd) {
    ChainCopy copy;
    if (!copy.Take(wnd)) return;
    unsigned detaches = Reg().detaches;
    for (size_t i = 0; i < copy.size(); ++i)
        if (StillThere(wnd, copy[i], detaches)) copy[i]->UpdateRect();
}

void RepaintAllTopWindows() {
    std::vector<HWND> wnds;
    wnds.reserve(Reg().chains.size());
    for (const auto& entry : Reg().chains) wnds.push_back(entry.first);
    for (HWND w : wnds)
        if (::IsWindow(w) && ::IsWindowVisible(w) && !(::GetWindowLongW(w, GWL_STYLE) & WS_CHILD))
            TDoInvalidateAndPaint(w, 0, 0, 0, 0);
}

// ---- TSub ----

TSub::TSub() { EnsureGdiplus(); }

// GDI+ stays up until the process ends: drawing objects of destroyed windows still hold GDI+ images,
// and shutting it down at the library's exit would run under the loader lock.
TSub::~TSub() = default;

BOOL TSub::Create(const wchar_t* windowName, DWORD exStyle, DWORD style, int x, int y, int width, int height,
                  HWND parent, const wchar_t* className) {
    HINSTANCE module = ModuleOfCode();
    if (!TRegisterClass(className, module, ::DefWindowProcW)) return FALSE;
    HWND wnd = ::CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, nullptr,
                                 module, nullptr);
    if (!wnd) return FALSE;
    Attach(wnd, TSubWndProc);
    return hwnd != nullptr;
}

BOOL TSub::PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_MOVE: {
        RECT now;
        ::GetWindowRect(hwnd, &now);
        bool sameSize = now.right - now.left == windowRect.right - windowRect.left &&
                        now.bottom - now.top == windowRect.bottom - windowRect.top;
        windowRect = now;
        if (sameSize) return 0;
        *result = 1;
        return 1;
    }
    case WM_SETCURSOR:
        return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam), result);
    case WM_LBUTTONDOWN:
        // A click gives the window the focus, which would activate its root: not for a root that never takes
        // the activation (a pop-up serving a window being typed into).
        if (!(::GetWindowLongPtrW(::GetAncestor(hwnd, GA_ROOT), GWL_EXSTYLE) & WS_EX_NOACTIVATE)) ::SetFocus(hwnd);
        return 0;
    default:
        return 0;
    }
}

// The bookkeeping after a handler runs only while the object survived it: a handler may destroy the window,
// which deletes the object.
void TSub::PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const StillAttached alive(this);
    switch (msg) {
    case WM_MOUSEMOVE:
        if (!trackingClient) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, hwnd, 33};
            ::TrackMouseEvent(&tme);
            trackingClient = 1;
        }
        OnMouseMove(static_cast<UINT>(wParam), x, y);
        break;
    case WM_NCMOUSEMOVE:
        if (!trackingNonClient) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE | TME_NONCLIENT, hwnd, 33};
            ::TrackMouseEvent(&tme);
            trackingNonClient = 1;
        }
        OnNcMouseMove(static_cast<UINT>(wParam), x, y);
        break;
    case WM_MOUSEHOVER:
        OnMouseHover(static_cast<UINT>(wParam), x, y);
        if (!alive()) break;
        trackingClient = 0;
        hovering = 1;
        break;
    case WM_NCMOUSEHOVER:
        OnNcMouseHover(static_cast<UINT>(wParam), x, y);
        if (!alive()) break;
        trackingClient = 0;
        hovering = 1;
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        if (!alive()) break;
        trackingNonClient = trackingClient = hovering = 0;
        break;
    case WM_NCMOUSELEAVE:
        trackingNonClient = trackingClient = hovering = 0;
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), x, y);
        if (alive()) leftDown = 1;
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), x, y);
        if (alive()) leftDown = 0;
        break;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        if (alive()) ::GetWindowRect(hwnd, &windowRect);
        break;
    case TM_PAINTTODC:
        if (lParam && static_cast<LONG>(*result) < 3) {
            auto* request = reinterpret_cast<TPaintRequest*>(lParam);
            request->flags = static_cast<DWORD>(*result);
            PaintToDC(wParam, request);
        }
        break;
    case WM_MOVE: OnMove(x, y); break;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), x, y); break;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), x, y); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), x, y); break;
    case WM_TIMER: OnTimer(wParam); break;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_NCHITTEST: OnNcHitTest(x, y, result); break;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(static_cast<UINT>(wParam), x, y); break;
    case WM_NCLBUTTONUP: OnNcLButtonUp(static_cast<UINT>(wParam), x, y); break;
    case WM_NCCALCSIZE: OnNcCalcSize(wParam, lParam); break;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<HWND>(wParam)); break;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); break;
    case WM_NCDESTROY: OnNcDestroy(); break;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam) != 0);
        break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), x, y);
        break;
    default:
        break;
    }
}

void TSub::OnNcDestroy() { Detach(hwnd, this); }

DWORD TSub::PaintToDC(WPARAM, TPaintRequest* request) {
    if (!request) return 0;
    if (!request->hdc) return request->flags;
    const RECT area = request->area;
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    const bool first = FirstInChain();
    for (int pass = 0; pass < 2; ++pass) {
        if (request->flags & (pass == 0 ? TPAINT_NONCLIENT : TPAINT_CLIENT)) continue;
        RECT part;
        if (pass == 0) {
            ::GetWindowRect(hwnd, &part);
            TScreenToClient(hwnd, &part);
        } else {
            ::GetClientRect(hwnd, &part);
        }
        RECT met;
        if (!::IntersectRect(&met, &part, &area)) continue;
        // Only one object of the chain paints the window's drawing objects, so that none is painted twice.
        if (first) CoreDrawPaint(request->hdc, hwnd, pass, area);
        raii::SurfaceDc layer(CreateSurfaceDC(nullptr, aw, ah));
        if (!layer) continue;
        TPaintContext ctx = {layer.get(), met};
        if (pass == 0)
            DrawNonClient(area, &ctx);
        else
            DrawClient(area, &ctx);
        const int ox = met.left - area.left, oy = met.top - area.top;
        TAlphaBlend2(request->hdc, ox, oy, met.right - met.left, met.bottom - met.top, layer.get(), ox, oy, 255);
    }
    return request->flags;
}

BOOL TSub::OnAttach() {
    Reg().last[hwnd] = this;
    return 1;
}

void TSub::UpdateRect() { ::GetWindowRect(hwnd, &windowRect); }

BOOL TSub::Attach(HWND wnd, WNDPROC proc) {
    if (!::IsWindow(wnd)) return 0;
    std::vector<TSub*>& chain = Reg().chains[wnd];
    for (TSub* s : chain)
        if (s->typeId == typeId) return 0;
    auto pos = std::find_if(chain.begin(), chain.end(), [this](TSub* s) { return s->typeId > typeId; });
    chain.insert(pos, this);
    ++Reg().treeGeneration;
    hwnd = wnd;
    if (Reg().procs.find(wnd) == Reg().procs.end()) {
        auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC));
        if (current != proc) {
            auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
            Reg().procs[wnd] = old;
        }
    }
    OnAttach();
    ::GetWindowRect(wnd, &windowRect);
    return 1;
}

void TSub::SetDrawState(UINT mask) {
    for (int id : drawIds) CoreDrawSetState(id, mask);
}

bool TSub::FirstInChain() const {
    auto it = Reg().chains.find(hwnd);
    return it != Reg().chains.end() && !it->second.empty() && it->second.front() == this;
}
