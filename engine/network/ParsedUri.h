#pragma once
// A URI text split into its parts. Texts without "://" are read as if a
// placeholder scheme stood in front, so "host:port/path" still yields its
// host and port (the scheme stays empty). No default port is applied: callers
// pick one from `secure`. Any text may be given; what does not parse yields a
// cleared value with `valid` false; a port above 65535, blanks and control
// bytes are refused (logged), as is a text longer than 8192 bytes.

#include <cstdint>
#include <string>

namespace e2d {
namespace network {

class ParsedUri {
public:
    static ParsedUri parse(const std::string& text);

    bool valid = false;
    bool secure = false; // scheme is "https" or "wss"
    std::string scheme;  // lower case
    std::string userName;
    std::string password;
    std::string host;     // as written; an IPv6 literal keeps its brackets
    std::string hostName; // host without the brackets of an IPv6 literal
    bool hasAuthority = false;
    std::uint16_t port = 0; // 0 when none is given
    std::string authority;  // rebuilt from user, password, host and port
    std::string pathEtc;    // path, then "?query" and "#fragment" when present
    std::string path;
    std::string query;    // without "?"
    std::string fragment; // without "#"
};

} // namespace network
} // namespace e2d
