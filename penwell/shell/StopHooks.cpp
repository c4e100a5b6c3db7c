// Stop hooks.
#include "StopHooks.h"

#include <utility>
#include <vector>

namespace {

struct Hook {
    int id;
    std::function<void()> run;
};

std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
int g_nextId = 1;

}  // namespace

int AddStopHook(std::function<void()> hook) {
    const int id = g_nextId++;
    Hooks().push_back(Hook{id, std::move(hook)});
    return id;
}

void RemoveStopHook(int id) {
    std::vector<Hook>& hooks = Hooks();
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        if (it->id == id) {
            hooks.erase(it);
            return;
        }
}

void RunStopHooks() {
    // A hook may add or remove hooks: each is taken out before it runs.
    while (!Hooks().empty()) {
        Hook hook = std::move(Hooks().front());
        Hooks().erase(Hooks().begin());
        if (hook.run) hook.run();
    }
}
