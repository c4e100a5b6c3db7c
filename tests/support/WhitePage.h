// The compositor's paint request of a test window answered with its client area in opaque white.
#pragma once
#include <windows.h>

#include "VantleApi.h"

// For TM_PAINTTODC (lParam the request): fills the part of the client area in the request; TPAINT_CLIENT.
inline LRESULT PaintClientWhite(HWND wnd, LPARAM lParam) {
    auto* request = reinterpret_cast<TPaintRequest*>(lParam);
    RECT client, met;
    ::GetClientRect(wnd, &client);
    if (request && request->hdc && ::IntersectRect(&met, &client, &request->area)) {
        ::OffsetRect(&met, -request->area.left, -request->area.top);
        TGdiPlusFillRectangle(request->hdc, 0xFFFFFFFF, met.left, met.top, met.right, met.bottom);
    }
    return TPAINT_CLIENT;
}
