#pragma once
// Stands in for the platform's per-application user defaults: typed values by
// key, kept in memory and written out whole (atomically) by flush. The file
// lives under the default writable path and is read once, when the store is made.
//
// One store writes a file at a time: the store takes a lock beside it
// ("<file>.lock", see PreferenceStoreLock) when it is made and keeps it for
// its life. A store that finds the lock held by another process (two clients
// on one writable path) says in one log line which process holds it, reads
// the file as it is and keeps its own changes in memory only: it never
// writes the file, nor moves a damaged one aside, so neither client's
// preferences are overwritten by the other's. A lock that cannot be made at
// all (a folder that may not be written, something that is no regular file
// at its name) is logged, and the store writes as it would with it. A store
// that writes its file removes, when it is made, the temporary files that
// writes of it killed midway left (see AtomicFileWriter).
//
// File form: a header line, then per entry "<kind> <key bytes> <value bytes>\n"
// followed by the key and the value bytes and a newline, so keys and values may
// hold any byte. A number entry that is not finite or does not fit its kind is
// read as absent (int and float kinds are clamped to their range instead).

#include "platform/PreferenceStoreLock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace e2d {

class PreferenceStore {
public:
    enum class Kind : char { Bool = 'b', Int = 'i', Float = 'f', Double = 'd', String = 's', Data = 'x' };

    struct Entry {
        Kind kind = Kind::Int;
        double number = 0.0; // bool, int, float and double kinds
        std::string bytes;   // string and data kinds
    };

    explicit PreferenceStore(std::string path);

    const std::string& path() const { return _path; }
    // False when another process holds the file's lock: flush then writes
    // nothing and returns false.
    bool writesFile() const { return _writesFile; }
    const Entry* find(const std::string& key) const;
    void set(const std::string& key, Entry entry);
    void remove(const std::string& key);
    // Writes the file when something changed since the last flush (and the
    // store writes its file at all).
    bool flush();

    // Where the process's preferences live: "UserDefault.prefs" in the
    // platform's default writable folder. Each platform defines it.
    static std::string defaultPath();
    // Where an older build kept its preferences document ("UserDefault.xml"),
    // which UserDefault migrates from; empty when the platform has none.
    // Each platform defines it.
    static std::string legacyDocumentPath();

    // Stored numbers as the narrower types callers ask for: clamped to the
    // type's range, and fallback for a number that is not one (NaN).
    static int toInt(double number, int fallback);
    static float toFloat(double number);
    // Leading decimal digits of text as an int, clamped; 0 without digits.
    static int textToInt(const std::string& text);

private:
    bool load(const std::string& text);

    std::string _path;
    std::unique_ptr<PreferenceStoreLock> _lock;
    bool _writesFile = true;
    std::map<std::string, Entry> _entries;
    bool _dirty = false;
};

} // namespace e2d
