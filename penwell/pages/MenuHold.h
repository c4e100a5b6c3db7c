// Keeps a pop-up menu open while its own handler runs something that may take the activation (a box).
#pragma once
#include "CDlgMenu.h"

class ScopedMenuHold {
public:
    explicit ScopedMenuHold(CDlgMenu& menu) : menu_(menu), old_(menu.stayOpen_) { menu_.stayOpen_ = true; }
    ~ScopedMenuHold() { menu_.stayOpen_ = old_; }
    ScopedMenuHold(const ScopedMenuHold&) = delete;
    ScopedMenuHold& operator=(const ScopedMenuHold&) = delete;

private:
    CDlgMenu& menu_;
    bool old_;
};
