// Automatic attaching: the per-thread creation hook, the class-name table and the behaviour bits.
#include <windows.h>

#include <set>

#include "TSub.h"
#include "TSubHdc.h"
#include "TSubAdap.h"
#include "TSubBB.h"
#include "TSubMoveSize.h"
#include "TSubShadow.h"
#include "TSubTipS.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TDateTimeCtrl.h"
#include "TEdit.h"
#include "TProgressCtrl.h"
#include "TSliderCtrl.h"
#include "TSpinButtonCtrl.h"
#include "TStatic.h"
#include "TWnd.h"

namespace {

std::set<HINSTANCE>& AutoSkinModules() {
    static std::set<HINSTANCE>* modules = new std::set<HINSTANCE>;
    return *modules;
}

HHOOK g_creationHook = nullptr;

// Class names and the skin each row attaches. A row whose skin is not built yet has no factory and
// attaches nothing; each skin is wired here, in its row, when it lands.
struct SkinRow {
    const wchar_t* names[8];
    SubFactory create;
    bool dialogType;  // also a shadow for top-level windows and grips for sizable ones
};

SkinRow g_skinRows[] = {
    {{L"Button"}, NewTButton, false},
    {{L"Static"}, NewTStatic, false},
    {{L"Edit"}, NewTEdit, false},
    {{L"msctls_trackbar32"}, NewTSliderCtrl, false},
    {{L"#32770", L"AfxWnd90ud", L"AfxWnd90sud", L"AfxWnd90u", L"AfxWnd90su", L"TipWnd", L"TView", L"TWndBB"},
     NewTWnd, true},                           // TWnd
    {{L"COMBOBOX"}, NewTComboBox, false},
    {{L"ComboLBox"}, NewTComboLBox, false},
    {{L"msctls_progress32"}, NewTProgressCtrl, false},
    {{L"SysDateTimePick32"}, NewTDateTimeCtrl, false},
    {{L"msctls_updown32"}, NewTSpinButtonCtrl, false},
    {{L"TRichEdit"}, nullptr, false},          // TRichEdit: bound by the rich-text library at start
};

TSub* NewPlainSub() { return new TSub; }
TSub* NewSubHdc() { return new TSubHdc; }

// The behaviour of each TSubWndAddType bit, in the order the bits are tested. A behaviour that is not
// built yet has no factory; each is wired here, in its row, when it lands.
struct BehaviourRow {
    UINT bit;
    SubFactory create;
};

BehaviourRow g_behaviourRows[] = {
    {1, NewPlainSub},
    {2, NewSubHdc},
    {8, NewSubMoveSize},
    {4, NewSubShadow},
    {32, NewSubAdap},
    {64, NewSubBB},
    {128, NewSubTipS},
};

SkinRow* FindRow(const wchar_t* className) {
    for (SkinRow& row : g_skinRows)
        for (const wchar_t* name : row.names)
            if (name && ::lstrcmpiW(name, className) == 0) return &row;
    return nullptr;
}

bool AttachNew(HWND wnd, SubFactory create) {
    if (!create) return false;
    TSub* sub = create();
    if (!sub) return false;
    if (!sub->Attach(wnd, TSubWndProc)) {
        delete sub;
        return false;
    }
    return true;
}

LRESULT CALLBACK TSubCbtHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND || code == HCBT_DESTROYWND) WindowTreeChanged();  // also windows without a chain
    if (code == HCBT_CREATEWND && lParam) {
        auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        HWND wnd = reinterpret_cast<HWND>(wParam);
        if (create->lpcs && ::IsWindow(wnd) && AutoSkinModules().count(create->lpcs->hInstance)) TSubWnd(wnd);
    }
    return ::CallNextHookEx(g_creationHook, code, wParam, lParam);
}

// The module of the code that called the export (the caller's return address lies in it).
HINSTANCE ModuleAt(void* address) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module))
        return ::GetModuleHandleW(nullptr);
    return module;
}

}  // namespace

BOOL BindSkin(const wchar_t* className, SubFactory factory) {
    SkinRow* row = className ? FindRow(className) : nullptr;
    if (!row) return FALSE;
    row->create = factory;
    return TRUE;
}

BOOL BindBehaviour(UINT bit, SubFactory factory) {
    for (BehaviourRow& row : g_behaviourRows)
        if (row.bit == bit) {
            row.create = factory;
            return TRUE;
        }
    return FALSE;
}

void AddAutoSkinModule(HINSTANCE module) { AutoSkinModules().insert(module); }

void ExitSubclassing() {
    if (g_creationHook) {
        ::UnhookWindowsHookEx(g_creationHook);
        g_creationHook = nullptr;
    }
}

__attribute__((noinline)) BOOL TSubApp(HINSTANCE hookModule) {
    AutoSkinModules().insert(ModuleAt(__builtin_return_address(0)));
    if (!g_creationHook)
        g_creationHook = ::SetWindowsHookExW(WH_CBT, TSubCbtHookProc, hookModule, ::GetCurrentThreadId());
    return g_creationHook != nullptr;
}

BOOL TSubWnd(HWND wnd) {
    if (!::IsWindow(wnd)) return 0;
    wchar_t className[513] = {};
    ::GetClassNameW(wnd, className, 513);
    SkinRow* row = FindRow(className);
    if (!row || !AttachNew(wnd, row->create)) return 0;
    TSubWndAddType(wnd, SUB_HDC);
    if (row->dialogType) {
        LONG style = ::GetWindowLongW(wnd, GWL_STYLE);
        if (!(style & WS_CHILD)) TSubWndAddType(wnd, SUB_SHADOW);
        if (style & WS_THICKFRAME) TSubWndAddType(wnd, SUB_MOVESIZE);
    }
    return 1;
}

int TSubWndAddType(HWND wnd, UINT bits) {
    for (const BehaviourRow& row : g_behaviourRows)
        if (bits & row.bit) AttachNew(wnd, row.create);
    return 1;
}
