// URL download into a file with progress posted to a window.
#pragma once
#include <windows.h>
#include <urlmon.h>

#include <atomic>
#include <string>

#ifndef WM_PENWELL_DOWNLOADPROGRESS
// wParam: bytes received so far; lParam: total bytes (0 when unknown).
#define WM_PENWELL_DOWNLOADPROGRESS (WM_USER + 9987)
#endif

// The bind-status callback of one download: posts progress to its window and keeps the
// HTTP status and the announced length of the response. It lives on the stack of
// DownloadFile; AddRef and Release do nothing.
class CBindCallback : public IBindStatusCallback, public IHttpNegotiate {
public:
    explicit CBindCallback(HWND progressWnd, const std::atomic<bool>* cancel = nullptr)
        : wnd_(progressWnd), cancel_(cancel) {}
    virtual ~CBindCallback() = default;

    ULONG LastProgress() const { return lastProgress_; }
    ULONG LastMaximum() const { return lastMaximum_; }
    DWORD HttpStatus() const { return httpStatus_; }  // 0 until a response arrived
    // The body's length from the response's Content-Length, -1 when the server sent none or
    // the body is encoded (compressed), so that the saved file's size cannot be known.
    long long ExpectedLength() const { return expectedLength_; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 0; }
    STDMETHODIMP_(ULONG) Release() override { return 0; }
    // IBindStatusCallback
    STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnProgress(ULONG progress, ULONG maximum, ULONG status, LPCWSTR text) override;
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
    // IHttpNegotiate: only to learn the response's status.
    STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override;
    STDMETHODIMP OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* additionalHeaders) override;

private:
    HWND wnd_;
    const std::atomic<bool>* cancel_;  // set from another thread: the next report aborts the download
    ULONG lastProgress_ = 0;
    ULONG lastMaximum_ = 0;
    DWORD httpStatus_ = 0;
    long long expectedLength_ = -1;
};

// The length that a block of HTTP response headers announces for the saved body: the
// Content-Length value, or -1 when there is none, it is not a number, or a Content-Encoding
// other than "identity" is given.
long long ExpectedBodyLength(const wchar_t* headers);

// The address with the cache-busting query "abc=<token>" joined by "?", or by "&" when the
// address already has a query.
std::wstring AddCacheBuster(const std::wstring& url, const std::wstring& token);

// Fetches `url` into `localPath`, posting WM_PENWELL_DOWNLOADPROGRESS to `progressWnd` while
// data arrives and once more at the end. True only when the whole body is in `localPath`
// afterwards: the data goes to a new file beside it first, which must exist (and have the
// announced length, when the server gave one) before it replaces `localPath`. A failed
// download, an HTTP error status (400 and above) or a target that cannot be written gives
// false, leaves no file that the download made and leaves an existing `localPath` as it was.
// A set `cancel` flag aborts the transfer at its next report, as a failure.
bool DownloadFile(const std::wstring& url, const std::wstring& localPath, const std::wstring& unused,
                  HWND progressWnd, const std::atomic<bool>* cancel = nullptr);
