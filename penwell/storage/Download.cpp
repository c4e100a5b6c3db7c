#include "Download.h"

#include "AppFiles.h"
#include "FileIo.h"
#include "Raii.h"

STDMETHODIMP CBindCallback::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback)) {
        *object = static_cast<IBindStatusCallback*>(this);
    } else if (IsEqualIID(riid, IID_IHttpNegotiate)) {
        *object = static_cast<IHttpNegotiate*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP CBindCallback::OnProgress(ULONG progress, ULONG maximum, ULONG, LPCWSTR) {
    lastMaximum_ = maximum;
    if (lastProgress_ < maximum) {
        if (wnd_) ::PostMessageW(wnd_, WM_PENWELL_DOWNLOADPROGRESS, progress, maximum);
        lastProgress_ = progress;
    }
    return S_OK;
}

STDMETHODIMP CBindCallback::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) {
    if (additionalHeaders) *additionalHeaders = nullptr;
    return S_OK;
}

STDMETHODIMP CBindCallback::OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* additionalHeaders) {
    httpStatus_ = status;
    if (additionalHeaders) *additionalHeaders = nullptr;
    return S_OK;
}

std::wstring AddCacheBuster(const std::wstring& url, const std::wstring& token) {
    return url + (url.find(L'?') == std::wstring::npos ? L"?abc=" : L"&abc=") + token;
}

bool DownloadFile(const std::wstring& url, const std::wstring& localPath, const std::wstring&, HWND progressWnd) {
    const std::wstring address = AddCacheBuster(url, MakeUniqueFileName(L"123", L"", L"", L""));
    const bool existed = FileExists(localPath);
    raii::ComInit com;
    CBindCallback callback(progressWnd);
    HRESULT hr = ::URLDownloadToFileW(nullptr, address.c_str(), localPath.c_str(), 0, &callback);
    if (progressWnd)
        ::PostMessageW(progressWnd, WM_PENWELL_DOWNLOADPROGRESS, callback.LastProgress(), callback.LastMaximum());
    const bool httpError = callback.HttpStatus() >= 400;
    if (SUCCEEDED(hr) && !httpError) return true;
    // An error page, or a partial file this download created, is not kept.
    if (httpError || !existed) ::DeleteFileW(localPath.c_str());
    return false;
}
