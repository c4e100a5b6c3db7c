// The search result list: measuring, stacking and drawing the results.
#include "CSearchView.h"

#include "ThemeColors.h"
#include "VantleApi.h"

namespace {

constexpr double kLineHeight = 1.0;
constexpr double kHoverAlpha = 0.632;

}  // namespace

CSearchView::CSearchView() = default;

// The window goes while items_ and the overrides that use it still exist.
CSearchView::~CSearchView() { DestroyView(); }

void CSearchView::AddResult(const std::vector<std::wstring>& snippets, const std::wstring& pageIdt,
                            const std::wstring& date) {
    if (snippets.empty()) return;
    SearchResultItem item;
    item.key = nextKey_++;
    item.pageIdt = pageIdt;
    item.date = date;
    item.snippets = snippets;
    // The width is taken once, when the result is added. LayoutItems only stacks the items and
    // does not measure them again, so the view needs its window and final width before results
    // come in.
    const RECT client = ClientRect();
    const int w = client.right - client.left;
    // Measured as plain text: a snippet is never the path of an RTF file.
    item.dateHeight = TGetTextHeightDefault(Handle(), date.c_str(), w - kDateLeft, kLineHeight, FALSE);
    // A date 18 high with snippets of 18 and 36 makes an item of 18 + 7 + 18 + 36 = 79.
    int h = item.dateHeight + kDateGap;
    for (const std::wstring& s : snippets) {
        // DrawItem uses this same width and the stored heights; a different width there would wrap
        // the text differently from what was measured.
        const int sh = TGetTextHeightDefault(Handle(), s.c_str(), w - kSnippetRightInset, kLineHeight, FALSE);
        item.snippetHeights.push_back(sh);
        h += sh;
    }
    item.cx = w;
    item.cy = h;
    items_.push_back(std::move(item));
}

bool CSearchView::FindResult(int key, SearchResultItem& out) const {
    return CopyItemByKey(items_, key, out);
}

void CSearchView::LayoutItems() {
    const RECT client = ClientRect();
    int top = 0;
    for (SearchResultItem& item : items_) {
        item.x = 0;
        item.y = top;
        top += item.cy;
    }
    // The range ends at the last pixel row, so two items of 79 give 157; an empty list gives 0
    // rather than -1.
    SetScrollRange(SB_VERT, top > 0 ? top - 1 : 0, client.bottom - client.top);
    SetScrollRange(SB_HORZ, 0, 0);
}

HDC CSearchView::DrawItem(int index) {
    SearchResultItem* item = static_cast<SearchResultItem*>(GetItem(index));
    if (!item || item->cx <= 0 || item->cy <= 0) return nullptr;
    const int w = item->cx, h = item->cy;
    HDC dc = TCreateColorHDC(Handle(), w, h, 0);
    if (!dc) return nullptr;
    TGdiPlusDrawText(Handle(), dc, item->date.c_str(), kDateLeft, 0, w - kDateLeft, item->dateHeight, g_AppColorText,
                     kLineHeight, 0, 1);
    // The rule lies 3 pixels below the date, inside the 7 pixel gap that AddResult reserved.
    TGdiPlusDrawLine(dc, g_AppColor, kDateLeft, item->dateHeight + 3, w - kDateLeft, item->dateHeight + 3, 1);
    int y = item->dateHeight + kDateGap;
    for (size_t i = 0; i < item->snippets.size(); ++i) {
        const int sh = i < item->snippetHeights.size() ? item->snippetHeights[i] : 0;
        TGdiPlusDrawText(Handle(), dc, item->snippets[i].c_str(), kSnippetLeft, y, w - kSnippetRightInset, sh,
                         g_AppColorText, kLineHeight, 0, 1);
        y += sh;
    }
    // Hover wins over selection, with a fainter frame; an item that is neither gets 0 and no
    // frame.
    const DWORD frame = item->hover ? ScaleAlpha(g_AppColor, kHoverAlpha) : item->selected ? g_AppColor : 0;
    if (frame) TGdiPlusDrawRectange(dc, frame, 1, 1, 1, w, h, RECT{});
    return dc;
}

ViewItem* CSearchView::GetItem(int index) {
    return ItemAt(items_, index);
}

// nextKey_ is not reset, so a selection key left from the previous search finds nothing in
// FindResult rather than a wrong page. The scroll position goes back too, or a short new list
// could open scrolled past its end.
void CSearchView::ClearItems() {
    items_.clear();
    ResetScroll();
    if (Handle()) {
        ::SetScrollPos(Handle(), SB_VERT, 0, FALSE);
        Relayout();
    }
}

int CSearchView::GetItemCount() { return static_cast<int>(items_.size()); }
