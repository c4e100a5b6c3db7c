/*
 * Sends a save request to the replacement asker when one is set, else to RunFileDialog.
 */
#include "SaveFileAsk.h"

#include <commdlg.h>

#include "OpenFileAsk.h"

namespace {

SaveFileAsker g_asker = nullptr;

}  // namespace

std::wstring AskSaveFile(HWND owner, const std::wstring& defaultExt, const std::wstring& filter) {
    if (g_asker) return g_asker(owner, defaultExt, filter);
    return RunFileDialog(owner, OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, filter, defaultExt.c_str(), true);
}

// Null is returned when no replacement was set, so passing the result back restores the earlier
// state.
SaveFileAsker SetSaveFileAsker(SaveFileAsker asker) {
    SaveFileAsker previous = g_asker;
    g_asker = asker;
    return previous;
}
