// A changed theme colour passed on to the drawing objects that already exist.
#include "AppTheme.h"
#include "TDrawManager.h"

void SetColorEverywhere(DWORD argb) { DrawManager().SetColorEverywhere(argb); }
void SetTextColorEverywhere(DWORD argb) { DrawManager().SetTextColorEverywhere(argb); }
