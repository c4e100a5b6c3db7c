// Helpers shared by the benchmarks.
#include "BenchUtil.h"

#include <cstdlib>
#include <cstring>

#include "Raii.h"

namespace bench {

namespace {
// Common characters of diary text, all in code page 936.
const wchar_t kChinese[] =
    L"今天天气很好我们去公园散步看见许多人在湖边钓鱼孩子们放风筝老人下棋心情非常愉快晚上回家做饭吃完以后"
    L"写日记记录一天的生活学习工作朋友家人电影音乐书本城市春夏秋冬早晨中午下午夜里山水花草树木风雨雪云";
const wchar_t* const kWords[] = {L"diary",  L"today", L"Penwell", L"note",   L"walk", L"river", L"morning",
                                 L"coffee", L"book",  L"music",   L"friend", L"plan", L"2024",  L"ok"};
const wchar_t* const kPunctuation[] = {L"，", L"。", L", ", L". ", L" "};


// The 3,755 characters of the first level of GB2312, for the rarer characters of a text.
const std::wstring& FirstLevelCharacters() {
    // Built on the first call and kept; later calls return a reference to the same string.
    static const std::wstring all = [] {
        std::string bytes;
        for (int row = 0xB0; row <= 0xD7; ++row)
            for (int col = 0xA1; col <= 0xFE; ++col) {
                // Forty rows of 94 columns would be 3,760 codes; the last row ends at 0xF9, five
                // columns short, which leaves 3,755.
                if (row == 0xD7 && col > 0xF9) break;
                bytes += static_cast<char>(row);
                bytes += static_cast<char>(col);
            }
        // One wide character per byte is twice what these two-byte codes need; the resize below
        // cuts the string to the converted count. A failed conversion returns 0 and leaves it
        // empty.
        std::wstring wide(bytes.size(), L'\0');
        int n = ::MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0],
                                      static_cast<int>(wide.size()));
        wide.resize(n > 0 ? n : 0);
        return wide;
    }();
    return all;
}

// Half the Chinese characters are common ones, the others spread over the first level, more often near
// its start, so that a long text uses a few thousand different characters as a real diary does.
wchar_t ChineseCharacter(Random& random) {
    const std::wstring& rare = FirstLevelCharacters();
    if (random.Below(2) || rare.empty()) return kChinese[random.Below(static_cast<int>(wcslen(kChinese)))];
    // Next() yields 15 bits, so u runs from 0 to just under 1. Squaring pulls it down: u = 0.5
    // gives 0.25 * 3755, index 938, so half of these draws fall in the first quarter of the list.
    double u = random.Below(32768) / 32768.0;
    return rare[static_cast<size_t>(u * u * rare.size()) % rare.size()];
}
}  // namespace

// About three pieces in ten are Chinese phrases of 2 to 6 characters, the others single words,
// each followed by punctuation or a space. The order of the random draws decides the text, so
// changing it changes the sample files.
std::wstring SampleText(Random& random, int characters) {
    std::wstring text;
    while (static_cast<int>(text.size()) < characters) {
        if (random.Below(100) < 30) {
            int n = 2 + random.Below(5);
            for (int i = 0; i < n; ++i) text += ChineseCharacter(random);
        } else {
            text += kWords[random.Below(static_cast<int>(sizeof(kWords) / sizeof(kWords[0])))];
        }
        text += kPunctuation[random.Below(static_cast<int>(sizeof(kPunctuation) / sizeof(kPunctuation[0])))];
    }
    // The last piece may overshoot; the cut gives exactly the length asked for, even in the middle
    // of a word.
    text.resize(characters);
    return text;
}

TempFolder::TempFolder() {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    path_ = std::wstring(tmp) + L"penwell_bench_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    WIN32_FIND_DATAW fd;
    raii::Find find(::FindFirstFileW((path_ + L"*").c_str(), &fd));
    if (find) {
        do {
            // Subfolders are skipped; with one left inside, the folder itself could not be
            // removed.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((path_ + fd.cFileName).c_str());
        } while (::FindNextFileW(find.get(), &fd));
    }
    // The search handle keeps the folder in use, so it is closed before the removal.
    find.reset();
    ::RemoveDirectoryW(path_.c_str());
}

std::string RunChild(const std::wstring& arguments) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;

    // TRUE makes both pipe ends inheritable; the read end loses that below, as the child needs
    // only the write end.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return std::string();
    raii::Handle reader(readEnd), writer(writeEnd);
    ::SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writer.get();
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command line, so it gets a writable, zero-terminated copy.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(0);
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return std::string();
    raii::Handle process(pi.hProcess), thread(pi.hThread);
    writer.reset();  // the child holds the only write end: reading ends when it exits

    // The pipe is drained before the wait: a child whose output fills it would block on writing
    // and never exit.
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(reader.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) output.append(buffer, got);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.get(), &code);
    return code == 0 ? output : std::string();
}

double Field(const std::string& output, const char* key) {
    // The first match counts, and atof stops where the number ends: "load" in "load=0.25
    // save=0.10" gives 0.25.
    std::string needle = std::string(key) + "=";
    size_t at = output.find(needle);
    if (at == std::string::npos) return -1;
    return std::atof(output.c_str() + at + needle.size());
}

}  // namespace bench
