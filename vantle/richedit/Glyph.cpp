// Hit test shared by every glyph.
#include "Glyph.h"

long TGlyph::s_live = 0;

BOOL TGlyph::HitTest(int px, int, int* index, BOOL half) const {
    int left = x, right = x + width;
    // With left 10 and width 8 the middle is 14: px 14 leaves *index alone, px 15 to 18 advance
    // it.
    int middle = left + (right - left) / 2;
    if (half) {
        if (left <= px && px <= middle) return TRUE;
        if (middle < px && px <= right) {
            if (index) ++*index;
            return TRUE;
        }
        return FALSE;
    }
    return left <= px && px <= right;
}
