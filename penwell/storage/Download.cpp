#include "Download.h"

#include <cwchar>
#include <cwctype>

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
    if (cancel_ && cancel_->load()) return E_ABORT;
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

STDMETHODIMP CBindCallback::OnResponse(DWORD status, LPCWSTR headers, LPCWSTR, LPWSTR* additionalHeaders) {
    httpStatus_ = status;
    expectedLength_ = ExpectedBodyLength(headers);
    if (additionalHeaders) *additionalHeaders = nullptr;
    return S_OK;
}

namespace {

// The value of the header line `name` (given in small letters, with its colon) in a block of
// CR LF separated header lines; false when no line has that name.
bool HeaderValue(const wchar_t* headers, const wchar_t* name, std::wstring& value) {
    const size_t nameLen = wcslen(name);
    for (const wchar_t* line = headers; line && *line;) {
        const wchar_t* end = line;
        while (*end && *end != L'\r' && *end != L'\n') ++end;
        size_t i = 0;
        while (i < nameLen && line + i < end && static_cast<wchar_t>(towlower(line[i])) == name[i]) ++i;
        if (i == nameLen) {
            const wchar_t* from = line + nameLen;
            while (from < end && (*from == L' ' || *from == L'\t')) ++from;
            const wchar_t* to = end;
            while (to > from && (to[-1] == L' ' || to[-1] == L'\t')) --to;
            value.assign(from, to);
            return true;
        }
        line = end;
        while (*line == L'\r' || *line == L'\n') ++line;
    }
    return false;
}

}  // namespace

long long ExpectedBodyLength(const wchar_t* headers) {
    std::wstring value;
    if (HeaderValue(headers, L"content-encoding:", value)) {
        for (wchar_t& c : value) c = static_cast<wchar_t>(towlower(c));
        if (!value.empty() && value != L"identity") return -1;
    }
    if (!HeaderValue(headers, L"content-length:", value) || value.empty() || value.size() > 18) return -1;
    long long length = 0;
    for (wchar_t c : value) {
        if (c < L'0' || c > L'9') return -1;
        length = length * 10 + (c - L'0');
    }
    return length;
}

std::wstring AddCacheBuster(const std::wstring& url, const std::wstring& token) {
    return url + (url.find(L'?') == std::wstring::npos ? L"?abc=" : L"&abc=") + token;
}

bool DownloadFile(const std::wstring& url, const std::wstring& localPath, const std::wstring&, HWND progressWnd,
                  const std::atomic<bool>* cancel) {
    const std::wstring address = AddCacheBuster(url, MakeUniqueFileName(L"123", L"", L"", L""));
    // The download routine reports success even when it could not write its file, and a
    // failed or cut-off transfer may leave part of one: the data goes to a file of its own
    // beside the target, which replaces the target only once it is known to be whole.
    const std::wstring partPath = localPath + L"." + MakeUniqueFileName(L"part", L"", L"", L"");
    raii::ComInit com;
    CBindCallback callback(progressWnd, cancel);
    HRESULT hr = ::URLDownloadToFileW(nullptr, address.c_str(), partPath.c_str(), 0, &callback);
    if (progressWnd)
        ::PostMessageW(progressWnd, WM_PENWELL_DOWNLOADPROGRESS, callback.LastProgress(), callback.LastMaximum());
    bool whole = SUCCEEDED(hr) && !(cancel && cancel->load()) && callback.HttpStatus() < 400 && FileExists(partPath);
    if (whole && callback.ExpectedLength() >= 0) whole = FileSize(partPath) == callback.ExpectedLength();
    if (whole) {
        // A read-only target stays as it is (Windows refuses to replace it; Wine would not).
        const DWORD attributes = ::GetFileAttributesW(localPath.c_str());
        whole = (attributes == INVALID_FILE_ATTRIBUTES ||
                 !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) &&
                ::MoveFileExW(partPath.c_str(), localPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (!whole) ::DeleteFileW(partPath.c_str());
    return whole;
}
