// The book switcher: the other books of the data folder in a name list; a choice goes to the page menu.
#include "CDlgMenuDiarySel.h"

#include "FileUtils.h"
#include "PageMenuActions.h"
#include "VantleApi.h"

std::wstring g_ChosenBookName;

namespace {

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring DataFolder() {
    const PageMenuActions& actions = GetPageMenuActions();
    return actions.dataFolder ? actions.dataFolder() : std::wstring();
}

}  // namespace

CDlgMenuDiarySel::CDlgMenuDiarySel() : CDlgMenu(kTemplate, nullptr, false) {}

std::vector<std::wstring> CDlgMenuDiarySel::ListBooks(const std::wstring& folder, const std::wstring& excluded) {
    std::vector<std::wstring> files, names;
    if (folder.empty()) return names;
    ListFiles(folder, L"*.ddb", files);
    for (const std::wstring& path : files) {
        const size_t slash = path.find_last_of(L"\\/");
        const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
        const size_t dot = file.rfind(L'.');
        // The pattern also matches longer extensions through short names: only ".ddb" itself counts.
        if (dot == std::wstring::npos || !SameNoCase(file.substr(dot), L".ddb")) continue;
        const std::wstring name = file.substr(0, dot);
        if (name.empty() || SameNoCase(name, excluded)) continue;
        names.push_back(name);
    }
    return names;
}

bool CDlgMenuDiarySel::OnInitDialog() {
    CDlgMenu::OnInitDialog();
    HWND self = Handle();
    view_.ClearItems();
    for (const std::wstring& name : ListBooks(DataFolder(), excluded_)) view_.AddItem(name, name);
    RECT client;
    ::GetClientRect(self, &client);
    // Rows wrap at the width they are shown in: the list is measured at the menu's width, in a view tall
    // enough that no scroll bar narrows it while it is measured.
    const int width = client.right - client.left;
    int height = 0;
    if (view_.CreateView({0, 0, width, kMeasureHeight}, self, WS_CHILD | WS_VISIBLE)) {
        view_.SelectByName(g_ChosenBookName, true);
        view_.Relayout();
        height = view_.GetTotalHeight();
        if (height > kMeasureHeight) {
            ::SetWindowPos(view_.Handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
            view_.Relayout();
            height = view_.GetTotalHeight();
        }
        ::SetWindowPos(view_.Handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (height > 0) {
        RECT w;
        ::GetWindowRect(self, &w);
        ::SetWindowPos(self, nullptr, 0, 0, w.right - w.left, (w.bottom - w.top) - client.bottom + height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (HWND empty = ::GetDlgItem(self, kEmptyText)) ::ShowWindow(empty, SW_HIDE);
        view_.Relayout();
    }
    return true;
}

void CDlgMenuDiarySel::OnChosen() {
    const std::wstring name = view_.GetNameByKey(view_.GetSelectedKey());
    if (name.empty()) return;
    g_ChosenBookName = name;
    if (OwnerWnd() && ::IsWindow(OwnerWnd()))
        ::PostMessageW(OwnerWnd(), WM_PENWELL_ITEMCHOSEN, reinterpret_cast<WPARAM>(Handle()), 0);
}

LRESULT CDlgMenuDiarySel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PENWELL_ITEMCHOSEN && reinterpret_cast<HWND>(wParam) == view_.Handle() && view_.Handle()) {
        OnChosen();
        return 0;
    }
    return CDlgMenu::WindowProc(msg, wParam, lParam);
}
