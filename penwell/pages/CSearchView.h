// The search result list: one item per page found, its date over a rule and its snippets below.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CViewHdc.h"

struct SearchResultItem : ViewItem {
    std::wstring date;
    int32_t dateHeight = 0;
    std::wstring pageIdt;
    std::vector<std::wstring> snippets;
    std::vector<int32_t> snippetHeights;
};

class CSearchView : public CViewHdc {
public:
    static constexpr int kDateLeft = 11, kSnippetLeft = 24, kSnippetRightInset = 35, kDateGap = 7;

    CSearchView();
    ~CSearchView() override;

    // Appends one result measured at the view's width; nothing for an empty snippet list.
    void AddResult(const std::vector<std::wstring>& snippets, const std::wstring& pageIdt, const std::wstring& date);
    // A copy of the item with the key; false when there is none.
    bool FindResult(int key, SearchResultItem& out) const;

    HDC DrawItem(int index) override;
    void LayoutItems() override;
    ViewItem* GetItem(int index) override;
    // Drops every item, goes back to the top and lays the view out again.
    void ClearItems() override;
    int GetItemCount() override;

private:
    std::vector<SearchResultItem> items_;
};
