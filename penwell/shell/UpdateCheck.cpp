/*
 * Finds out whether the server offers a newer program and reports the answer to the main window.
 * StartUpdateCheck passes a heap job to a worker thread, which calls RunUpdateCheck and posts its
 * result as one message. The check runs in a fixed order: fetch the feed, parse it, compare
 * versions, fetch the notes and fill in the offer, stopping at the first step that fails. The
 * cancel flag is shared by the worker and the holder of the UpdateCheckRun; the own-version
 * override is shared behind a mutex.
 */
#include "UpdateCheck.h"

#include <cwchar>
#include <mutex>

#include "AppFiles.h"
#include "ConfFile.h"
#include "Download.h"
#include "FileUtils.h"
#include "WebAddresses.h"
#include "XmlDoc.h"

namespace {

std::mutex& VersionLock() {
    static std::mutex m;
    return m;
}
bool g_ownVersionSet = false;
Version g_ownVersion = {0, 0, 0, 0};

struct CheckJob {
    HWND mainWnd;
    // Shared ownership keeps the flag alive for whichever side lets go of it last.
    std::shared_ptr<std::atomic<bool>> cancel;
};

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

DWORD WINAPI UpdateCheckThread(void* param) {
    std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(param));
    std::unique_ptr<UpdateInfo> info(new UpdateInfo);
    const UpdateResult result = RunUpdateCheck(job->mainWnd, job->cancel.get(), *info);
    const bool offered = result == kUpdateOffered;
    // A failed feed also has code 0, so the receiver must look at lParam: only an offer carries a
    // record there.
    const WPARAM code = offered ? 0 : result;
    const LPARAM record = offered ? reinterpret_cast<LPARAM>(info.get()) : 0;
    // The record changes owner with the message; when the post fails the window is gone and it stays ours.
    if (::PostMessageW(job->mainWnd, WM_PENWELL_UPDATERESULT, code, record) && offered) info.release();
    return 0;
}

}  // namespace

int CompareVersions(const Version& a, const Version& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

bool ReadUpdateFeed(const std::wstring& path, UpdateFeed& feed) {
    feed = UpdateFeed();
    CXmlDoc doc;
    if (!doc.LoadFile(path)) return false;
    if (!doc.FindElement(L"Update") || !doc.EnterElement()) return false;
    if (!doc.FindElement(L"Version") || !doc.EnterElement()) return false;
    const wchar_t* names[] = {L"v1", L"v2", L"v3", L"v4"};
    for (size_t i = 0; i < 4; ++i) {
        // Rewinding before each search is what lets v1 to v4 stand in any order; text that is not
        // a number counts as 0.
        doc.SetCurrent(0);
        if (doc.FindElement(names[i])) feed.version[i] = _wtoi(doc.GetData().c_str());
    }
    doc.LeaveElement();
    doc.SetCurrent(0);
    // A feed without Content still succeeds, so an equal or older version is reported as up to
    // date before the missing address matters.
    if (!doc.FindElement(L"Content")) return true;
    feed.content = doc.GetData();
    if (doc.FindElement(L"DownLoadAddr")) feed.downloadAddr = doc.GetData();
    return true;
}

std::wstring UpdateFolder() { return GetProgramFolder() + L"update\\"; }

bool OwnVersion(Version& version) {
    {
        std::lock_guard<std::mutex> lock(VersionLock());
        if (g_ownVersionSet) {
            version = g_ownVersion;
            return true;
        }
    }
    return QueryFileVersion(GetExePath(), &version[0], &version[1], &version[2], &version[3]);
}

void SetOwnVersionForTest(const Version* version) {
    std::lock_guard<std::mutex> lock(VersionLock());
    g_ownVersionSet = version != nullptr;
    if (version) g_ownVersion = *version;
}

UpdateResult RunUpdateCheck(HWND progressWnd, const std::atomic<bool>* cancel, UpdateInfo& info) {
    info = UpdateInfo();
    const std::wstring folder = UpdateFolder();
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring feedUrl = UpdateFeedAddress();
    const std::wstring feedFile = folder + L"update.xml";
    if (!IsUpdateAddress(feedUrl) || !DownloadFile(feedUrl, feedFile, L"", progressWnd, cancel))
        return Cancelled(cancel) ? kUpdateNothing : kUpdateFeedFailed;
    UpdateFeed feed;
    Version own = {0, 0, 0, 0};
    if (!ReadUpdateFeed(feedFile, feed) || !OwnVersion(own)) return kUpdateNothing;
    if (CompareVersions(own, feed.version) >= 0) return kUpdateUpToDate;
    // Both addresses come from the server's file: only https (or the tests' loopback) is fetched.
    if (feed.content.empty() || !IsUpdateAddress(feed.content)) return kUpdateNothing;
    const std::wstring notes = folder + L"content.rtf";
    if (!DownloadFile(feed.content, notes, L"", progressWnd, cancel)) return kUpdateNothing;
    if (feed.downloadAddr.empty() || !IsUpdateAddress(feed.downloadAddr) || Cancelled(cancel)) return kUpdateNothing;
    info.installerAddress = feed.downloadAddr;
    info.notesFile = notes;
    // Only a name is made here; this check does not download the installer.
    info.installerFile = folder + MakeUniqueFileName(L"Penwell", L"", L"", L".exe");
    info.version = feed.version[3];
    return kUpdateOffered;
}

bool StartUpdateCheck(HWND mainWnd, UpdateCheckRun& run) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto* job = new CheckJob{mainWnd, cancel};
    HANDLE thread = ::CreateThread(nullptr, 0, &UpdateCheckThread, job, 0, nullptr);
    if (!thread) {
        delete job;
        return false;
    }
    // The worker may already have posted its result by now; it never touches run, which stays
    // unchanged when no thread starts.
    run.thread = thread;
    run.cancel = cancel;
    return true;
}
