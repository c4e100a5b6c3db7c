// Character glyphs: format kept through the font check, widths and cell from the surface.
#include "GlyphChar.h"

#include <cmath>

#include "FormatChar.h"
#include "View.h"

TGlyphChar::TGlyphChar(wchar_t ch, TFormatChar* f, TView* view) : TGlyph(view), character(ch) {
    format = TFormatCharTable::Instance().GetForChar(ch, f);
    if (ch == 9) {  // the row lays a tab out
        cellX = cellY = 0;
        return;
    }
    TakeFormat(format);
}

TGlyphChar::~TGlyphChar() {
    if (surface) surface->ReleaseGlyphCell(character, format);
}

void TGlyphChar::TakeFormat(TFormatChar* f) {
    format = f;
    if (!surface) return;
    TGlyphCell cell = surface->GetGlyphCell(character, f);
    width = cell.advance;
    height = cell.cellHeight;
    a = cell.a;
    b = cell.b;
    c = cell.c;
    cellX = cell.cellX;
    cellY = cell.cellY;
    cellPage = cell.page;
}

void TGlyphChar::SetSize(int w, int h) {
    if (character == 9) TGlyph::SetSize(w, h);
}

void TGlyphChar::SetFormat(TFormatChar* f) {
    if (!f || f == format) return;
    if (surface) surface->ReleaseGlyphCell(character, format);
    TakeFormat(f);
}

BOOL TGlyphChar::ApplyFormat(TFormatChar* source, int flags) {
    if (!source) return FALSE;
    TFormatChar* next = TFormatCharTable::Instance().DeriveForChar(character, format, source, flags);
    if (next->IsEqual(*format, FALSE)) return FALSE;
    if (surface) surface->ReleaseGlyphCell(character, format);
    TakeFormat(next);
    return TRUE;
}

void TGlyphChar::Draw(const RECT& clip, int destX, int destY, HDC target, int dx, int dy) {
    if (!surface) return;
    RECT r = {x + dx, y + dy, x + dx + width, y + dy + height};
    RECT c2 = clip;
    // Negative bearings are ink that hangs over the neighbours: widen both rectangles and move the
    // destination with the clip's left edge, so that the ink keeps its place.
    if (a < 0) {
        int n = static_cast<int>(std::fabs(a));
        r.left -= n;
        c2.left -= n;
        destX -= n;
    }
    if (c < 0) {
        int n = static_cast<int>(std::fabs(c));
        r.right += n;
        c2.right += n;
    }
    RECT hit;
    if (!::IntersectRect(&hit, &r, &c2)) return;
    surface->DrawGlyph(character, format, r, c2, destX, destY, target, cellX, cellY, cellPage);
}
