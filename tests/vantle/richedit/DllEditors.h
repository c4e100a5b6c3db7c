// Editors of the built Vantle.dll, reached only through its exports by ordinal: the library is loaded
// once per test process (its creation hook stays installed), hosts and editors are windows of the test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ProgramDir.h"
#include "Raii.h"
#include "VantleApi.h"

namespace dlleditors {

inline HMODULE Vantle() {
    static HMODULE module = ::LoadLibraryW(ProgramDirFile(L"Vantle.dll").c_str());
    return module;
}

// The export of this ordinal, typed as the declaration of the same name.
template <typename F>
F Export(WORD ordinal) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(Vantle(), MAKEINTRESOURCEA(ordinal))));
}
#define VANTLE_EXPORT(name, ordinal) dlleditors::Export<decltype(&name)>(ordinal)

inline const wchar_t* PlainClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc = {sizeof(wc)};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DllEditorHost";
        ::RegisterClassExW(&wc);
        // Windows of this class in this module become the library's editors through its creation hook.
        wc.lpszClassName = L"TRichEdit";
        ::RegisterClassExW(&wc);
        registered = true;
    }
    return L"DllEditorHost";
}

class DllEditorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Vantle() != nullptr);
        auto subApp = VANTLE_EXPORT(TSubApp, 1);
        ASSERT_TRUE(subApp && subApp(nullptr));
        PlainClass();
        host_.reset(::CreateWindowExW(0, L"DllEditorHost", L"host", WS_POPUP, 0, 0, 480, 360, nullptr, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host_);
        VANTLE_EXPORT(TSubWndAddType, 3)(host_.get(), 2);  // the host composes its children
    }
    // An editor window of the library, child of the host.
    HWND Editor() {
        return ::CreateWindowExW(0, L"TRichEdit", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 200,
                                 host_.get(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    std::wstring Text(HWND e) {
        const int n = VANTLE_EXPORT(TRichEditGetLength, 1321)(e);
        std::wstring text(static_cast<size_t>(n) + 1, L'?');
        VANTLE_EXPORT(TRichEditGetText, 1322)(e, &text[0], n + 1);
        text.resize(static_cast<size_t>(n));
        return text;
    }
    void Insert(HWND e, const wchar_t* text) { VANTLE_EXPORT(TRichEditInsertText, 1307)(e, text); }
    // Ctrl+A in the editor.
    static void HoldCtrlForSelectAll(HWND e) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        ::SetKeyboardState(keys);
        ::SendMessageW(e, WM_KEYDOWN, 'A', 1);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
        ::SetKeyboardState(keys);
    }
    raii::Window host_;
};

}  // namespace dlleditors
