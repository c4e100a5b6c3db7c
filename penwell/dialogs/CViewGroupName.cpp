// The name list: layout from the newest row down, and each row's fill, selection line and text.
#include "CViewGroupName.h"

#include "ThemeColors.h"
#include "VantleApi.h"

// Keeps the rows of a name list in insertion order and lays them out from the last to the first,
// so an appended row appears on top. AddItem only stores a row; the next layout measures its
// wrapped text and sets its place, and the base view then calls DrawItem to get its picture.
// Clicking a selected row leaves it selected.
CViewGroupName::CViewGroupName() { SetKeepSelection(true); }

// The window has to go while rows_ still exists, because WM_DESTROY calls this class's ClearItems.
CViewGroupName::~CViewGroupName() { DestroyView(); }

int CViewGroupName::AddItem(const std::wstring& name, const std::wstring& text, int insertAt) {
    ViewGroupItem row;
    row.name = name;
    row.text = text;
    row.key = nextKey_++;
    const int key = row.key;
    if (insertAt < 0 || insertAt >= static_cast<int>(rows_.size()))
        rows_.push_back(std::move(row));
    else
        rows_.insert(rows_.begin() + insertAt, std::move(row));
    return key;
}

std::wstring CViewGroupName::GetNameByKey(int key) const {
    for (const ViewGroupItem& row : rows_)
        if (row.key == key) return row.name;
    return L"";
}

int CViewGroupName::GetTotalHeight() const {
    int total = 0;
    for (const ViewGroupItem& row : rows_) total += row.cy;
    return total;
}

// Other rows keep their selection, and only the off-screen picture is redrawn.
void CViewGroupName::SelectByName(const std::wstring& name, bool selected) {
    if (rows_.empty()) return;
    int found = 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (::CompareStringOrdinal(rows_[i].name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
            found = static_cast<int>(i);
            break;
        }
    SetItemSelected(found, selected);
}

void CViewGroupName::LayoutItems() {
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    int top = 0;
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
        // The text is measured at the width DrawItem gives it, so both wrap alike: 189 pixels in a
        // view of 200 with a margin of 11.
        row->cx = width;
        row->cy = TGetTextHeightDefault(Handle(), row->text.c_str(), width - row->textMargin, row->lineSpacing, FALSE) +
                  row->extraHeight;
        row->x = 0;
        row->y = top;
        top += row->cy;
    }
    // The maximum is inclusive: rows 300 pixels high in all give 0 to 299.
    SetScrollRange(SB_VERT, top - 1, client.bottom - client.top);
    SetScrollRange(SB_HORZ, 0, ClientRect().right);
}

// The caller owns the returned DC; null means there is nothing to copy.
HDC CViewGroupName::DrawItem(int index) {
    ViewGroupItem* row = static_cast<ViewGroupItem*>(GetItem(index));
    if (!row || row->cx <= 0 || row->cy <= 0) return nullptr;
    HDC dc = TCreateColorHDC(Handle(), row->cx, row->cy, 0);
    if (!dc) return nullptr;
    DWORD textColor = g_AppColorText;
    if (row->hover) {
        TGdiPlusFillRectangle(dc, ScaleAlpha(g_AppColor, row->selected ? 0.3 : 0.6), 0, 0, row->cx, row->cy);
        textColor = 0xFFFFFFFF;
    }
    if (row->selected) TGdiPlusDrawLine(dc, g_AppColor, 0, 0, 0, row->cy, 3);
    TGdiPlusDrawText(Handle(), dc, row->text.c_str(), row->textMargin, 0, row->cx - row->textMargin, row->cy, textColor,
                     row->lineSpacing, 0, 1);
    return dc;
}

ViewItem* CViewGroupName::GetItem(int index) {
    return ItemAt(rows_, index);
}

void CViewGroupName::ClearItems() { rows_.clear(); }

int CViewGroupName::GetItemCount() { return static_cast<int>(rows_.size()); }
