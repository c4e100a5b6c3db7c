// The theme colours, kept here so that the dialogs and views can read them without the shell.
#include "ThemeColors.h"

DWORD g_AppColor = 0xFF81D8CF;
DWORD g_AppColorText = 0xFF000000;
