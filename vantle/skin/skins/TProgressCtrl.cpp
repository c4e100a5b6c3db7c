// The progress skin: the bar, its outline and three labels placed so that they never overlap.
#include "TProgressCtrl.h"

#include <commctrl.h>

#include <algorithm>

#include "AppTheme.h"
#include "ControlPaint.h"
#include "NumberText.h"
#include "TDraw.h"
#include "VantleApi.h"

TSub* NewTProgressCtrl() { return new TProgressCtrl; }

int ProgressBarEnd(int low, int high, int pos, int width) {
    // An empty or inverted range, or no width, gives no bar; returning here also keeps the
    // division below from a zero divisor.
    if (high <= low || width <= 0) return 0;
    // Subtracting as doubles keeps extreme int limits from overflowing, and the clamp holds a
    // position outside the range to the bar's ends. For 0 to 200 at position 50 and width 300 the
    // share is 0.25, so the bar ends at 75.
    const double share = std::clamp((static_cast<double>(pos) - low) / (static_cast<double>(high) - low), 0.0, 1.0);
    return static_cast<int>(share * width);
}

void TProgressCtrl::DrawClient(RECT area, TPaintContext* ctx) {
    if (!ctx || !ctx->dc) return;
    const RECT window = DrawWindowRect(hwnd);
    const int width = window.right - window.left, height = window.bottom - window.top;
    raii::SurfaceDc picture = NewPicture(width, height);
    if (!picture) return;
    const DWORD app = GetAppColor(), ink = GetAppTextColor();
    PBRANGE range = {};
    ::SendMessageW(hwnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    const int pos = static_cast<int>(::SendMessageW(hwnd, PBM_GETPOS, 0, 0));
    TGdiPlusDrawRectange(picture.get(), app, 1, 0, 0, width, kProgressBand, RECT{});
    const int barEnd = ProgressBarEnd(range.iLow, range.iHigh, pos, width);
    if (barEnd > 0) TGdiPlusFillRectangle(picture.get(), app, 0, 0, barEnd, kProgressBand);

    auto label = [&](const std::wstring& text, int x, int textWidth) {
        DrawControlText(hwnd, picture.get(), text, RECT{x, kProgressBand, x + textWidth, height}, ink);
    };
    const std::wstring low = IntToText(range.iLow), high = IntToText(range.iHigh);
    const int lowWidth = ControlTextSize(hwnd, low).cx, highWidth = ControlTextSize(hwnd, high).cx;
    label(low, 0, lowWidth);
    label(high, width - highWidth, highWidth);
    // At the maximum the high label already shows this number.
    if (pos != range.iHigh) {
        const std::wstring text = IntToText(pos);
        const int w = ControlTextSize(hwnd, text).cx;
        const bool upperHalf = static_cast<double>(pos) - range.iLow > (static_cast<double>(range.iHigh) - range.iLow) / 2;
        // Past the middle the label ends at the bar's end or at the high label, whichever comes
        // first; otherwise it starts after the bar or the low label, whichever reaches further.
        // With width 300, a high label of 20 and a text of 14, a bar end of 290 gives min(290,
        // 280) - 14 = 266.
        const int x = upperHalf ? std::min(barEnd, width - highWidth) - w : std::max(barEnd, lowWidth);
        label(text, x, w);
    }
    BlendPictureInArea(ctx->dc, area, picture.get(), window);
}
