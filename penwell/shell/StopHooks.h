// What must run before the program's windows are torn down at stop: unsaved text is saved first.
#pragma once
#include <functional>

// A hook runs once at stop, before any window is destroyed (the quit message from any road, or
// the session ending). The page windows plug in here: the box being edited ends its editing
// through its normal save. Returns an id for RemoveStopHook.
int AddStopHook(std::function<void()> hook);
void RemoveStopHook(int id);
// Runs the hooks in the order they were added, each once; later calls run only hooks added since.
void RunStopHooks();
