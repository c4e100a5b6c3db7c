/*
 * Runs a modal dialog that downloads its queued files strictly one after another. A one-shot timer
 * starts each file on a worker thread, whose messages come back to WindowProc on the dialog's own
 * thread, so the queue and the downloading flag need no lock. A finished file leaves the queue and
 * the timer is set for the next; the last one ends the dialog with IDOK. A failure ends it through
 * the same path as the user's cancel. Items must be added before the dialog runs.
 */
#include "CDlgUpdate.h"

#include <commctrl.h>

#include "Download.h"
#include "MsgBox.h"
#include "TextUtils.h"
#include "WebAddresses.h"

namespace {

// A new text for a skinned static: its drawing is laid out anew for the text's length.
void SetStaticText(HWND dialog, int id, const std::wstring& text) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return;
    ::SetWindowTextW(control, text.c_str());
    TCtrlUpdateDrawPos(control);
}

// The worker's own copy of what it needs: it touches neither the queue nor the dialog object, and
// its share of the flag keeps that alive after the dialog is gone.
struct DownloadJob {
    std::wstring address;
    std::wstring targetPath;
    HWND dialog;
    std::shared_ptr<std::atomic<bool>> cancel;
};

DWORD WINAPI DownloadThread(void* param) {
    std::unique_ptr<DownloadJob> job(static_cast<DownloadJob*>(param));
    // A refused address skips the download and is reported like a failed one.
    const bool ok = IsUpdateAddress(job->address) &&
                    DownloadFile(job->address, job->targetPath, L"", job->dialog, job->cancel.get());
    if (job->cancel->load()) return 0;  // the dialog has ended: nobody waits for the outcome
    if (ok)
        ::PostMessageW(job->dialog, WM_PENWELL_DOWNLOADDONE, 0, 0);
    else
        ::SendMessageW(job->dialog, WM_PENWELL_DOWNLOADFAILED, 0, 0);
    return 0;
}

}  // namespace

// The flag is never lowered again, so a cancelled dialog object cannot download a second time.
CDlgUpdate::CDlgUpdate(HWND owner) : CDlg(kTemplate, owner), cancel_(std::make_shared<std::atomic<bool>>(false)) {}

CDlgUpdate::~CDlgUpdate() { cancel_->store(true); }

void CDlgUpdate::AddItem(const std::wstring& address, const std::wstring& targetPath, const std::wstring& displayName) {
    queue_.push_back({address, targetPath, displayName});
}

bool CDlgUpdate::OnInitDialog() {
    CDlg::OnInitDialog();
    if (queue_.empty()) return true;
    ShowCurrentName();
    ::SetTimer(Handle(), kStartTimer, 1000, nullptr);
    return true;
}

void CDlgUpdate::ShowCurrentName() {
    SetStaticText(Handle(), kNameText, L"正在下载：" + queue_.front().displayName);
    RECT none = {};
    TDoInvalidate(::GetDlgItem(Handle(), kNameText), none);
}

bool CDlgUpdate::OnTimer(UINT_PTR id) {
    // One tick per file: the timer is stopped here and set again only after a finished file.
    if (id != kStartTimer) return false;
    ::KillTimer(Handle(), kStartTimer);
    StartNext();
    return true;
}

void CDlgUpdate::StartNext() {
    if (queue_.empty() || downloading_) return;
    const DownloadItem& item = queue_.front();
    auto* job = new DownloadJob{item.address, item.targetPath, Handle(), cancel_};
    HANDLE thread = ::CreateThread(nullptr, 0, &DownloadThread, job, 0, nullptr);
    if (!thread) {
        // No thread took ownership of the job, so it is freed here.
        delete job;
        ::SendMessageW(Handle(), WM_PENWELL_DOWNLOADFAILED, 0, 0);
        return;
    }
    ::CloseHandle(thread);  // the thread ends on its own; it speaks to this window by messages only
    // Set in time even for a very quick worker: its messages are handled only after this call
    // returns to the message loop.
    downloading_ = true;
}

void CDlgUpdate::OnDownloadProgress(WPARAM soFar, LPARAM total) {
    HWND bar = ::GetDlgItem(Handle(), kProgress);
    if (!bar) return;
    const auto got = static_cast<unsigned long>(soFar);
    const auto size = static_cast<unsigned long>(total);
    // A server that gives no length reports (0, 0) at the end and no total on the way: amounts only.
    if (size) {
        ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(size));
        ::SendMessageW(bar, PBM_SETPOS, got, 0);
    }
    std::wstring text = FormatFileSize(got, L"%0.2f");
    if (size) text += L"/" + FormatFileSize(size, L"%0.2f");
    // At (0, 0) the last amount stays on screen.
    if (got || size) SetStaticText(Handle(), kAmountText, text);
    RECT none = {};
    TDoInvalidate(::GetDlgItem(Handle(), kAmountText), none);
    TDoInvalidate(bar, none);
    TDoPaint(Handle(), none);
}

void CDlgUpdate::OnOK() {
    // Return pressed while files are still to come does not end the download.
    if (queue_.empty() && !downloading_) CDlg::OnOK();
}

void CDlgUpdate::OnCancel() {
    cancel_->store(true);
    ::KillTimer(Handle(), kStartTimer);
    CDlg::OnCancel();
}

LRESULT CDlgUpdate::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PENWELL_DOWNLOADPROGRESS:
            OnDownloadProgress(wParam, lParam);
            return 0;
        case WM_PENWELL_DOWNLOADDONE:
            downloading_ = false;
            // The item stays at the front while it downloads. With A and B queued, A's end leaves
            // B to be named and timed; B's end empties the queue.
            if (!queue_.empty()) queue_.pop_front();
            if (queue_.empty()) {
                EndModal(IDOK);
            } else {
                ShowCurrentName();
                ::SetTimer(Handle(), kStartTimer, 1000, nullptr);
            }
            return 0;
        case WM_PENWELL_DOWNLOADFAILED:
            downloading_ = false;
            ShowMsgBox(L"下载文件错误！", L"Penwell", Handle(), kMsgBoxIconInfo);
            OnCancel();
            return 0;
        default:
            return CDlg::WindowProc(msg, wParam, lParam);
    }
}
