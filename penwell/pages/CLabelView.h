// The label chips of a page or of the book's catalogue: rounded chips in flowing rows, with plus and cross marks.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CViewHdc.h"

// Posted to the view's parent: wParam 1 (plus mark) or 2 (cross mark), lParam the chip's index.
#define WM_PENWELL_LABELCLICK (WM_USER + 9989)

class CLabelView : public CViewHdc {
public:
    enum : int { kPlusMark = 1, kCrossMark = 2 };
    static constexpr int kMarkSize = 16;
    static constexpr int kMarkArea = 15;
    static constexpr int kCorner = 7;
    static constexpr int kGap = 7;

    // flags: kPlusMark and/or kCrossMark, the marks every chip carries.
    explicit CLabelView(int flags);
    ~CLabelView() override;

    void AddLabel(const std::wstring& text, DWORD argb);
    // Copies the chip at index; false when there is none.
    bool GetLabelItem(int index, LabelItem* out) const;
    // Height of the laid-out chips plus the gap under the last row; 0 without chips.
    int ContentHeight() const { return contentHeight_; }
    int HoveredMark() const { return mark_; }
    // Lays the chips out and makes the view exactly as high as they need, keeping its width: the chips are
    // laid out in a view tall enough for any layout, so that no scroll bar narrows it while they are placed.
    int FitHeight();
    int Flags() const { return flags_; }

    int SelectAt(int x, int y, bool select, bool rightButton, bool doubleClick) override;
    HDC DrawItem(int index) override;
    void LayoutItems() override;
    ViewItem* GetItem(int index) override;
    void ClearItems() override;
    int GetItemCount() override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Which mark of the chip lies under a point in item coordinates: 2 cross first, then 1 plus, else 0.
    static int MarkAt(const LabelItem& item, int x, int y);
    void PlaceMarks(LabelItem& item) const;
    void OnMarkHover(int x, int y);

    void SetHeight(int height);

    std::vector<LabelItem> items_;
    int flags_;
    int mark_ = 0;
    int contentHeight_ = 0;
};

// Places the view 7 pixels below the dialog's control `headingId`, as high as its chips, and grows the dialog
// (never shrinking it) so that the view fits inside.
void PlaceLabelViewBelow(HWND dialog, CLabelView& view, int headingId);
