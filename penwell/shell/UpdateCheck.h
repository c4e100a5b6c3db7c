// The update check: the feed, its version against the program's own, and the worker thread that hands
// the result to the main window.
#pragma once
#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

// Posted to the main window, exactly once per check: wParam 0 with lParam an UpdateInfo (on the heap;
// the receiver frees it): an update is offered; otherwise lParam 0 and wParam the result below.
#define WM_PENWELL_UPDATERESULT (WM_USER + 9984)

enum UpdateResult : WPARAM {
    kUpdateFeedFailed = 0,  // the feed could not be fetched
    kUpdateUpToDate = 1,
    kUpdateNothing = 2,     // nothing to show: an unreadable feed or notes, an unusable address, a cancel
    kUpdateOffered = 3,     // posted as wParam 0 with the record
};

using Version = std::array<int, 4>;

// Negative when a is older than b, 0 when equal, positive when newer; the first difference decides.
int CompareVersions(const Version& a, const Version& b);

// What the feed file "update.xml" says. False when it has no Update element with a Version in it.
struct UpdateFeed {
    Version version = {0, 0, 0, 0};  // v1 to v4 in any order; a missing one counts 0
    std::wstring content;            // address of the release notes
    std::wstring downloadAddr;       // address of the installer; only looked for after Content
};
bool ReadUpdateFeed(const std::wstring& path, UpdateFeed& feed);

struct UpdateInfo {
    std::wstring installerAddress;
    std::wstring notesFile;
    std::wstring installerFile;
    int version = 0;  // the feed's v4: what "跳过此版本" stores
};

// The folder "update\" of the program folder, with its backslash.
std::wstring UpdateFolder();

// The program's own version (its file's version resource); false when it has none.
bool OwnVersion(Version& version);
// For tests: the own version to compare with (null restores the program file's).
void SetOwnVersionForTest(const Version* version);

// One check on the calling thread: the result code, and the offer in `info` with kUpdateOffered.
// Progress of the feed goes to progressWnd; a set cancel flag ends the check with kUpdateNothing.
UpdateResult RunUpdateCheck(HWND progressWnd, const std::atomic<bool>* cancel, UpdateInfo& info);

// A running check as the main window holds it: the thread's handle (owned by the user-interface
// thread, which closes it once the result arrived) and the flag that asks the worker to stop.
struct UpdateCheckRun {
    HANDLE thread = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel;
};
// Starts the worker for `mainWnd`; false when no thread could be made.
bool StartUpdateCheck(HWND mainWnd, UpdateCheckRun& run);
