// Name list view: rows of wrapped text, each with a name that callers look it up by; the newest row on top.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CViewHdc.h"

struct ViewGroupItem : ViewItem {
    double lineSpacing = 1.2;
    int32_t textMargin = 11;   // left text margin
    int32_t extraHeight = 16;  // added to the wrapped text's height
    std::wstring name;
    std::wstring text;
};

class CViewGroupName : public CViewHdc {
public:
    CViewGroupName();
    ~CViewGroupName() override;

    // A new row with the next key, appended (insertAt -1 or past the end) or inserted before insertAt;
    // the caller relays the view out afterwards. Returns the key.
    int AddItem(const std::wstring& name, const std::wstring& text, int insertAt = -1);
    std::wstring GetNameByKey(int key) const;
    int GetTotalHeight() const;
    // The first row whose name equals `name` ignoring case, else row 0; nothing on an empty list.
    void SelectByName(const std::wstring& name, bool selected);

    HDC DrawItem(int index) override;
    void LayoutItems() override;
    ViewItem* GetItem(int index) override;
    void ClearItems() override;
    int GetItemCount() override;

private:
    std::vector<ViewGroupItem> rows_;
};
