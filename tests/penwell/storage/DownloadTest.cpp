// Downloads from a small HTTP server on 127.0.0.1 run by the test itself: progress, HTTP errors,
// refused connections, cut-off bodies, targets that cannot be written, the cache-busting query
// and the callback's interfaces.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CodePage.h"
#include "Download.h"
#include "FileIo.h"
#include "LoopbackHttpServer.h"
#include "Raii.h"
#include "TempDir.h"

namespace {

// Serves "/file.bin" with a length, "/nolength.bin" without one, "/short.bin" with the length
// of the body but only its first half, anything else as 404.
class HttpServer : public LoopbackHttpServer {
public:
    // The handler keeps its own copy of the body, so it does not depend on the argument's
    // lifetime. The paths are compared without a query, although each download adds one to its
    // address.
    explicit HttpServer(std::string body) : LoopbackHttpServer([body](const std::string& path) {
        Response r = Ok(body);
        if (path == "/nolength.bin") r.withLength = false;
        else if (path == "/short.bin") r.cutOff = true;
        else if (path != "/file.bin") r = NotFound();
        return r;
    }) {}
};

// The two parameters of one progress message: bytes received so far and the expected total, which
// is 0 when unknown.
struct Progress {
    WPARAM received;
    LPARAM total;
};

// Marks the end of a run. The worker posts it after DownloadFile has returned, so it queues behind
// the progress messages.
const UINT kDone = WM_APP + 1;

// Runs DownloadFile on a worker thread, as the program does, and collects the progress
// messages that reach a window of this thread.
struct DownloadRun {
    bool result = false;
    std::vector<Progress> progress;
};

// The window belongs to the calling thread, so that thread has to pump messages while the worker
// downloads. The loop ends at kDone, by which time the progress messages posted before it have
// been collected.
DownloadRun RunDownload(const std::wstring& url, const std::wstring& path) {
    DownloadRun run;
    // A message-only window is never shown but still receives posted messages.
    HWND wnd = ::CreateWindowExW(0, L"STATIC", L"progress", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_TRUE(wnd);
    std::thread worker([&] {
        run.result = DownloadFile(url, path, L"", wnd);
        ::PostMessageW(wnd, kDone, 0, 0);
    });
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == wnd && msg.message == WM_PENWELL_DOWNLOADPROGRESS) run.progress.push_back({msg.wParam, msg.lParam});
        if (msg.hwnd == wnd && msg.message == kDone) break;
        ::DispatchMessageW(&msg);
    }
    // The worker writes run.result and uses the locals by reference, so it must have ended before
    // the window is destroyed and the result is read.
    worker.join();
    ::DestroyWindow(wnd);
    return run;
}

std::string Body(size_t size) {
    std::string body(size, '\0');
    // The bytes 0, 7, 14 and so on would repeat every 256 bytes; adding i / 251 shifts them. Byte
    // 256 is (1792 + 1) & 0xFF = 1, while byte 0 is 0, so a lost, repeated or misplaced block
    // shows up in a comparison.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return body;
}

}  // namespace

TEST(CacheBusterTest, JoinsWithQuestionMarkOrAmpersand) {
    // Any question mark in the address selects the ampersand, even one at the very end, which
    // gives "?&".
    const struct { const wchar_t* url; const wchar_t* want; } cases[] = {
        {L"http://h/update.xml", L"http://h/update.xml?abc=T"},
        {L"http://h/get?id=5", L"http://h/get?id=5&abc=T"},
        {L"http://h/get?", L"http://h/get?&abc=T"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, AddCacheBuster(c.url, L"T"));
}

TEST(BindCallbackTest, AnswersItsInterfacesByTheComRules) {
    CBindCallback callback(nullptr);
    void* out = nullptr;
    ASSERT_EQ(S_OK, callback.QueryInterface(IID_IUnknown, &out));
    // IUnknown is reachable through both base interfaces. COM identifies an object by this
    // pointer, so it has to be the same one each time, and here that is the IBindStatusCallback
    // side.
    EXPECT_EQ(static_cast<IBindStatusCallback*>(&callback), out);
    ASSERT_EQ(S_OK, callback.QueryInterface(IID_IBindStatusCallback, &out));
    EXPECT_EQ(static_cast<IBindStatusCallback*>(&callback), out);
    ASSERT_EQ(S_OK, callback.QueryInterface(IID_IHttpNegotiate, &out));
    EXPECT_EQ(static_cast<IHttpNegotiate*>(&callback), out);
    for (REFIID other : {IID_IDispatch, IID_IServiceProvider, IID_IStream}) {
        // Starts as a non-null pointer, so that the check below sees the call clear it on failure.
        out = &callback;
        EXPECT_EQ(E_NOINTERFACE, callback.QueryInterface(other, &out));
        EXPECT_EQ(nullptr, out);
    }
    EXPECT_EQ(E_POINTER, callback.QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(E_NOTIMPL, callback.OnStartBinding(0, nullptr));
    EXPECT_EQ(E_NOTIMPL, callback.GetBindInfo(nullptr, nullptr));
}

TEST(BindCallbackTest, PostsProgressOnlyWhileBelowTheMaximum) {
    HWND wnd = ::CreateWindowExW(0, L"STATIC", L"progress", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wnd);
    CBindCallback callback(wnd);
    // Three of the six reports are posted: 5, 60 and the first 100 of 100. The reports with a
    // maximum of 0 are not, and neither is the repeated 100 of 100, so the end is announced once.
    const struct { ULONG progress, maximum; } reports[] = {{10, 0}, {5, 100}, {60, 100}, {100, 100}, {100, 100}, {0, 0}};
    for (const auto& r : reports) EXPECT_EQ(S_OK, callback.OnProgress(r.progress, r.maximum, BINDSTATUS_DOWNLOADINGDATA, nullptr));
    std::vector<Progress> seen;
    MSG msg;
    // The callback posts from this same thread, so everything is already queued and nothing has to
    // be waited for.
    while (::PeekMessageW(&msg, wnd, WM_PENWELL_DOWNLOADPROGRESS, WM_PENWELL_DOWNLOADPROGRESS, PM_REMOVE))
        seen.push_back({msg.wParam, msg.lParam});
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(5u, seen[0].received);
    EXPECT_EQ(60u, seen[1].received);
    EXPECT_EQ(100u, seen[2].received);
    EXPECT_EQ(100, seen[2].total);
    // The closing report {0, 0} resets the maximum but leaves the progress at 100, so these two
    // values do not stem from one report.
    EXPECT_EQ(100u, callback.LastProgress());
    EXPECT_EQ(0u, callback.LastMaximum());
    ::DestroyWindow(wnd);
}

TEST(DownloadTest, FileArrivesWithProgressAndAFinalMessage) {
    const std::string body = Body(700 * 1024);
    HttpServer server(body);
    ASSERT_NE(0, server.Port());
    TempDir dir;
    const std::wstring path = dir.File(L"setup.exe");
    DownloadRun run = RunDownload(server.Url(L"/file.bin"), path);
    EXPECT_TRUE(run.result);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 700 KB of binary data.
    EXPECT_TRUE(bytes == body) << bytes.size();
    ASSERT_FALSE(run.progress.empty());
    // Equal neighbours are allowed, because the final message may repeat the numbers of the last
    // report.
    for (size_t i = 1; i < run.progress.size(); ++i) EXPECT_LE(run.progress[i - 1].received, run.progress[i].received);
    // The last message must show the full size in both parameters, 716800 of 716800 bytes.
    EXPECT_EQ(body.size(), run.progress.back().received);
    EXPECT_EQ(static_cast<LPARAM>(body.size()), run.progress.back().total);
}

TEST(DownloadTest, EveryRequestCarriesItsOwnToken) {
    HttpServer server(Body(1000));
    TempDir dir;
    EXPECT_TRUE(RunDownload(server.Url(L"/file.bin"), dir.File(L"a.bin")).result);
    EXPECT_TRUE(RunDownload(server.Url(L"/file.bin?v=2"), dir.File(L"b.bin")).result);
    const std::vector<std::string> targets = server.Targets();
    // The system's download routine may send more than one request for a download, so only a
    // minimum is checked and the first and last targets stand for the two runs.
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(0u, targets.front().find("/file.bin?abc=123_")) << targets.front();
    EXPECT_EQ(0u, targets.back().find("/file.bin?v=2&abc=123_")) << targets.back();
    // Only the parts from "abc=" on are compared, since the addresses in front of them differ
    // anyway.
    EXPECT_NE(targets.front().substr(targets.front().find("abc=")), targets.back().substr(targets.back().find("abc=")));
}

TEST(DownloadTest, UnknownLengthPostsOnlyTheFinalZeroMessage) {
    const std::string body = Body(50 * 1024);
    HttpServer server(body);
    TempDir dir;
    const std::wstring path = dir.File(L"feed.xml");
    DownloadRun run = RunDownload(server.Url(L"/nolength.bin"), path);
    EXPECT_TRUE(run.result);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_TRUE(bytes == body) << bytes.size();
    // Without a length the reports have a maximum of 0 and are not posted, which leaves the final
    // message with 0 of 0. The receiver cannot take 0 bytes for a failure: the file above is
    // complete.
    ASSERT_EQ(1u, run.progress.size());
    EXPECT_EQ(0u, run.progress[0].received);
    EXPECT_EQ(0, run.progress[0].total);
}

TEST(DownloadTest, NotFoundFailsAndLeavesNoFile) {
    HttpServer server(Body(10));
    TempDir dir;
    const std::wstring path = dir.File(L"missing.exe");
    DownloadRun run = RunDownload(server.Url(L"/missing.exe"), path);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(run.progress.empty());  // the final message is posted whatever the outcome
    // The server did see a request, so the failure comes from its 404 answer and not from a
    // connection that was never made.
    EXPECT_FALSE(server.Targets().empty());
}

TEST(DownloadTest, RefusedConnectionFailsAndLeavesNoFile) {
    int port = 0;
    {
        HttpServer closed(Body(10));  // a port that was free a moment ago and is closed again
        // The number is saved inside the block, because the server and its port are gone once the
        // block ends.
        port = closed.Port();
    }
    ASSERT_NE(0, port);
    TempDir dir;
    const std::wstring path = dir.File(L"refused.exe");
    DownloadRun run = RunDownload(L"http://127.0.0.1:" + std::to_wstring(port) + L"/file.bin", path);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(FileExists(path));
    // No data ever arrives, so the one message is the final one.
    ASSERT_EQ(1u, run.progress.size());
    EXPECT_EQ(0u, run.progress[0].received);
    EXPECT_EQ(0, run.progress[0].total);
}

TEST(DownloadTest, ResponseHeadersGiveTheExpectedLength) {
    // A length counts only if it is a plain decimal number that fits a long long; spaces and tabs
    // around it are skipped, and header names match in any case but only as a whole. 0 is a real
    // length, while -1 means unknown. With gzip the header counts the compressed bytes, which say
    // nothing about the size of the unpacked file, so the answer is -1; identity changes nothing.
    const struct {
        const wchar_t* headers;
        long long length;
    } cases[] = {
        {L"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 1234\r\n\r\n", 1234},
        {L"HTTP/1.1 200 OK\r\ncontent-length:0\r\n", 0},
        {L"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: \t 77 \r\n", 77},
        {L"HTTP/1.1 200 OK\nContent-Length: 5", 5},
        {L"HTTP/1.1 200 OK\r\nContent-Length: 9\r\nContent-Encoding: identity\r\n", 9},
        {L"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n", -1},
        {L"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n", -1},
        {L"HTTP/1.1 200 OK\r\nContent-Length: -3\r\n", -1},
        {L"HTTP/1.1 200 OK\r\nContent-Length:\r\n", -1},
        {L"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n", -1},
        {L"HTTP/1.1 200 OK\r\nContent-Length: 40\r\nContent-Encoding: gzip\r\n", -1},
        {L"HTTP/1.1 200 OK\r\nX-Content-Length: 40\r\n", -1},
        {L"", -1},
        {nullptr, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.length, ExpectedBodyLength(c.headers)) << (c.headers ? WideToUtf8(c.headers) : "null");
    }
}

TEST(DownloadTest, CutOffBodyFailsAndLeavesNoFile) {
    // The answer promises 307200 bytes and ends after 153600. The connection itself worked, so
    // only a comparison with the promised length can expose the missing half.
    HttpServer server(Body(300 * 1024));
    TempDir dir;
    const std::wstring path = dir.File(L"setup.exe");
    DownloadRun run = RunDownload(server.Url(L"/short.bin"), path);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(run.progress.empty());
}

TEST(DownloadTest, NewFileReplacesAnExistingOne) {
    const std::string body = Body(20 * 1024);
    HttpServer server(body);
    TempDir dir;
    const std::wstring path = dir.File(L"update.xml");
    // The old content differs from the body in size and bytes, so a download that kept it would be
    // noticed.
    ASSERT_TRUE(WriteWholeFile(path, "old feed", 8));
    EXPECT_TRUE(RunDownload(server.Url(L"/file.bin"), path).result);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_TRUE(bytes == body) << bytes.size();
}

// Whatever goes wrong, an existing file at the target keeps its content, and the download
// leaves nothing else behind in the folder.
TEST(DownloadTest, FailuresLeaveAnExistingFileAsItWas) {
    HttpServer server(Body(64 * 1024));
    for (const wchar_t* what : {L"/missing.exe", L"/short.bin"}) {
        SCOPED_TRACE(WideToUtf8(what));
        // Each round gets a fresh folder, so a leftover of one failure is not counted in the next.
        TempDir dir;
        const std::wstring path = dir.File(L"setup.exe");
        ASSERT_TRUE(WriteWholeFile(path, "previous", 8));
        EXPECT_FALSE(RunDownload(server.Url(what), path).result);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path, bytes));
        EXPECT_TRUE(bytes == "previous") << bytes.size() << " bytes";
        WIN32_FIND_DATAW fd;
        HANDLE find = ::FindFirstFileW(dir.File(L"*").c_str(), &fd);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        int files = 0;
        do {
            // The entries "." and ".." are directories and drop out here. Exactly one file may
            // remain, the old target; a temporary file would make it two.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
        } while (::FindNextFileW(find, &fd));
        ::FindClose(find);
        EXPECT_EQ(1, files);
    }
}

// The download routine answers S_OK for a target that it could not write; the download
// still reports failure, and what was at the target before stays there.
TEST(DownloadTest, UnwritableTargetFails) {
    HttpServer server(Body(40 * 1024));
    ASSERT_NE(0, server.Port());
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The file handle is
        // passed in from the loop because it must stay open after prepare returns, for as long as
        // the download runs.
        std::wstring (*prepare)(const TempDir& dir, raii::File& held);  // gives the target
    };
    const Case cases[] = {
        {"folder that does not exist", [](const TempDir& dir, raii::File&) { return dir.File(L"no such folder\\setup.exe"); }},
        {"target is a folder",
         [](const TempDir& dir, raii::File&) {
             std::wstring path = dir.File(L"setup.exe");
             ::CreateDirectoryW(path.c_str(), nullptr);
             return path;
         }},
        {"read-only file",
         [](const TempDir& dir, raii::File&) {
             std::wstring path = dir.File(L"setup.exe");
             WriteWholeFile(path, "previous", 8);
             ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
             return path;
         }},
        {"file held open without sharing",
         [](const TempDir& dir, raii::File& held) {
             std::wstring path = dir.File(L"setup.exe");
             WriteWholeFile(path, "previous", 8);
             // Share mode 0 makes every other attempt to open the file fail until this handle is
             // closed.
             held.reset(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
             return path;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        raii::File held;
        const std::wstring path = c.prepare(dir, held);
        // Taken before the download to choose the check below. The folder target does not count as
        // a file, so it goes to the else branch together with the missing folder.
        const bool existed = FileExists(path);
        DownloadRun run = RunDownload(server.Url(L"/file.bin"), path);
        // The handle has to be closed before the content is read back, since it shuts out this
        // process as well.
        held.reset();
        EXPECT_FALSE(run.result);
        EXPECT_FALSE(run.progress.empty());
        if (existed) {
            std::string bytes;
            EXPECT_TRUE(ReadWholeFile(path, bytes));
            // The read-only attribute is removed afterwards, because Windows refuses to delete a
            // file that has it.
            EXPECT_TRUE(bytes == "previous") << bytes.size() << " bytes";
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        } else {
            EXPECT_FALSE(FileExists(path));
        }
    }
}

TEST(DownloadTest, ASetCancelFlagFailsAndLeavesNoFile) {
    HttpServer server(Body(64 * 1024));
    TempDir dir;
    const std::wstring path = dir.File(L"cancelled.bin");
    // Set before the download starts, so the outcome does not depend on how fast the transfer
    // runs.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(DownloadFile(server.Url(L"/file.bin"), path, L"", nullptr, &cancel));
    EXPECT_FALSE(FileExists(path));
    // The callback answers every report with an abort once the flag is set.
    CBindCallback callback(nullptr, &cancel);
    // The same report is answered with S_OK below once the flag is cleared, so the callback reads
    // the flag anew on each call and does not remember an earlier cancel.
    EXPECT_EQ(E_ABORT, callback.OnProgress(10, 100, BINDSTATUS_DOWNLOADINGDATA, nullptr));
    cancel = false;
    EXPECT_EQ(S_OK, callback.OnProgress(10, 100, BINDSTATUS_DOWNLOADINGDATA, nullptr));
    // The same address and target now succeed, which shows that the flag alone caused the failure
    // above.
    EXPECT_TRUE(DownloadFile(server.Url(L"/file.bin"), path, L"", nullptr, &cancel));
}
