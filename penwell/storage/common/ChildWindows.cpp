/*
 * Gathers windows through an enumeration callback that receives its search settings and result
 * list by pointer.
 */
#include "ChildWindows.h"

namespace {

struct Search {
    HWND parent;
    bool allLevels;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND wnd, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    // EnumChildWindows visits descendants of every level, so direct children are recognised by
    // their parent.
    if (s->allLevels || ::GetParent(wnd) == s->parent) s->found.push_back(wnd);
    return TRUE;
}

}  // namespace

void GetChildWindows(std::vector<HWND>& list, HWND parent, bool allLevels) {
    if (!::IsWindow(parent)) return;
    Search s{parent, allLevels, {}};
    ::EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&s));
    list.insert(list.begin(), s.found.begin(), s.found.end());
}
