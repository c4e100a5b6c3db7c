// The update check without windows: versions, the feed file, the address rules and whole checks
// against a loopback server.
#include <gtest/gtest.h>

#include <map>

#include "UpdateFixture.h"

namespace {

// Tests the update check from its parts up to the whole run: version comparison, feed parsing and
// address rules first, then RunUpdateCheck, then the worker thread that posts its result to a
// window. A run fetches the feed, compares versions, and for a newer one fetches the notes and
// fills an UpdateInfo without fetching the installer. The servers are local, and their port is
// known only once they are built, so the feed address is set after that and before the check
// starts. That address, the loopback permission and the page opener are set for the whole process.
TEST(UpdateVersionTest, TheFirstDifferenceDecides) {
    const struct { Version own, feed; int sign; } cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},   {{1, 2, 2, 9}, {1, 2, 3, 4}, -1}, {{1, 9, 9, 9}, {2, 0, 0, 0}, -1},
        {{2, 0, 0, 0}, {1, 9, 9, 9}, 1},   {{1, 2, 3, 5}, {1, 2, 3, 4}, 1},  {{1, 2, 0, 0}, {1, 2, 0, 0}, 0},
        {{0, 0, 0, 0}, {0, 0, 0, 1}, -1},
    };
    for (const auto& c : cases) {
        const int got = CompareVersions(c.own, c.feed);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ(c.sign, got > 0 ? 1 : got < 0 ? -1 : 0) << c.own[0] << c.own[1] << c.own[2] << c.own[3];
    }
}

// Version parts are found by name and a missing one counts as 0, so v4, v2, v1 of 9, 7, 5 give
// 5.7.0.9. The addresses depend on order: DownLoadAddr is found only after Content. Without a
// Version element under an Update root the feed is unreadable, even if it has addresses.
TEST(UpdateFeedTest, ReadsVersionPartsInAnyOrderAndTheAddressesInTheirOrder) {
    TempDir dir;
    const struct {
        const char* xml;
        bool readable;
        Version version;
        const wchar_t* content;
        const wchar_t* download;
    } cases[] = {
        {"<Update><Version><v1>1</v1><v2>2</v2><v3>3</v3><v4>4</v4></Version><Content>https://a/n.rtf</Content>"
         "<DownLoadAddr>https://a/s.exe</DownLoadAddr></Update>", true, {1, 2, 3, 4}, L"https://a/n.rtf", L"https://a/s.exe"},
        // v4 before v1, v3 and v4 missing, numbers read as _wtoi reads them
        {"<Update><Version><v4>9</v4><v2>7</v2><v1>5</v1></Version></Update>", true, {5, 7, 0, 9}, L"", L""},
        {"<Update><Version><v1>1</v1><v2>2</v2></Version></Update>", true, {1, 2, 0, 0}, L"", L""},
        {"<Update><Version><v1> 12abc</v1><v2>x</v2></Version></Update>", true, {12, 0, 0, 0}, L"", L""},
        // DownLoadAddr before Content is not found
        {"<Update><Version><v1>3</v1></Version><DownLoadAddr>https://a/s.exe</DownLoadAddr>"
         "<Content>https://a/n.rtf</Content></Update>", true, {3, 0, 0, 0}, L"https://a/n.rtf", L""},
        {"<Update><Content>https://a/n.rtf</Content></Update>", false, {0, 0, 0, 0}, L"", L""},
        {"<Other><Version><v1>3</v1></Version></Other>", false, {0, 0, 0, 0}, L"", L""},
        {"not xml at all", false, {0, 0, 0, 0}, L"", L""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // A file name of its own for each case keeps a case from reading what an earlier one
        // wrote.
        const std::wstring path = dir.File(L"feed" + std::to_wstring(n++) + L".xml");
        ASSERT_TRUE(WriteWholeFile(path, c.xml, strlen(c.xml)));
        UpdateFeed feed;
        EXPECT_EQ(c.readable, ReadUpdateFeed(path, feed));
        // For an unreadable feed the remaining columns are fillers; what the call leaves in the
        // record is not checked.
        if (!c.readable) continue;
        EXPECT_EQ(c.version, feed.version);
        EXPECT_EQ(c.content, feed.content);
        EXPECT_EQ(c.download, feed.downloadAddr);
    }
    // A file that does not exist is reported like one that cannot be parsed.
    UpdateFeed feed;
    EXPECT_FALSE(ReadUpdateFeed(dir.File(L"missing.xml"), feed));
}

TEST(UpdateAddressTest, OnlyHttpsAndLoopbackHttpWhileATestAllowsIt) {
    const struct { const wchar_t* url; bool normally, withLoopback; } cases[] = {
        {L"https://update.penwell-diary.cn/update_diary.xml", true, true},
        {L"HTTPS://update.penwell-diary.cn/x", true, true},
        {L"http://update.penwell-diary.cn/update_diary.xml", false, false},
        {L"http://127.0.0.1:8080/update_diary.xml", false, true},
        {L"http://127.0.0.1/x", false, true},
        {L"http://127.0.0.1.evil.cn/x", false, false},
        {L"http://localhost/x", false, false},
        {L"http://user@127.0.0.1/x", false, false},
        {L"file:///C:/update/update_diary.xml", false, false},
        {L"file://127.0.0.1/share/x.exe", false, false},
        {L"\\\\127.0.0.1\\share\\x.exe", false, false},
        {L"C:\\update\\x.exe", false, false},
        {L"ftp://update.penwell-diary.cn/x", false, false},
        {L"https://", false, false},
        {L"https://a b/x", false, false},
        {L"https://host\\share", false, false},
        {L"", false, false},
    };
    for (bool loopback : {false, true}) {
        AllowLoopbackHttpForTest(loopback);
        for (const auto& c : cases) EXPECT_EQ(loopback ? c.withLoopback : c.normally, IsUpdateAddress(c.url)) << c.url;
    }
    // The permission outlives this test, so it is withdrawn again.
    AllowLoopbackHttpForTest(false);
}

TEST(WebAddressTest, OnlyHttpAndHttpsReachTheShell) {
    // Static, because the opener below captures nothing and could not reach an ordinary local. It
    // therefore keeps its entries when the test is repeated in one process and has to be cleared.
    static std::vector<std::wstring> opened;
    opened.clear();
    SetWebPageOpenerForTest([](const std::wstring& url, HWND) {
        opened.push_back(url);
        return true;
    });
    const struct { const wchar_t* url; bool opens; } cases[] = {
        {L"https://www.penwell-diary.cn/faq/1", true}, {L"http://www.penwell-diary.cn/faq", true},
        {L"HTTP://x.cn/", true},                      {L"file:///C:/Windows/notepad.exe", false},
        {L"C:\\Windows\\System32\\cmd.exe", false},   {L"\\\\server\\share\\x.exe", false},
        {L"javascript:alert(1)", false},              {L"mailto:a@b.cn", false},
        {L"calc.exe", false},                         {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.opens, OpenWebAddress(c.url, nullptr)) << c.url;
    SetWebPageOpenerForTest(nullptr);
    // Counts what reached the opener: the two https and http pages and the one with "HTTP" in
    // capitals. A refused address must not get there at all, whatever the call returned.
    EXPECT_EQ(3u, opened.size());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(FeedbackPageAddress().rfind(L"https://", 0), 0u);
    EXPECT_EQ(HomePageAddress().rfind(L"https://", 0), 0u);
    EXPECT_NE(std::wstring::npos, UpdateFeedAddress().find(L"/update_diary.xml"));
    // The feed address must itself pass the rule, or no check could get beyond its first step.
    EXPECT_TRUE(IsUpdateAddress(UpdateFeedAddress()));
}

// A whole check against a server that answers by path from a table (anything else is 404).
class UpdateRunTest : public ::testing::Test {
protected:
    using Routes = std::map<std::string, LoopbackHttpServer::Response>;
    // Runs one check against a fresh server. The table is copied into the handler, so it need not
    // outlive the call, and the server stays in the fixture afterwards.
    UpdateResult Check(const Routes& routes, const std::wstring& feedPath = L"/update_diary.xml") {
        server_.reset(new LoopbackHttpServer([routes](const std::string& path) {
            auto found = routes.find(path);
            return found == routes.end() ? LoopbackHttpServer::NotFound() : found->second;
        }));
        // A plain path such as "/update_diary.xml" gets the server's address in front; anything
        // with "://" or without a leading slash is used as it stands.
        SetUpdateFeedAddressForTest(feedPath.find(L"://") == std::wstring::npos && feedPath[0] == L'/'
                                        ? server_->Url(feedPath) : feedPath);
        return RunUpdateCheck(nullptr, nullptr, info_);
    }
    std::string Base() const { return Narrow(server_->Url(L"")); }
    std::string Offer(const std::string& content, const std::string& download) const {
        return FeedXml(VersionXml(1, 2, 0, 7), content, download);
    }
    bool UpdateFile(const wchar_t* name) const { return FileExists(UpdateFolder() + name); }

    // No databases are copied, as these checks use none. Members are destroyed in reverse order,
    // so the server goes before the settings and the folders.
    ShellFolders folders_{false};
    UpdateSettings settings_;
    std::unique_ptr<LoopbackHttpServer> server_;
    UpdateInfo info_;
};

TEST_F(UpdateRunTest, UpToDateNewerAndOlderFeeds) {
    const struct { Version feed; UpdateResult want; } cases[] = {
        {{1, 1, 1, 66}, kUpdateUpToDate}, {{1, 1, 1, 65}, kUpdateUpToDate}, {{0, 9, 9, 99}, kUpdateUpToDate},
        {{1, 1, 1, 67}, kUpdateOffered},  {{1, 1, 2, 0}, kUpdateOffered},   {{2, 0, 0, 0}, kUpdateOffered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed[3]);
        // The handler refers to this variable and reads it when a request comes in. It is filled
        // after the server is built, and no request is made before the check below starts.
        int port = 0;
        LoopbackHttpServer server([&](const std::string& path) {
            const std::string base = "http://127.0.0.1:" + std::to_string(port);
            if (path == "/update_diary.xml")
                return LoopbackHttpServer::Ok(FeedXml(VersionXml(c.feed[0], c.feed[1], c.feed[2], c.feed[3]),
                                                      base + "/notes.rtf", base + "/setup.exe"));
            if (path == "/notes.rtf") return LoopbackHttpServer::Ok("{\\rtf1 notes}");
            return LoopbackHttpServer::NotFound();
        });
        port = server.Port();
        SetUpdateFeedAddressForTest(server.Url(L"/update_diary.xml"));
        UpdateInfo info;
        EXPECT_EQ(c.want, RunUpdateCheck(nullptr, nullptr, info));
        // Without a newer version the run ends after the comparison, so the notes must not have
        // been asked for.
        if (c.want != kUpdateOffered) {
            EXPECT_EQ(0, server.Requests("/notes.rtf"));
            continue;
        }
        EXPECT_EQ(server.Url(L"/setup.exe"), info.installerAddress);
        EXPECT_EQ(UpdateFolder() + L"content.rtf", info.notesFile);
        EXPECT_EQ(c.feed[3], info.version);
        // Only the folder, the start of the name and the extension are fixed; the part between is
        // left open.
        EXPECT_EQ(0u, info.installerFile.find(UpdateFolder() + L"Penwell_"));
        EXPECT_EQ(L".exe", info.installerFile.substr(info.installerFile.size() - 4));
        std::string notes;
        EXPECT_TRUE(ReadWholeFile(info.notesFile, notes));
        EXPECT_EQ("{\\rtf1 notes}", notes);
        EXPECT_EQ(0, server.Requests("/setup.exe"));  // the installer only once the user agreed
    }
}

TEST_F(UpdateRunTest, UnreachableAnd404FeedsFail) {
    // With an empty table every path is answered with 404.
    EXPECT_EQ(kUpdateFeedFailed, Check({}, L"/update_diary.xml"));  // 404
    EXPECT_FALSE(UpdateFile(L"update.xml"));
    int port;
    {
        // Building a server and letting it go at the end of the block yields a port that was free
        // a moment ago and where this server no longer answers.
        LoopbackHttpServer closed([](const std::string&) { return LoopbackHttpServer::NotFound(); });
        port = closed.Port();
    }
    SetUpdateFeedAddressForTest(L"http://127.0.0.1:" + std::to_wstring(port) + L"/update_diary.xml");
    EXPECT_EQ(kUpdateFeedFailed, RunUpdateCheck(nullptr, nullptr, info_));
}

// The end of the feed must be found without a stated length. A feed cut short could not be parsed
// and would give another result than up to date.
TEST_F(UpdateRunTest, AFeedWithoutLengthIsRead) {
    Routes routes;
    LoopbackHttpServer::Response feed = LoopbackHttpServer::Ok(FeedXml(VersionXml(1, 1, 1, 66), "", ""));
    feed.withLength = false;
    routes["/update_diary.xml"] = feed;
    EXPECT_EQ(kUpdateUpToDate, Check(routes));
}

TEST_F(UpdateRunTest, FileAndUncAddressesDownloadNothing) {
    TempDir local;
    const std::string feedText = FeedXml(VersionXml(9, 0, 0, 0), "https://x/n.rtf", "https://x/s.exe");
    ASSERT_TRUE(WriteWholeFile(local.File(L"update_diary.xml"), feedText.data(), feedText.size()));
    for (const std::wstring& feedUrl : {L"file:///" + local.File(L"update_diary.xml"), local.File(L"update_diary.xml"),
                                        std::wstring(L"\\\\127.0.0.1\\c$\\update_diary.xml")}) {
        SCOPED_TRACE(feedUrl);
        SetUpdateFeedAddressForTest(feedUrl);
        EXPECT_EQ(kUpdateFeedFailed, RunUpdateCheck(nullptr, nullptr, info_));
        // The address is refused before anything is copied into the update folder.
        EXPECT_FALSE(UpdateFile(L"update.xml"));
    }
    // Addresses inside a fetched feed: notes and installer from files or shares are refused.
    const std::string rtf = "{\\rtf1 local}";
    ASSERT_TRUE(WriteWholeFile(local.File(L"n.rtf"), rtf.data(), rtf.size()));
    const std::string fileNotes = "file:///" + Narrow(local.File(L"n.rtf"));
    const struct { std::string content; bool https; } notesCases[] = {
        {fileNotes, false}, {"\\\\127.0.0.1\\c$\\n.rtf", false}, {Narrow(local.File(L"n.rtf")), false}};
    for (const auto& c : notesCases) {
        SCOPED_TRACE(c.content);
        Routes routes;
        routes["/update_diary.xml"] = LoopbackHttpServer::Ok(Offer(c.content, "https://x/s.exe"));
        // The feed itself arrived, so the result is kUpdateNothing and not kUpdateFeedFailed: the
        // refused notes address merely leaves nothing to offer.
        EXPECT_EQ(kUpdateNothing, Check(routes));
        EXPECT_FALSE(UpdateFile(L"content.rtf"));
    }
    for (const std::string& download : {std::string("file:///C:/Windows/notepad.exe"), std::string("\\\\127.0.0.1\\c$\\s.exe")}) {
        SCOPED_TRACE(download);
        int port = 0;
        // Feed and notes are both served properly here, which leaves the installer address as the
        // only reason for offering nothing.
        LoopbackHttpServer server([&](const std::string& path) {
            if (path == "/update_diary.xml")
                return LoopbackHttpServer::Ok(
                    FeedXml(VersionXml(1, 2, 0, 7), "http://127.0.0.1:" + std::to_string(port) + "/n.rtf", download));
            return LoopbackHttpServer::Ok("{\\rtf1 n}");
        });
        port = server.Port();
        SetUpdateFeedAddressForTest(server.Url(L"/update_diary.xml"));
        EXPECT_EQ(kUpdateNothing, RunUpdateCheck(nullptr, nullptr, info_));
        // The refused address must not be left in the record, where a caller could take it for an
        // offer.
        EXPECT_TRUE(info_.installerAddress.empty());
    }
}

TEST_F(UpdateRunTest, MissingNotesOrInstallerAddressOfferNothing) {
    int port = 0;
    // The handler reads this text at each request, so one server can serve all cases. It is
    // changed only between runs, as RunUpdateCheck returns when its requests are done.
    std::string feed;
    LoopbackHttpServer server([&](const std::string& path) {
        if (path == "/update_diary.xml") return LoopbackHttpServer::Ok(feed);
        if (path == "/n.rtf") return LoopbackHttpServer::Ok("{\\rtf1 n}");
        return LoopbackHttpServer::NotFound();
    });
    port = server.Port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    SetUpdateFeedAddressForTest(server.Url(L"/update_diary.xml"));
    // Each feed spoils one thing and keeps the rest usable. The fourth has both addresses, but in
    // the order in which the installer is not found. The last was fetched yet cannot be read,
    // which still counts as nothing to offer and not as a failed feed.
    const std::string feeds[] = {
        FeedXml(VersionXml(1, 2, 0, 7), "", base + "/s.exe"),            // no notes
        FeedXml(VersionXml(1, 2, 0, 7), base + "/missing.rtf", base + "/s.exe"),  // notes 404
        FeedXml(VersionXml(1, 2, 0, 7), base + "/n.rtf", ""),            // no installer
        "<Update><Version><v1>2</v1></Version><DownLoadAddr>" + base + "/s.exe</DownLoadAddr><Content>" + base +
            "/n.rtf</Content></Update>",                                 // installer before notes
        "<Update><Content>" + base + "/n.rtf</Content></Update>",        // no version
    };
    for (const std::string& f : feeds) {
        SCOPED_TRACE(f);
        feed = f;
        EXPECT_EQ(kUpdateNothing, RunUpdateCheck(nullptr, nullptr, info_));
    }
}

TEST_F(UpdateRunTest, TheWorkerPostsExactlyOneResultOnEveryPath) {
    // A message-only window is never shown and serves just as the target of the post. It belongs
    // to this thread, so the result lands in the queue read below.
    HWND wnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wnd);
    std::string feed;
    int port = 0;
    LoopbackHttpServer server([&](const std::string& path) {
        // An empty text stands for a feed that cannot be fetched and is answered with 404.
        if (path == "/update_diary.xml" && !feed.empty()) return LoopbackHttpServer::Ok(feed);
        if (path == "/n.rtf") return LoopbackHttpServer::Ok("{\\rtf1 n}");
        return LoopbackHttpServer::NotFound();
    });
    port = server.Port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    SetUpdateFeedAddressForTest(server.Url(L"/update_diary.xml"));
    // The result travels in wParam, with a null lParam, unless there is an offer: then wParam is 0
    // and lParam carries the record.
    const struct { std::string feed; WPARAM code; bool record; } cases[] = {
        {"", kUpdateFeedFailed, false},
        {FeedXml(VersionXml(1, 1, 1, 66), "", ""), kUpdateUpToDate, false},
        {"<nothing/>", kUpdateNothing, false},
        {FeedXml(VersionXml(1, 2, 0, 7), base + "/n.rtf", ""), kUpdateNothing, false},
        {FeedXml(VersionXml(1, 2, 0, 7), base + "/n.rtf", base + "/s.exe"), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feed);
        feed = c.feed;
        UpdateCheckRun run;
        ASSERT_TRUE(StartUpdateCheck(wnd, run));
        // Once the thread has ended nothing more can be posted, so the count taken from the queue
        // is final. The time limit keeps a stuck worker from blocking the whole run.
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(run.thread, 20000));
        ::CloseHandle(run.thread);
        std::vector<MSG> results;
        MSG m;
        while (::PeekMessageW(&m, wnd, WM_PENWELL_UPDATERESULT, WM_PENWELL_UPDATERESULT, PM_REMOVE)) results.push_back(m);
        ASSERT_EQ(1u, results.size());
        EXPECT_EQ(c.code, results[0].wParam);
        // With the message the record passes to the receiver, which must delete it; deleting null
        // in the other cases does nothing.
        auto* info = reinterpret_cast<UpdateInfo*>(results[0].lParam);
        EXPECT_EQ(c.record, info != nullptr);
        // The fourth part of 1.2.0.7.
        if (info) EXPECT_EQ(7, info->version);
        delete info;
    }
    // A window gone before the result: the worker keeps its record, frees it and ends.
    ::DestroyWindow(wnd);
    // The served feed is still the complete offer of the last case, so this worker does have a
    // record when it finds the window gone. The start must succeed all the same, and the thread
    // must end by itself.
    UpdateCheckRun run;
    ASSERT_TRUE(StartUpdateCheck(wnd, run));
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(run.thread, 20000));
    ::CloseHandle(run.thread);
}

}  // namespace
