// The hooks that run at stop before any window is torn down.
#include <gtest/gtest.h>

#include <string>

#include "StopHooks.h"

namespace {

TEST(StopHooksTest, RunOnceInOrderAndRemovedOnesNever) {
    std::string ran;
    AddStopHook([&] { ran += "a"; });
    const int removed = AddStopHook([&] { ran += "x"; });
    AddStopHook([&] {
        ran += "b";
        AddStopHook([&] { ran += "c"; });  // added while stopping: still runs
    });
    RemoveStopHook(removed);
    RunStopHooks();
    EXPECT_EQ("abc", ran);
    RunStopHooks();
    EXPECT_EQ("abc", ran);
}

}  // namespace
