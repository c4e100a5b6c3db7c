// What the update tests share: a program folder of their own, a loopback feed server, loopback http
// allowed, the program's version fixed, and the test installers signed at build time.
#pragma once
#include <windows.h>

#include <string>

#include "FileIo.h"
#include "InstallerCheck.h"
#include "LoopbackHttpServer.h"
#include "ProgramDir.h"
#include "ShellFolders.h"
#include "UpdateCheck.h"
#include "WebAddresses.h"

inline const Version kOwnVersion = {1, 1, 1, 66};

// A feed offering a version, with the notes and installer addresses given (an empty one is left out).
inline std::string FeedXml(const std::string& version, const std::string& content, const std::string& download) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Update>\r\n  <Version>" + version + "</Version>\r\n";
    if (!content.empty()) xml += "  <Content>" + content + "</Content>\r\n";
    if (!download.empty()) xml += "  <DownLoadAddr>" + download + "</DownLoadAddr>\r\n";
    return xml + "</Update>\r\n";
}
inline std::string VersionXml(int a, int b, int c, int d) {
    return "<v1>" + std::to_string(a) + "</v1><v2>" + std::to_string(b) + "</v2><v3>" + std::to_string(c) +
           "</v3><v4>" + std::to_string(d) + "</v4>";
}
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The signed test installers (testdata\installers): "signed", "other", "tampered", "unsigned".
inline std::string InstallerBytes(const std::wstring& name) {
    std::string bytes;
    ReadWholeFile(ProgramDirFile(L"testdata\\installers\\" + name + L".exe"), bytes);
    return bytes;
}
inline std::wstring PinnedTestSigner() {
    std::string text;
    ReadWholeFile(ProgramDirFile(L"testdata\\installers\\pinned.sha256"), text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return std::wstring(text.begin(), text.end());
}

class UpdateSettings {
public:
    UpdateSettings() {
        AllowLoopbackHttpForTest(true);
        SetOwnVersionForTest(&kOwnVersion);
        SetPinnedSignerForTest(PinnedTestSigner());
    }
    ~UpdateSettings() {
        AllowLoopbackHttpForTest(false);
        SetOwnVersionForTest(nullptr);
        SetPinnedSignerForTest(L"");
        SetUpdateFeedAddressForTest(L"");
    }
    UpdateSettings(const UpdateSettings&) = delete;
    UpdateSettings& operator=(const UpdateSettings&) = delete;
};
