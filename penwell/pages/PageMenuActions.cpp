// The page menu's program actions, installed by the shell at start-up.
#include "PageMenuActions.h"

namespace {
PageMenuActions g_actions;
}

void SetPageMenuActions(const PageMenuActions& actions) { g_actions = actions; }
const PageMenuActions& GetPageMenuActions() { return g_actions; }
