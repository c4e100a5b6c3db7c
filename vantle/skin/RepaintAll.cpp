// Repaint of the skinned top-level windows after a theme change.
#include "AppTheme.h"

// Empty until the window chains of the subclassing core exist to name the skinned windows.
void RepaintSkinnedTopLevels() {}
