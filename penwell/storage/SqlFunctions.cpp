#include "SqlFunctions.h"

#include <sqlite3.h>

#include <cwchar>

#include "DbLock.h"
#include "DbNames.h"
#include "MsgBox.h"
#include "VantleApi.h"

void ShowSqlError(HWND owner) {
    ShowMsgBox(L"数据库语句执行失败！", L"", owner, kMsgBoxOk | kMsgBoxIconInfo, false);
}

namespace {

// The pairs before the first one without a column name.
SqlPairs UsedPairs(const SqlPairs& pairs) {
    SqlPairs used;
    for (const SqlPair& p : pairs) {
        if (p.first.empty()) break;
        used.push_back(p);
    }
    return used;
}

// "c1 = ?, c2 = ?" or "c1 = ? and c2 = ?", values appended in the same order.
std::wstring Assignments(const SqlPairs& pairs, const wchar_t* joint, SqlValues& values) {
    std::wstring text;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i) text += joint;
        text += pairs[i].first + L" = ?";
        values.push_back(pairs[i].second);
    }
    return text;
}

// "select <columns> from <table> where <key> = ?" with the key value bound.
SqlStatement SelectByKey(const std::wstring& columns, const std::wstring& table, const std::wstring& keyColumn,
                         const std::wstring& keyValue) {
    return {L"select " + columns + L" from " + table + L" where " + keyColumn + L" = ?", {keyValue}};
}

SqlStatement InsertStatement(const std::wstring& table, const SqlPairs& pairs) {
    SqlStatement st;
    std::wstring columns, marks;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i) {
            columns += L", ";
            marks += L", ";
        }
        columns += pairs[i].first;
        marks += L"?";
        st.values.push_back(pairs[i].second);
    }
    st.sql = L"insert into " + table + L" (" + columns + L") values (" + marks + L")";
    return st;
}

SqlStatement UpdateStatement(const std::wstring& table, const SqlPairs& pairs, const SqlPairs& where) {
    SqlStatement st;
    std::wstring set = Assignments(pairs, L", ", st.values);
    std::wstring cond = Assignments(where, L" and ", st.values);
    st.sql = L"update " + table + L" set " + set + L" where " + cond;
    return st;
}

// The leading decimal integer of a stored text, 0 when there is none; held within half the int range
// so that a position plus a size never overflows.
int LeadingInt(const std::wstring& text) {
    long v = std::wcstol(text.c_str(), nullptr, 10);
    const long limit = 0x3FFFFFFF;
    return static_cast<int>(v > limit ? limit : v < -limit ? -limit : v);
}

// The update-or-insert statement that stores one window's rectangle under its key.
SqlStatement WndPosStatement(CSqlite& db, HWND wnd, const std::wstring& key, HWND& parent) {
    RECT rc = {};
    ::GetWindowRect(wnd, &rc);
    parent = ::GetParent(wnd);
    if (parent && TIsChildWnd(wnd)) {
        TScreenToClient(parent, &rc);
        RECT client = {};
        ::GetClientRect(parent, &client);
        if (rc.left < client.left) rc.left = client.left;
        if (rc.top < client.top) rc.top = client.top;
        if (rc.right > client.right) rc.right = client.right;
        if (rc.bottom > client.bottom) rc.bottom = client.bottom;
        // A child wholly outside the client area keeps an empty, never a negative, size.
        if (rc.right < rc.left) rc.right = rc.left;
        if (rc.bottom < rc.top) rc.bottom = rc.top;
    }
    SqlPairs pos = {{db::col::kX, std::to_wstring(rc.left)},
                    {db::col::kY, std::to_wstring(rc.top)},
                    {db::col::kWidth, std::to_wstring(rc.right - rc.left)},
                    {db::col::kHeight, std::to_wstring(rc.bottom - rc.top)}};
    std::wstring found;
    bool exists = QueryValue(db, SelectByKey(db::col::kIdt, db::kWndPos, db::col::kIdt, key), found, parent, true) &&
                  !found.empty();
    if (exists) return UpdateStatement(db::kWndPos, pos, {{db::col::kIdt, key}});
    pos.insert(pos.begin(), {db::col::kIdt, key});
    return InsertStatement(db::kWndPos, pos);
}

}  // namespace

bool QueryRows(CSqlite& db, const SqlStatement& statement, SqlRows& out, HWND owner, bool showError) {
    out.clear();
    if (!db.IsOpen()) return false;
    bool ok;
    {
        // The query and the copy of its rows form one sequence: another query in between would replace them.
        TLockGuard guard(g_DbLock);
        ok = db.Query(statement.sql, statement.values);
        if (ok) {
            std::vector<std::wstring> names;
            db.GetColumnNames(names);
            db.SelectColumns(names, out);
        }
    }
    if (!ok && showError) ShowSqlError(owner);
    return ok;
}

bool QueryFirstRow(CSqlite& db, const SqlStatement& statement, SqlRow& out, HWND owner, bool showError) {
    out.clear();
    SqlRows rows;
    bool ok = QueryRows(db, statement, rows, owner, showError);
    if (!rows.empty()) out = rows.front();
    return ok;
}

bool QueryValue(CSqlite& db, const SqlStatement& statement, std::wstring& out, HWND owner, bool showError) {
    SqlRow row;
    if (!QueryFirstRow(db, statement, row, owner, showError) || row.empty()) return false;
    out = row.front();
    return true;
}

bool ExecSql(CSqlite& db, const SqlStatement& statement, HWND owner, bool showError) {
    return ExecSqlList(db, owner, showError, {statement});
}

long long ExecInsert(CSqlite& db, const SqlStatement& statement, HWND owner, bool showError) {
    if (!db.IsOpen()) return 0;
    long long id = 0;
    bool ok;
    {
        // The lock keeps another thread's statement from moving the row id between the insert and its read.
        TLockGuard guard(g_DbLock);
        // Cleared first, so that a statement that inserted no row never reports the id of an earlier one.
        sqlite3_set_last_insert_rowid(db.Handle(), 0);
        ok = db.ExecTransaction({statement});
        if (ok) id = sqlite3_last_insert_rowid(db.Handle());
    }
    if (!ok && showError) ShowSqlError(owner);
    return id;
}

bool ExecSqlList(CSqlite& db, HWND owner, bool showError, const std::vector<SqlStatement>& statements) {
    if (!db.IsOpen()) return false;
    if (db.ExecTransaction(statements)) return true;
    if (showError) ShowSqlError(owner);
    return false;
}

std::wstring SysConfGet(CSqlite& db, const std::wstring& key, HWND owner) {
    std::wstring value;
    QueryValue(db, SelectByKey(db::col::kValue, db::kSysConf, db::col::kIdt, key), value, owner, true);
    return value;
}

bool SysConfSet(CSqlite& db, const std::wstring& key, const std::wstring& value, HWND owner) {
    std::wstring found;
    bool exists =
        QueryValue(db, SelectByKey(db::col::kValue, db::kSysConf, db::col::kIdt, key), found, owner, true);
    SqlStatement st = exists ? UpdateStatement(db::kSysConf, {{db::col::kValue, value}}, {{db::col::kIdt, key}})
                             : InsertStatement(db::kSysConf, {{db::col::kIdt, key}, {db::col::kValue, value}});
    return ExecSql(db, st, owner, owner && ::IsWindow(owner));
}

bool SetRecord(CSqlite& db, const std::wstring& idColumn, const std::wstring& table, const std::wstring& keyColumn,
               const std::wstring& keyValue, HWND owner, const SqlPairs& pairs) {
    SqlPairs used = UsedPairs(pairs);
    std::wstring id;
    bool exists = QueryValue(db, SelectByKey(idColumn, table, keyColumn, keyValue), id, owner, true) &&
                  !id.empty();
    SqlStatement st;
    if (exists) {
        st = UpdateStatement(table, used, {{idColumn, id}});
    } else {
        used.insert(used.begin(), {keyColumn, keyValue});
        st = InsertStatement(table, used);
    }
    return ExecSql(db, st, owner, true);
}

bool SetRecordByKeys(CSqlite& db, const std::wstring& idColumn, const std::wstring& table,
                     const std::vector<std::wstring>& keyColumns, const std::vector<std::wstring>& keyValues,
                     HWND owner, const SqlPairs& pairs) {
    // Without a key the condition would be missing and the update would rewrite every row.
    if (keyColumns.empty() || keyColumns.size() != keyValues.size()) return false;
    SqlPairs keys;
    for (size_t i = 0; i < keyColumns.size(); ++i) {
        if (keyColumns[i].empty()) return false;
        keys.push_back({keyColumns[i], keyValues[i]});
    }
    SqlPairs used = UsedPairs(pairs);
    SqlStatement select;
    select.sql = L"select " + idColumn + L" from " + table + L" where " + Assignments(keys, L" and ", select.values);
    std::wstring id;
    bool exists = QueryValue(db, select, id, owner, true) && !id.empty();
    SqlStatement st = exists ? UpdateStatement(table, used, keys) : InsertStatement(table, used);
    return ExecSql(db, st, owner, true);
}

bool DeleteRecords(CSqlite& db, const std::wstring& table, HWND owner, const SqlPairs& pairs) {
    SqlPairs used = UsedPairs(pairs);
    // An empty condition would empty the table: callers that mean that say so in their own statement.
    if (used.empty()) return false;
    SqlStatement st;
    st.sql = L"delete from " + table + L" where " + Assignments(used, L" and ", st.values);
    return ExecSql(db, st, owner, true);
}

bool WriteBlobField(CSqlite& db, const std::wstring& blobColumn, const std::wstring& table,
                    const std::wstring& keyColumn, const std::wstring& keyValue, const std::wstring& path) {
    std::wstring found;
    if (!QueryValue(db, SelectByKey(keyColumn, table, keyColumn, keyValue), found, nullptr, false)) {
        if (ExecInsert(db, InsertStatement(table, {{keyColumn, keyValue}}), nullptr, false) == 0) return false;
    }
    if (!db.IsOpen()) return false;
    return db.WriteBlobFromFile(
        L"update " + table + L" set " + blobColumn + L" = :FileData where " + keyColumn + L" = ?", L":FileData",
        path, {keyValue});
}

bool ReadBlobField(CSqlite& db, const std::wstring& blobColumn, const std::wstring& table,
                   const std::wstring& keyColumn, const std::wstring& keyValue, const std::wstring& path) {
    if (!db.IsOpen()) return false;
    SqlStatement select = SelectByKey(blobColumn, table, keyColumn, keyValue);
    return db.ReadBlobToFile(select.sql, 0, path, select.values);
}

bool SaveWndPos(const std::wstring& key, HWND wnd, CSqlite& db) {
    // A handle that names no window has no rectangle: storing one would overwrite the real position.
    if (!::IsWindow(wnd)) return false;
    HWND parent = nullptr;
    SqlStatement st = WndPosStatement(db, wnd, key, parent);
    return ExecSql(db, st, parent, true);
}

bool SaveWndPosList(CSqlite& db, const std::vector<HWND>& windows, const std::vector<std::wstring>& keys) {
    std::vector<SqlStatement> statements;
    HWND lastParent = nullptr;
    for (size_t i = 0; i < windows.size() && i < keys.size(); ++i) {
        if (!::IsWindow(windows[i])) continue;
        HWND parent = nullptr;
        statements.push_back(WndPosStatement(db, windows[i], keys[i], parent));
        if (parent) lastParent = parent;
    }
    if (statements.empty()) return false;
    return ExecSqlList(db, lastParent, true, statements);
}

bool LoadWndPos(CSqlite& db, HWND wnd, const std::wstring& key) {
    SqlRow row;
    const std::wstring columns = std::wstring(db::col::kIdt) + L", " + db::col::kX + L", " + db::col::kY + L", " +
                                 db::col::kWidth + L", " + db::col::kHeight;
    QueryFirstRow(db, SelectByKey(columns, db::kWndPos, db::col::kIdt, key), row, wnd, true);
    if (row.size() < 5) return false;
    int x = LeadingInt(row[1]), y = LeadingInt(row[2]), w = LeadingInt(row[3]), h = LeadingInt(row[4]);
    if (!TIsChildWnd(wnd)) {
        // A top-level window never comes back at zero size or off every screen: a stored size that is
        // not positive keeps the current one, and a rectangle that no screen shows moves onto the nearest.
        RECT now = {};
        ::GetWindowRect(wnd, &now);
        if (w <= 0 || h <= 0) {
            w = now.right - now.left;
            h = now.bottom - now.top;
        }
        RECT want = {x, y, x + w, y + h};
        if (!::MonitorFromRect(&want, MONITOR_DEFAULTTONULL)) {
            MONITORINFO mi = {};
            mi.cbSize = sizeof(mi);
            if (::GetMonitorInfoW(::MonitorFromRect(&want, MONITOR_DEFAULTTONEAREST), &mi)) {
                const RECT& work = mi.rcWork;
                if (w > work.right - work.left) w = work.right - work.left;
                if (h > work.bottom - work.top) h = work.bottom - work.top;
                if (x < work.left) x = work.left;
                if (y < work.top) y = work.top;
                if (x + w > work.right) x = work.right - w;
                if (y + h > work.bottom) y = work.bottom - h;
            }
        }
    }
    return ::MoveWindow(wnd, x, y, w, h, TRUE) != FALSE;
}

bool SetDbKey(CSqlite& db, const std::wstring& newPassword) {
    if (!db.IsOpen()) return false;
    // From the key the connection holds; a failure leaves the file under that key.
    return db.ChangeKey(L"", newPassword);
}

bool SetRecordWithBlob(CSqlite& db, const std::wstring& table, const std::wstring& keyColumn,
                       const std::wstring& keyValue, HWND owner, const SqlPairs& pairs, const std::wstring& blobColumn,
                       const std::wstring& path) {
    if (!db.IsOpen()) return false;
    SqlPairs used = UsedPairs(pairs);
    std::wstring found;
    const bool exists = QueryValue(db, SelectByKey(keyColumn, table, keyColumn, keyValue), found, owner, true);
    // One statement writes the values and the blob: either both are stored or neither is.
    SqlStatement st;
    if (exists) {
        std::wstring set = Assignments(used, L", ", st.values);
        st.sql = L"update " + table + L" set " + set + (used.empty() ? L"" : L", ") + blobColumn +
                 L" = :FileData where " + keyColumn + L" = ?";
        st.values.push_back(keyValue);
    } else {
        used.insert(used.begin(), {keyColumn, keyValue});
        st = InsertStatement(table, used);
        st.sql.insert(st.sql.find(L") values ("), L", " + blobColumn);
        st.sql.insert(st.sql.size() - 1, L", :FileData");
    }
    if (db.WriteBlobFromFile(st.sql, L":FileData", path, st.values)) return true;
    ShowSqlError(owner);
    return false;
}
