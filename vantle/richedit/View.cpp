// Default records of the abstract drawing surface.
#include "View.h"

#include "FormatChar.h"

TGlyphCell TView::GetGlyphCell(wchar_t, TFormatChar*) {
    TGlyphCell cell;
    cell.format = DefaultRowFormat();
    return cell;
}
