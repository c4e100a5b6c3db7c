// New item records take their colours from the theme colour.
#include "ViewItem.h"

#include "ThemeColors.h"

ViewItem::ViewItem()
    : normalColor(ScaleAlpha(g_AppColor, 0.368)),
      hoverColor(ScaleAlpha(g_AppColor, 0.632)),
      selectedColor(g_AppColor) {}

LabelItem::LabelItem() { normalColor = hoverColor = selectedColor = g_AppColor; }
