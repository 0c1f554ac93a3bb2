#pragma once
// The scripts' persistent key-value store: text keys to text values in one
// SQLite database (table "data"), kept open from localStorageInit until
// localStorageFree and reopenable afterwards.
//
// Keys and values are bound as parameters, never spliced into SQL text, and
// copied by SQLite, so callers may free them right after a call. Every
// function reports success; a failure also logs one line. Calls while the
// store is closed do nothing and return false (logged).
//
// Main thread only.

#include <string>

namespace e2d {

// Opens the database at path; an empty path keeps the data in memory until
// localStorageFree. A relative path is placed below the writable path and
// must stay inside it. A second call while open is ignored (true). False,
// with the store left closed, when the file cannot be opened or prepared.
bool localStorageInit(const std::string& path);
void localStorageFree();
bool localStorageIsOpen();

// An existing key gets the new value.
bool localStorageSetItem(const std::string& key, const std::string& value);
// True when the key holds a value, which is then assigned to value; false
// leaves value as it was.
bool localStorageGetItem(const std::string& key, std::string& value);
bool localStorageRemoveItem(const std::string& key);
bool localStorageClear();

} // namespace e2d
