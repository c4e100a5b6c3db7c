// A page window that saves text boxes and page snapshots into an encrypted book and is killed at a chosen
// write, for the interrupted-save tests: save_kill_child.exe <book> <password> <log file> <saves> [<write>].
// Every write of SQLite goes through a counting layer under the cipher; at write number <write> (from 1;
// absent or 0: never) half of its bytes reach the file and the process ends itself at once (exit code 9).
// The log file gets, outside SQLite, "begin N writes=W" before and "done N writes=W" after save N.
#include <windows.h>

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "CDlgDiary.h"
#include "DbNames.h"
#include "RichEdit.h"
#include "SqlFunctions.h"
#include "Sqlite.h"
#include "StandalonePage.h"
#include "TempDir.h"
#include "VantleApi.h"

namespace {

// Puts a forwarding file layer between SQLite's win32 layer and the cipher layer, counts the
// writes that pass and ends the process halfway through a chosen one. Each open file is a
// CountingFile whose methods hand the call to the real file behind it; only Write does more. The
// main function sets the kill number and installs the layer before it opens the book, then makes
// one text box per save. Log lines around each save tie the write count to that save.
sqlite3_vfs* g_real = nullptr;
// Counts the writes of all files opened through the layer together, journals included, not per
// file.
long long g_writes = 0;
// Zero never matches, because the count is already 1 when the first write compares it.
long long g_killAt = 0;

// A file of the counting layer; the real VFS's file follows it in the same allocation.
struct CountingFile {
    // Must stay the first member: SQLite passes a pointer to it, and the forwarders cast that
    // pointer back to the whole CountingFile.
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), buf, n, at); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    // With a kill number of 3 and a third write of 4096 bytes, 2048 bytes reach the file.
    // TerminateProcess then ends the process without destructors or an SQLite rollback, so the
    // files stay as the torn write left them.
    if (++g_writes == g_killAt) {
        Real(f)->pMethods->xWrite(Real(f), buf, n / 2, at);  // a torn write, then the end
        ::TerminateProcess(::GetCurrentProcess(), 9);
    }
    return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// Shared memory, like truncation and syncing, is forwarded without counting, so kill numbers refer
// to xWrite calls only.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory and fetch members exist; the forwarders call them unchecked, so
// the real layer must provide them too.
const sqlite3_io_methods kMethods = {3,        Close,     Read,         Write,        Truncate,    Sync,
                                     FileSize, Lock,      Unlock,       CheckReservedLock,         FileControl,
                                     SectorSize,          DeviceCharacteristics,      ShmMap,      ShmLock,
                                     ShmBarrier,          ShmUnmap,     Fetch,        Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<CountingFile*>(f);
    // SQLite allocates szOsFile bytes for each file; the real file starts right after our header
    // in that block.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    std::memset(file->real, 0, static_cast<size_t>(g_real->szOsFile));
    int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // SQLite calls xClose after a failed open only if the method table is set, so ours is set
    // exactly when the real layer set its own.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}
// The calls below pass g_real in place of the layer they were called on, since the real methods
// expect their own structure.
int Delete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*DlSym(sqlite3_vfs*, void* lib, const char* name))(void) { return g_real->xDlSym(g_real, lib, name); }
void DlClose(sqlite3_vfs*, void* lib) { g_real->xDlClose(g_real, lib); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

// Version 2 covers the members up to xCurrentTimeInt64. The two zero sizes are filled in by
// InstallCountingLayer before registration.
sqlite3_vfs g_counting = {2,       0,        0,      nullptr, "penwell-counting", nullptr, Open,
                          Delete,  Access,   FullPathname,    DlOpen,  DlError, DlSym, DlClose,
                          Randomness,        Sleep,  CurrentTime,      GetLastError,    CurrentTimeInt64};

// The counting layer under the cipher's layer, which becomes the default for every connection.
bool InstallCountingLayer() {
    // Initializing registers the built-in layers; without it the look-up by name could find
    // nothing.
    if (sqlite3_initialize() != SQLITE_OK) return false;
    g_real = sqlite3_vfs_find("win32");
    if (!g_real) return false;
    // Room for our header and the real file together: in a 64-bit build the header is two
    // pointers, 16 bytes, plus whatever the real layer asks for.
    g_counting.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_real->szOsFile;
    g_counting.mxPathname = g_real->mxPathname;
    // The order matters, because the cipher layer finds ours by its registered name. The 0 keeps
    // ours from being the default and the 1 makes the cipher layer the default, so the counted
    // writes carry data that is already encrypted.
    return sqlite3_vfs_register(&g_counting, 0) == SQLITE_OK &&
           sqlite3mc_vfs_create("penwell-counting", 1) == SQLITE_OK;
}

void Log(const std::wstring& file, const std::string& line) {
    // Opened and closed for each line, so lines already written outlast the sudden end of the
    // process. These writes bypass SQLite and do not change the count.
    HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
}

}  // namespace

// Each setup or save failure has its own exit code from 2 to 7, apart from the 9 of a planned
// kill.
int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    const std::wstring bookPath = argv[1], password = argv[2], logFile = argv[3];
    const int saves = _wtoi(argv[4]);
    g_killAt = argc > 5 ? _wtoi64(argv[5]) : 0;
    // Must come before the book is opened, because a connection takes the default layer at that
    // moment.
    if (!InstallCountingLayer()) return 3;
    BindRichEditSkin();
    TSubApp(nullptr);
    // The folder and the book are declared before the page built on them, so they are destroyed
    // after it.
    TempDir dir;
    CSqlite book;
    if (!book.Open(bookPath, password)) return 4;
    CDlgDiary page(StandaloneStores(book, dir));
    if (!page.CreateAndShow()) return 5;
    for (int i = 1; i <= saves; ++i) {
        // If save 2 logs 40 at its begin and 55 at its done, kill numbers 41 to 55 fall inside
        // that save. Writes from opening the book come before the first begin.
        Log(logFile, "begin " + std::to_string(i) + " writes=" + std::to_string(g_writes));
        // Six boxes to a row: save 1 goes to (40, 60), save 6 to (790, 60) and save 7 starts the
        // next row at (40, 150).
        page.NewTextBox(40 + (i - 1) % 6 * 150, 60 + (i - 1) / 6 * 90);
        if (page.TextBoxes().empty()) return 6;
        CWndRichEdit* box = page.TextBoxes().back().get();
        TRichEditInsertText(box->Handle(), (L"save number " + std::to_wstring(i)).c_str());
        page.EndActiveEdit();
        // Checked after editing has ended, so a done line means that the box reported itself
        // stored.
        if (!box->Stored()) return 7;
        Log(logFile, "done " + std::to_string(i) + " writes=" + std::to_string(g_writes));
    }
    return 0;
}
