// Animation timer ids: the next id and the ids in use, under one lock.
#include "AnimationTimerIds.h"

#include <mutex>
#include <unordered_set>

namespace {
struct State {
    std::mutex lock;
    UINT next = AnimationTimerIds::kFirst;
    std::unordered_set<UINT> used;
};
State& Ids() {
    static State* state = new State();  // outlives every picture, also at process exit
    return *state;
}
UINT After(UINT id) { return id >= AnimationTimerIds::kLast ? AnimationTimerIds::kFirst : id + 1; }
}  // namespace

UINT AnimationTimerIds::Take() {
    State& s = Ids();
    std::lock_guard<std::mutex> hold(s.lock);
    UINT id = s.next;
    // Every id of the range in use (90,001 live pictures) is not reached in practice; the id is then shared.
    for (UINT tries = 0; tries <= kLast - kFirst && s.used.count(id); ++tries) id = After(id);
    s.used.insert(id);
    s.next = After(id);
    return id;
}

void AnimationTimerIds::Release(UINT id) {
    State& s = Ids();
    std::lock_guard<std::mutex> hold(s.lock);
    s.used.erase(id);
}

void AnimationTimerIds::SetNext(UINT id) {
    State& s = Ids();
    std::lock_guard<std::mutex> hold(s.lock);
    s.next = id < kFirst || id > kLast ? kFirst : id;
}
