// Crash handler.
#include "CrashHelper.h"

#include <atomic>

#include "AppFiles.h"
#include "ConfFile.h"
#include "CDlgSendCrash.h"
#include "Connections.h"
#include "CurrentBook.h"
#include "ProgramFolders.h"
#include "Raii.h"

// Name only, without a folder: the full path that Filter writes to is the one given to the
// CCrashHelper constructor.
const wchar_t kCrashDumpName[] = L"崩溃错误报告.dmp";

namespace {

std::wstring g_dumpPath;
// Null means that Filter opens the report dialog itself.
CrashReportSeam g_reportSeam = nullptr;

// One registered buffer; a null pointer marks the slot as free. The fields are atomic so that
// registering, unregistering and the crash wipe need no lock, which a crashed thread might still
// be holding.
struct SecretSlot {
    std::atomic<void*> buffer{nullptr};
    std::atomic<size_t> bytes{0};
};
SecretSlot g_secrets[16];

// MINIDUMP_EXCEPTION_INFORMATION and the function's shape, so that dbghelp.h is not needed.
#pragma pack(push, 4)
struct DumpExceptionInfo {
    DWORD threadId;
    EXCEPTION_POINTERS* exceptionPointers;
    BOOL clientPointers;
};
#pragma pack(pop)
using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, int, const DumpExceptionInfo*, const void*,
                                          const void*);
// The dump includes the modules' data sections, so whatever the program's globals hold at that
// moment ends up in the file.
const int kMiniDumpWithDataSegs = 1;

// Lives on the stack of WriteCrashDump, which waits for the helper thread before it returns. The
// thread id has to be taken by the crashing thread, because inside DumpThread the current thread
// is the helper.
struct DumpJob {
    std::wstring path;
    EXCEPTION_POINTERS* exception;
    DWORD threadId;
    bool written;
};

// Reports through job->written, which stays false on every early return; the thread's exit code
// carries no result.
DWORD WINAPI DumpThread(void* param) {
    DumpJob* job = static_cast<DumpJob*>(param);
    // From the system folder only: never a DbgHelp.dll planted beside the program or the data.
    wchar_t system[MAX_PATH];
    UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    // Zero is a failure; a value of MAX_PATH or more is the size that would have been needed, and
    // then the buffer holds no path.
    if (n == 0 || n >= MAX_PATH) return 0;
    HMODULE dbghelp = ::LoadLibraryW((std::wstring(system) + L"\\DbgHelp.dll").c_str());
    if (!dbghelp) return 0;
    auto write = reinterpret_cast<MiniDumpWriteDumpFn>(
        reinterpret_cast<void*>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    if (write) {
        // CREATE_ALWAYS empties an older dump even if the write then fails, so the file's
        // existence alone does not show success; job->written does.
        raii::File file(::CreateFileW(job->path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            // FALSE because the exception pointers are addresses in this same process, not in
            // another one being dumped.
            DumpExceptionInfo info = {job->threadId, job->exception, FALSE};
            job->written = write(::GetCurrentProcess(), ::GetCurrentProcessId(), file.get(), kMiniDumpWithDataSegs,
                                 job->exception ? &info : nullptr, nullptr, nullptr) != FALSE;
        }
    }
    ::FreeLibrary(dbghelp);
    return 0;
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The path is stored before the filter is installed, so a crash right after the installation
// already finds it.
CCrashHelper::CCrashHelper(const std::wstring& dumpPath) {
    g_dumpPath = dumpPath;
    ::SetUnhandledExceptionFilter(&CCrashHelper::Filter);
}

const std::wstring& CCrashHelper::DumpPath() { return g_dumpPath; }

// Swapping null for the buffer in one atomic step keeps two threads from taking the same slot.
// Duplicates are not looked for: a buffer registered twice takes two of the 16 slots.
bool RegisterSecretBuffer(void* buffer, size_t bytes) {
    if (!buffer || bytes == 0) return false;
    for (SecretSlot& slot : g_secrets) {
        void* expected = nullptr;
        if (slot.buffer.compare_exchange_strong(expected, buffer)) {
            slot.bytes = bytes;
            return true;
        }
    }
    return false;
}

// Goes on after a match, so a buffer registered twice is freed from both slots. Call it before the
// buffer's memory is released, as a later wipe would otherwise write zeros there.
void UnregisterSecretBuffer(void* buffer) {
    for (SecretSlot& slot : g_secrets) {
        void* expected = buffer;
        if (buffer && slot.buffer.compare_exchange_strong(expected, nullptr)) slot.bytes = 0;
    }
}

// Registered slots stay taken: only the contents are zeroed, and each owner still has to
// unregister.
void WipePasswordCopies() {
    WipeLoginPassword();
    WipeKeptBookPassword();
    for (SecretSlot& slot : g_secrets) {
        void* buffer = slot.buffer.load();
        size_t bytes = slot.bytes.load();
        if (buffer && bytes) ::SecureZeroMemory(buffer, bytes);
    }
}

bool WriteCrashDump(const std::wstring& path, EXCEPTION_POINTERS* exception) {
    if (path.empty()) return false;
    // The crashing thread's stack and registers are dumped as they stand only from another thread.
    DumpJob job{path, exception, ::GetCurrentThreadId(), false};
    raii::Handle thread(::CreateThread(nullptr, 0, DumpThread, &job, 0, nullptr));
    if (!thread) return false;
    ::WaitForSingleObject(thread.get(), INFINITE);
    return job.written;
}

void SetCrashReportSeamForTest(CrashReportSeam seam) { g_reportSeam = seam; }

// The wipe must come before the dump, or the passwords would be written into the file. The
// temporary files are removed whether or not a dump was made.
LONG WINAPI CCrashHelper::Filter(EXCEPTION_POINTERS* exception) {
    if (::IsDebuggerPresent()) return EXCEPTION_CONTINUE_SEARCH;
    WipePasswordCopies();
    const bool written = WriteCrashDump(g_dumpPath, exception);
    RemoveTempFiles(GetProgramFolder());
    // Only a report of this crash: an older dump would send the wrong file.
    if (written && FileExists(g_dumpPath)) {
        if (g_reportSeam)
            g_reportSeam(g_dumpPath);
        else
            CDlgSendCrash(g_dumpPath).RunModal();
    }
    return EXCEPTION_EXECUTE_HANDLER;
}
