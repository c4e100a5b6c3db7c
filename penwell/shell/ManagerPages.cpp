// The manager window's page factory.
#include "ManagerPages.h"

#include "CDlgDiaryS.h"
#include "CDlgSet.h"

// The slot owns the new page. Page and template id are set together because the template must
// belong to that dialog class; a value outside the cases returns the slot as it was constructed.
ManagerPageSlot MakeManagerPage(ManagerPage which, HWND owner) {
    ManagerPageSlot slot;
    switch (which) {
        case ManagerPage::Settings:
            slot.page.reset(new CDlgSet(owner));
            slot.templateId = CDlgSet::IDD;
            break;
        case ManagerPage::BookList:
            slot.page.reset(new CDlgDiaryS(owner));
            slot.templateId = CDlgDiaryS::IDD;
            break;
    }
    return slot;
}
