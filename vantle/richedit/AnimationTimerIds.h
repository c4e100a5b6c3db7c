// Ids of the pictures' animation timers: one process-wide range, below the library's fixed timer ids.
#pragma once
#include <windows.h>

// Hands out timer ids from kFirst upward, round again after kLast, skipping the ids that live pictures
// hold, so that an animation timer never takes the id of another picture or of the library's fixed
// timers (above 100000), however many pictures a long session builds.
class AnimationTimerIds {
public:
    static constexpr UINT kFirst = 10000;
    static constexpr UINT kLast = 100000;

    static UINT Take();
    static void Release(UINT id);
    // Where the next Take starts looking; for tests of the wrap.
    static void SetNext(UINT id);
};
