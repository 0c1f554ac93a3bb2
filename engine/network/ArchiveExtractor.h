#pragma once
// Unpacks a downloaded ZIP archive into a folder of ours. Entry names come
// from the network, so the whole archive is checked before anything is
// written: it is refused when an entry name could leave the folder (empty,
// absolute, "..", a backslash, a NUL byte, or longer than the name buffer),
// when an entry is a symbolic link, when the count of entries or an
// entry's declared size passes the limits below, when two entries read the
// same bytes of the archive, or when the entries together unpack to more
// than kMaxTotalBytes or than kMaxDeflateRatio (1,032) times the archive's
// own size: deflate cannot do better, so no honest archive is refused.
//
// Each file is written under a fresh temporary name beside its target
// (created exclusively) and checked against the archive's CRC and declared
// size; the files are renamed into place only once every entry was written
// whole. A refused archive leaves nothing behind: its temporary files, any
// file already moved into place and the folders it made are removed.
//
// Any thread: only POSIX calls and minizip, no engine state.

#include <cstdint>
#include <string>

namespace e2d {
namespace extension {

class ArchiveExtractor {
public:
    static constexpr uint64_t kMaxEntries = 100000;
    static constexpr uint64_t kMaxEntryBytes = 1ull << 30;
    // All entries together, before the bound by the archive's size.
    static constexpr uint64_t kMaxTotalBytes = 1ull << 30;
    static constexpr size_t kNameBufferSize = 512;
    static constexpr size_t kCopyBufferSize = 8192;

    // Unpacks archivePath into folder (created when missing). False with the
    // reason in *error (also logged) when the archive cannot be opened, is
    // refused, or an entry cannot be read or written.
    static bool extract(const std::string& archivePath, const std::string& folder, std::string* error);
};

} // namespace extension
} // namespace e2d
