// Base of every skin and behaviour object that the library hangs on a window, and the core around it.
#pragma once
#include <windows.h>

#include <vector>

#include "VantleApi.h"

// What a skin's own non-client and client painting receives.
struct TPaintContext {
    HDC dc;     // transparent surface as large as the painted area; (0, 0) is the area's top-left corner
    RECT clip;  // part of the area this call covers, in the window's client coordinates
};

// Kinds of objects in a chain (typeId); a behaviour keeps its TSubWndAddType bit.
enum : UINT {
    SUB_SKIN = 1,
    SUB_HDC = 2,
    SUB_SHADOW = 4,
    SUB_MOVESIZE = 8,
    SUB_ADAP = 32,
    SUB_BB = 64,
    SUB_TIPS = 128,
};

class TSub {
public:
    TSub();
    // Virtual operations in slot order.
    virtual ~TSub();
    virtual BOOL Create(const wchar_t* windowName, DWORD exStyle, DWORD style, int x, int y, int width,
                        int height, HWND parent, const wchar_t* className);
    virtual BOOL PreFilter(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void PostDispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void OnMouseMove(UINT keys, int x, int y) {}
    virtual void OnNcMouseHover(UINT hit, int x, int y) {}
    virtual void OnMove(int x, int y) {}
    virtual void OnRButtonUp(UINT keys, int x, int y) {}
    virtual void OnRButtonDown(UINT keys, int x, int y) {}
    virtual void OnLButtonDown(UINT keys, int x, int y) {}
    virtual void OnLButtonUp(UINT keys, int x, int y) {}
    virtual void OnMouseHover(UINT keys, int x, int y) {}
    virtual void OnLButtonDblClk(UINT keys, int x, int y) {}
    virtual void Reserved1(WPARAM, WPARAM, WPARAM) {}
    virtual void OnMouseLeave() {}
    virtual void OnTimer(UINT_PTR id) {}
    virtual void Reserved2(WPARAM, WPARAM) {}
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags) {}
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) {}
    virtual void OnChar(UINT ch, UINT repeat, UINT flags) {}
    virtual void OnSize(UINT type, int width, int height) {}
    virtual BOOL OnSetCursor(HWND wnd, UINT hit, UINT mouseMsg, LRESULT* result) { return 0; }
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual BOOL Reserved6() { return 0; }
    virtual void OnNcHitTest(int x, int y, LRESULT* result) {}
    virtual void OnNcLButtonDown(UINT hit, int x, int y) {}
    virtual void OnNcLButtonUp(UINT hit, int x, int y) {}
    virtual void OnNcMouseMove(UINT hit, int x, int y) {}
    virtual void OnNcCalcSize(WPARAM wParam, LPARAM lParam) {}
    // The window that lost (gets) the focus; a plain handle until the class library's windows are used here.
    virtual void OnSetFocus(HWND other) {}
    virtual void OnKillFocus(HWND other) {}
    virtual void OnNcDestroy();
    virtual void Reserved7() { OnNcDestroy(); }
    virtual void OnHScroll(UINT code, UINT pos, HWND scrollBar) {}
    virtual void OnVScroll(UINT code, UINT pos, HWND scrollBar) {}
    virtual void OnActivate(UINT state, HWND other, BOOL minimized) {}
    virtual void OnMouseWheel(UINT keys, int distance, int x, int y) {}
    virtual void Reserved8(WPARAM) {}
    virtual DWORD PaintToDC(WPARAM wParam, TPaintRequest* request);
    virtual BOOL OnAttach();
    virtual void DrawNonClient(RECT area, TPaintContext* ctx) {}
    virtual void DrawClient(RECT area, TPaintContext* ctx) {}
    virtual void UpdateRect();
    virtual BOOL Attach(HWND wnd, WNDPROC proc);

    // Passes a state mask to every drawing object whose state follows this object.
    void SetDrawState(UINT mask);

    HWND hwnd = nullptr;
    UINT typeId = SUB_SKIN;
    BOOL trackingClient = 0;
    BOOL trackingNonClient = 0;
    RECT windowRect = {};
    BOOL hovering = 0;
    BOOL leftDown = 0;
    int textDrawId = 0;
    std::vector<int> drawIds;

    TSub(const TSub&) = delete;
    TSub& operator=(const TSub&) = delete;

protected:
    // True when this object is the first (lowest typeId) of its window's chain: it paints the drawing objects.
    bool FirstInChain() const;
};

// Tells, after a call that may have destroyed the window (and with it deleted the object), whether the
// object is still in its window's chain. It never touches the object once taken.
class StillAttached {
public:
    explicit StillAttached(const TSub* sub);
    bool operator()() const;

private:
    const TSub* sub_;
    HWND wnd_;
    unsigned detaches_;
};

// Creates one object for a row of the class table or a bit of TSubWndAddType.
using SubFactory = TSub* (*)();

// The shared window procedure of every subclassed window.
LRESULT CALLBACK TSubWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Removes the object from its window's chain and deletes it; nothing for an object not in the chain.
void Detach(HWND wnd, TSub* sub);

// The object of that kind on the window, or null.
TSub* FindSub(HWND wnd, UINT typeId);
// Number of objects in the window's chain.
size_t ChainSize(HWND wnd);
// A number that changes whenever a window with a chain may have joined or left a window tree, changed its
// place in the z-order, or gained or lost its chain; windows of one tree read once stay valid while it holds.
unsigned WindowTreeGeneration();
void WindowTreeChanged();
// The object whose OnAttach ran last on the window, or null.
TSub* LastAttachedSub(HWND wnd);
// UpdateRect on every object of the window's chain, first to last.
void UpdateChain(HWND wnd);
// TDoInvalidateAndPaint of every visible skinned top-level window.
void RepaintAllTopWindows();

// Puts a module into the set whose new windows are skinned at creation (the library's start step).
void AddAutoSkinModule(HINSTANCE module);
// The library's exit step: removes the creation hook.
void ExitSubclassing();


// Binds the factory of the class-table row holding that class name (later skins, tests); FALSE: no row.
BOOL BindSkin(const wchar_t* className, SubFactory factory);
// Binds the factory of one TSubWndAddType bit (later behaviours, tests); FALSE: not a listed bit.
BOOL BindBehaviour(UINT bit, SubFactory factory);
