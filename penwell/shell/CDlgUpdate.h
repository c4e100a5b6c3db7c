// The installer download dialog "系统更新...": fetches its queue of files one after another with progress.
#pragma once
#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>

#include "CDlg.h"

// Posted by the download thread when its file is whole; sent (the thread waits) when it failed.
#define WM_PENWELL_DOWNLOADDONE (WM_USER + 9990)
#define WM_PENWELL_DOWNLOADFAILED (WM_USER + 9991)

struct DownloadItem {
    std::wstring address;
    std::wstring targetPath;
    std::wstring displayName;
};

class CDlgUpdate : public CDlg {
public:
    static constexpr UINT kTemplate = 115;
    static constexpr int kNameText = 1005;
    static constexpr int kProgress = 242;
    static constexpr int kAmountText = 1016;
    static constexpr UINT_PTR kStartTimer = 110001;

    explicit CDlgUpdate(HWND owner);
    ~CDlgUpdate() override;

    // Before the dialog runs. It ends with IDOK once every item is whole, IDCANCEL when one failed
    // (after "下载文件错误！") or the user closed it.
    void AddItem(const std::wstring& address, const std::wstring& targetPath, const std::wstring& displayName);
    size_t QueueSize() const { return queue_.size(); }
    bool Downloading() const { return downloading_; }

protected:
    bool OnInitDialog() override;
    bool OnTimer(UINT_PTR id) override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnDownloadProgress(WPARAM soFar, LPARAM total);
    void ShowCurrentName();
    void StartNext();

    std::deque<DownloadItem> queue_;
    bool downloading_ = false;
    // Shared with the running download thread: set when the dialog ends, so that it stops.
    std::shared_ptr<std::atomic<bool>> cancel_;
};
