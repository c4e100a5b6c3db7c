// The library's application object: its start and exit steps run when Vantle.dll is loaded and unloaded.
#pragma once
#include "App.h"

class CVantleApp : public classlib::App {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};
