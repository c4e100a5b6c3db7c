/*
 * Gives the control skins their shared drawing steps, none of which keeps state between calls. A
 * skin asks NewPicture for an off-screen surface, fills it in coordinates that start at (0, 0),
 * then blends it onto its target. Text is measured and drawn through the same text exports, so
 * sizes from ControlTextSize agree with what DrawControlText puts down.
 */
#include "ControlPaint.h"

#include <algorithm>

#include "Surface.h"
#include "VantleApi.h"

void RepaintWhole(HWND wnd) { TDoInvalidateAndPaint(wnd, 0, 0, 0, 0); }

void PresentWhole(HWND wnd) {
    RECT none = {};
    ::SendMessageW(wnd, TM_PAINT, reinterpret_cast<WPARAM>(wnd), reinterpret_cast<LPARAM>(&none));
}

DWORD ScaleAlpha(DWORD argb, double factor) {
    // 0x80FFFFFF with factor 0.5 gives alpha 128 * 0.5 = 64, so 0x40FFFFFF; a result above 255 is
    // capped so it cannot spill out of the alpha byte.
    const DWORD a = static_cast<DWORD>((argb >> 24) * factor);
    return (std::min<DWORD>(a, 255) << 24) | (argb & 0x00FFFFFF);
}

raii::SurfaceDc NewPicture(int width, int height) {
    if (width < 1 || height < 1) return raii::SurfaceDc();
    return raii::SurfaceDc(CreateSurfaceDC(nullptr, width, height));
}

void BlendPictureInArea(HDC target, RECT area, HDC picture, RECT place) {
    RECT met;
    if (!target || !picture || !::IntersectRect(&met, &place, &area)) return;
    // With area.left 10 and place.left 4, the met part begins at 10: it lands in target column 0
    // and is read from picture column 6.
    TAlphaBlend2(target, met.left - area.left, met.top - area.top, met.right - met.left, met.bottom - met.top, picture,
                 met.left - place.left, met.top - place.top, 255);
}

void DrawChevron(HDC dc, DWORD argb, int cx, int cy, bool down) {
    const int wing = down ? cy - 2 : cy + 2, tip = down ? cy + 3 : cy - 3;
    TGdiPlusDrawLine(dc, argb, cx - 5, wing, cx, tip, 1);
    TGdiPlusDrawLine(dc, argb, cx + 5, wing, cx, tip, 1);
}

SIZE ControlTextSize(HWND fontSource, const std::wstring& text) {
    SIZE size = {0, 0};
    TGetTextSizeDefault(&size, fontSource, text.c_str());
    return size;
}

void DrawControlText(HWND fontSource, HDC target, const std::wstring& text, RECT box, DWORD argb) {
    if (text.empty() || ::IsRectEmpty(&box)) return;
    // The trailing 0 and 1 choose left and vertically centred: a text 16 high in a box 30 high
    // starts 7 pixels below box.top.
    TGdiPlusDrawText(fontSource, target, text.c_str(), box.left, box.top, box.right - box.left, box.bottom - box.top,
                     argb, 1.0, 0, 1);
}

BOOL SetCursorHandled(const wchar_t* cursor, LRESULT* result) {
    ::SetCursor(::LoadCursorW(nullptr, cursor));
    if (result) *result = TRUE;
    return TRUE;
}

bool HasClass(HWND wnd, const wchar_t* className) {
    wchar_t name[64] = {};
    return ::GetClassNameW(wnd, name, 64) && ::lstrcmpiW(name, className) == 0;
}

bool CursorIn(HWND wnd, RECT rect) {
    POINT pt;
    if (!::GetCursorPos(&pt) || !::ScreenToClient(wnd, &pt)) return false;
    return ::PtInRect(&rect, pt) != 0;
}
