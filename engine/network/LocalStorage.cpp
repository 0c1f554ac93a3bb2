/*
 * Keeps one process-wide SQLite connection and four statements, prepared when the store opens and
 * reused by the item calls. Opening ends either with all four ready or with everything closed
 * again, so an open connection implies usable statements, and the readiness check looks at the
 * connection alone. A call binds its text, steps the statement once, then resets it and drops the
 * bindings, which leaves it fit for the next call.
 */
#include "network/LocalStorage.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <sqlite3.h>

namespace e2d {

namespace {

struct LocalStorageState {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
};

LocalStorageState& localStorageState()
{
    static LocalStorageState state;
    return state;
}

// Finalizes the statements before the connection, because sqlite3_close refuses while any prepared
// statement remains. The nulled pointers let it run again, or after an opening that stopped
// halfway.
void localStorageCloseAll(LocalStorageState& s)
{
    for (sqlite3_stmt** statement : {&s.get, &s.set, &s.remove, &s.clear}) {
        sqlite3_finalize(*statement); // harmless on null
        *statement = nullptr;
    }
    sqlite3_close(s.db);
    s.db = nullptr;
}

bool localStorageReady(const char* operation)
{
    if (localStorageState().db)
        return true;
    log("localStorage.%s: the store is not open", operation);
    return false;
}

bool localStorageBind(sqlite3_stmt* statement, int index, const std::string& text)
{
    // Parameter indexes start at 1. An empty string still has a non-null data pointer, so it is
    // bound as empty text, not as SQL NULL, which getItem would report as not found.
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// Steps a statement that returns no rows and resets it for the next call.
bool localStorageRun(sqlite3_stmt* statement, bool bound, const char* operation)
{
    // After a failed bind the statement is not stepped, so it cannot run with a parameter missing;
    // SQLITE_MISUSE only leads to the logging branch.
    const int stepped = bound ? sqlite3_step(statement) : SQLITE_MISUSE;
    sqlite3_reset(statement);
    // sqlite3_reset keeps the bindings, so they need this call of their own.
    sqlite3_clear_bindings(statement);
    if (stepped == SQLITE_DONE)
        return true;
    log("Error in localStorage.%s(): %s", operation,
        sqlite3_errmsg(localStorageState().db) ? sqlite3_errmsg(localStorageState().db) : "unknown");
    return false;
}

} // namespace

bool localStorageInit(const std::string& path)
{
    LocalStorageState& s = localStorageState();
    if (s.db)
        return true;

    std::string file = path;
    if (file.empty()) {
        file = ":memory:";
    } else if (file[0] != '/') {
        file = joinSafeName(FileUtils::getInstance()->getWritablePath(), path);
        // An empty result means refusal. Passed on, it would make SQLite open a temporary
        // database.
        if (file.empty()) {
            log("Error initializing DB: refusing the path '%s'", path.c_str());
            return false;
        }
    }

    if (sqlite3_open(file.c_str(), &s.db) != SQLITE_OK) {
        // A failed open usually still yields a handle, which supplies the message and must be
        // closed; a null one means that memory ran out.
        log("Error initializing DB: %s: %s", file.c_str(), s.db ? sqlite3_errmsg(s.db) : "out of memory");
        localStorageCloseAll(s);
        return false;
    }
    char* error = nullptr;
    // The table has to exist before the statements below can be prepared. Its primary key is what
    // makes REPLACE overwrite a key instead of adding a second row.
    if (sqlite3_exec(s.db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY,value TEXT);", nullptr, nullptr,
                     &error) != SQLITE_OK) {
        log("Error in CREATE TABLE: %s", error ? error : "unknown");
        sqlite3_free(error);
        localStorageCloseAll(s);
        return false;
    }
    const struct {
        sqlite3_stmt** statement;
        const char* text;
    } statements[] = {
        {&s.get, "SELECT value FROM data WHERE key=?;"},
        {&s.set, "REPLACE INTO data (key, value) VALUES (?,?);"},
        {&s.remove, "DELETE FROM data WHERE key=?;"},
        {&s.clear, "DELETE FROM data;"},
    };
    for (const auto& entry : statements) {
        if (sqlite3_prepare_v2(s.db, entry.text, -1, entry.statement, nullptr) != SQLITE_OK) {
            log("Error initializing DB: %s", sqlite3_errmsg(s.db));
            localStorageCloseAll(s);
            return false;
        }
    }
    return true;
}

void localStorageFree()
{
    localStorageCloseAll(localStorageState());
}

bool localStorageIsOpen()
{
    return localStorageState().db != nullptr;
}

bool localStorageSetItem(const std::string& key, const std::string& value)
{
    if (!localStorageReady("setItem"))
        return false;
    sqlite3_stmt* statement = localStorageState().set;
    const bool bound = localStorageBind(statement, 1, key) && localStorageBind(statement, 2, value);
    return localStorageRun(statement, bound, "setItem");
}

bool localStorageGetItem(const std::string& key, std::string& value)
{
    if (!localStorageReady("getItem"))
        return false;
    sqlite3_stmt* statement = localStorageState().get;
    sqlite3_reset(statement);
    const int stepped = localStorageBind(statement, 1, key) ? sqlite3_step(statement) : SQLITE_MISUSE;
    bool found = false;
    if (stepped == SQLITE_ROW) {
        // The text pointer dies with the reset below, so the value is copied first. Asking for the
        // text before the byte count makes the count refer to that same text.
        const unsigned char* text = sqlite3_column_text(statement, 0);
        const int size = sqlite3_column_bytes(statement, 0);
        if (text) {
            value.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
            found = true;
        }
    } else if (stepped != SQLITE_DONE) {
        log("Error in localStorage.getItem(): %s", sqlite3_errmsg(localStorageState().db));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return found;
}

bool localStorageRemoveItem(const std::string& key)
{
    if (!localStorageReady("removeItem"))
        return false;
    sqlite3_stmt* statement = localStorageState().remove;
    // Deleting an absent key also ends in SQLITE_DONE, so it returns true.
    return localStorageRun(statement, localStorageBind(statement, 1, key), "removeItem");
}

bool localStorageClear()
{
    if (!localStorageReady("clear"))
        return false;
    return localStorageRun(localStorageState().clear, true, "clear");
}

} // namespace e2d
