// The drawing-object base and the layout of one anchor group.
#include "TDraw.h"

namespace {

// Gives drawing objects their ids and works out where they lie. DrawWindowRect expresses the
// window in client coordinates, and LayoutAnchorGroup asks each object for its size, picks a
// starting point from the anchor and hands out rectangles from left to right. Painting and hit
// tests later rely on those rectangles.
int g_lastDrawId = 0;

// True for the anchors whose starting point depends on the row's total width, right-aligned ones
// included.
bool Centred(int anchor) {
    return anchor == kAnchorTopCentre || anchor == kAnchorTopRight || anchor == kAnchorRightMiddle ||
           anchor == kAnchorClientBottomCentre || anchor == kAnchorClientCentre;
}

}  // namespace

// The counter is raised before use, so ids start at 1 and 0 stays free as Add's failure result.
TDraw::TDraw(HWND owner, int anchorCode, int width, int height, int dx, int dy) : hwnd(owner), id(++g_lastDrawId) {
    anchor = anchorCode;
    cx = width;
    cy = height;
    x = dx;
    y = dy;
}

void TDraw::GetSize(SIZE* out) {
    if (out) *out = {cx, cy};
}

BOOL TDraw::PtIn(POINT pt) { return ::PtInRect(&rect, pt); }

RECT DrawWindowRect(HWND wnd) {
    RECT r = {};
    if (!::GetWindowRect(wnd, &r)) return r;
    POINT origin = {0, 0};
    ::ClientToScreen(wnd, &origin);
    ::OffsetRect(&r, -origin.x, -origin.y);
    // A window at (100, 100) whose client area starts at (108, 131) gets left -8 and top -31.
    return r;
}

void LayoutAnchorGroup(const std::vector<TDraw*>& group, RECT w, RECT client) {
    if (group.empty()) return;
    const int anchor = group.front()->anchor;
    // These two anchors take the full rectangle; sizes and offsets play no part.
    if (anchor == kAnchorWindow || anchor == kAnchorClient) {
        for (TDraw* d : group) d->rect = anchor == kAnchorWindow ? w : client;
        return;
    }
    std::vector<SIZE> sizes(group.size());
    int row = 0;
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->GetSize(&sizes[i]);
        if (sizes[i].cx > 0) row += group[i]->x + sizes[i].cx;
    }
    if (!Centred(anchor)) row = 0;
    const int clientHeight = client.bottom - client.top;
    int runX = 0, topY = 0;
    switch (anchor) {
    case kAnchorTopLeft: runX = w.left; topY = w.top; break;
    case kAnchorTopCentre: runX = w.left + (w.right - w.left - row) / 2; topY = w.top; break;
    // Two objects 45 wide without offsets make a row of 90, so the first starts 90 left of the
    // edge and the last one ends on it.
    case kAnchorTopRight: runX = w.right - row; topY = w.top; break;
    case kAnchorClientTopLeft: runX = w.left; topY = 0; break;
    case kAnchorRightMiddle: runX = w.right - row; topY = 0; break;
    case kAnchorBottomLeft: runX = w.left; topY = w.bottom; break;
    case kAnchorClientLeftMiddle: runX = 0; topY = 0; break;
    case kAnchorClientBottomCentre: runX = w.left + (w.right - w.left - row) / 2; topY = client.bottom; break;
    case kAnchorClientCentre: runX = w.left + (w.right - w.left - row) / 2; topY = 0; break;
    default: break;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        TDraw* d = group[i];
        const int width = sizes[i].cx, height = sizes[i].cy;
        // An object without any extent keeps its old rect and takes no room. A line, with one
        // extent of zero, still passes.
        if (width <= 0 && height <= 0) continue;
        const int left = runX + d->x;
        runX = left + width;
        int top = topY + d->y;
        if (anchor == kAnchorRightMiddle || anchor == kAnchorClientLeftMiddle || anchor == kAnchorClientCentre)
            top += (clientHeight - height) / 2;
        // Here y places the bottom edge, and the object grows upwards from it.
        if (anchor == kAnchorBottomLeft || anchor == kAnchorClientBottomCentre) top -= height;
        d->rect = {left, top, left + width, top + height};
    }
}
