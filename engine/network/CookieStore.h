#pragma once
// Cookies the HTTP client keeps for one cookie file, written out in the
// Netscape cookie-file layout (one tab-separated line per cookie after a
// four-line comment header). Matching follows the cookie rules browsers use:
// host or parent domain, path prefix on a "/" boundary, secure cookies over
// https only, expired cookies never. A cookie is identified by domain, path
// and name, so one server may keep several.
//
// Not thread-safe: the HTTP client guards its store with its own mutex.

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {
namespace network {

struct CookieRecord {
    std::string domain;     // as the server gave it (a leading "." is ignored)
    bool tailMatch = false; // also covers subdomains
    std::string path;
    bool secure = false;
    std::string name;
    std::string value;
    std::string expires; // whole seconds since 1970 UTC; "0" for a session cookie
};

class CookieStore {
public:
    explicit CookieStore(std::string filePath);

    const std::string& getFilePath() const { return _filePath; }
    const std::vector<CookieRecord>& getCookies() const { return _cookies; }

    // First record, in insertion order, that the URL may carry; null when
    // none. `now` is seconds since 1970 (0 = the current time).
    const CookieRecord* findMatch(const std::string& url, std::int64_t now = 0) const;
    // Every record the URL may carry, in insertion order.
    std::vector<CookieRecord> findMatches(const std::string& url, std::int64_t now = 0) const;

    // Replaces the record with the same domain, path and name, or appends.
    // An already expired record removes its namesake instead (that is how
    // servers delete cookies). Fields holding a tab or a line break would
    // break the file and are refused (logged).
    void updateOrAdd(const CookieRecord& record, std::int64_t now = 0);
    // Removes the record with this domain, path and name; false when none.
    bool remove(const CookieRecord& record);

    // Writes every record to the file: through a temporary file that is
    // renamed over it, readable by the owner only. False (logged) on failure.
    bool writeFile() const;

    // The file's whole text as writeFile produces it.
    std::string toText() const;

private:
    std::string _filePath;
    std::vector<CookieRecord> _cookies;
};

} // namespace network
} // namespace e2d
