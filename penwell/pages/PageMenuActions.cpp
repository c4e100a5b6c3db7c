// The page menu's program actions, installed by the shell at start-up.
#include "PageMenuActions.h"

namespace {
PageMenuActions g_actions;
std::wstring g_queuedBook;
}

void SetPageMenuActions(const PageMenuActions& actions) { g_actions = actions; }
const PageMenuActions& GetPageMenuActions() { return g_actions; }

void QueueBookSwitch(const std::wstring& name) { g_queuedBook = name; }

void RunQueuedBookSwitch() {
    const std::wstring name = g_queuedBook;
    g_queuedBook.clear();
    if (!name.empty() && g_actions.switchToBook) g_actions.switchToBook(name);
}
