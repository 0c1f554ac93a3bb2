#pragma once
// Checksums of downloaded files, compared with the texts a manifest gives.
// Any thread.

#include <string>

namespace e2d {
namespace extension {

class FileChecksum {
public:
    // The file's MD5 as 32 lower-case hex digits; "" (logged) when the file
    // cannot be read.
    static std::string md5Hex(const std::string& path);

    // True when the file's MD5 equals expected, a text of 32 hex digits in
    // either case. A missing or malformed expected text never matches.
    static bool matchesMd5(const std::string& path, const std::string& expected);
};

} // namespace extension
} // namespace e2d
