// A changed theme colour passed on to the drawing objects that already exist.
#include "AppTheme.h"

// Empty until the drawing-object registry exists to hold the objects.
void SetColorEverywhere(DWORD) {}
void SetTextColorEverywhere(DWORD) {}
