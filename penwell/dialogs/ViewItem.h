// Item records of the list views: the head every item begins with, and the label chip's record.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ViewItem {
    ViewItem();

    int32_t cx = 0, cy = 0;                      // the item's size
    int32_t contentWidth = 0, contentHeight = 0;  // the size of its content
    int32_t x = 0, y = 0;                        // position in content coordinates (before scrolling)
    int32_t selected = 0;
    int32_t hover = 0;
    DWORD normalColor = 0, hoverColor = 0, selectedColor = 0;  // ARGB of the three states
    int32_t key = 0;                                           // identity from the view's counter; 0 = none

    // The on-screen rectangle at the given scroll positions.
    RECT ScreenRect(int scrollX, int scrollY) const {
        return RECT{x - scrollX, y - scrollY, x + cx - scrollX, y + cy - scrollY};
    }
};

// A label chip: all three colours are the theme colour; the chip layout fills the two hit areas.
struct LabelItem : ViewItem {
    LabelItem();

    std::wstring text;
    int32_t padding = 16;
    int32_t spacing = 7;
    RECT chipRect = {};
    RECT deleteRect = {};
};

// The item at `index` of a view's own list, or null outside it.
template <class Item>
ViewItem* ItemAt(std::vector<Item>& items, int index) {
    return index >= 0 && index < static_cast<int>(items.size()) ? &items[static_cast<size_t>(index)] : nullptr;
}

// A copy of the item with this key into `out`; false when the list has none.
template <class Item>
bool CopyItemByKey(const std::vector<Item>& items, int key, Item& out) {
    for (const Item& item : items)
        if (item.key == key) {
            out = item;
            return true;
        }
    return false;
}
