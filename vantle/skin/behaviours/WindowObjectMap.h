// A process-wide map from a window to the behaviour object of one kind that hangs on it (user-interface thread).
#pragma once
#include <windows.h>

#include <unordered_map>

template <typename T>
class WindowObjectMap {
public:
    T* Find(HWND wnd) const {
        auto it = map_.find(wnd);
        return it == map_.end() ? nullptr : it->second;
    }
    void Enter(HWND wnd, T* object) { map_[wnd] = object; }
    // Removes the window's entry when it still names this object.
    void Leave(HWND wnd, const T* object) {
        auto it = map_.find(wnd);
        if (it != map_.end() && it->second == object) map_.erase(it);
    }

private:
    std::unordered_map<HWND, T*> map_;
};
