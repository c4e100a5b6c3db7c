// The manager window's page factory.
#include "ManagerPages.h"

#include "CDlgDiaryS.h"

ManagerPageSlot MakeManagerPage(ManagerPage which, HWND owner) {
    ManagerPageSlot slot;
    switch (which) {
        case ManagerPage::Settings:
            slot.page.reset(new SettingsPagePlaceholder(owner));
            slot.templateId = SettingsPagePlaceholder::IDD;
            break;
        case ManagerPage::BookList:
            slot.page.reset(new CDlgDiaryS(owner));
            slot.templateId = CDlgDiaryS::IDD;
            break;
    }
    return slot;
}
