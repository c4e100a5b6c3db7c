// The pages that the manager window hosts, made in one place: the settings page and the book list page.
#pragma once
#include <windows.h>

#include <memory>

#include "CDlg.h"

enum class ManagerPage { Settings = 0, BookList = 1 };

struct ManagerPageSlot {
    std::unique_ptr<CDlg> page;  // its window is made on first display, as a child of the page frame
    UINT templateId = 0;
};

// The page object for `which`, owned by the manager window.
ManagerPageSlot MakeManagerPage(ManagerPage which, HWND owner);
