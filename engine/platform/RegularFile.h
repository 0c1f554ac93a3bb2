#pragma once
// Opening a file from outside (a game's resources, a settings file, a
// download) for reading without ever waiting: only a regular file is
// opened; a FIFO, a device, a socket or a folder is refused at once, as is
// a file larger than its reader's bound, by its size and before a byte of
// it is read or allocated. Every reader of such files opens them here, so
// none can hang on a FIFO nobody writes or take the memory of a huge file.
//
// The open never blocks (O_NONBLOCK, cleared once the file is known to be
// regular) and never makes a controlling terminal; the descriptor is closed
// on exec. Any thread may use it.

#include <cstdint>
#include <string>

namespace e2d {

class RegularFile {
public:
    enum class Refusal {
        None,
        Missing,    // nothing by that name
        BrokenLink, // a symbolic link to nothing
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,   // more bytes than the reader's bound
        CannotOpen, // the system said no (permissions, too many open files, ...)
        CannotRead, // opened, but the bytes could not be read whole
    };

    // No bound on the size (for readers that stream the file).
    static constexpr std::uint64_t kNoSizeLimit = UINT64_MAX;

    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens `path` when it is a regular file of at most `maxBytes` bytes;
    // otherwise the result is closed and says why.
    static RegularFile open(const std::string& path, std::uint64_t maxBytes);
    // What open would say of `path`, from its kind and size alone (nothing
    // is opened): None when it would be opened, else the refusal with *why
    // as why() would give it. For a caller that must answer at once whether
    // a file can be had while the reading happens later, elsewhere.
    static Refusal examine(const std::string& path, std::uint64_t maxBytes, std::string* why);

    bool isOpen() const { return _fd >= 0; }
    int fd() const { return _fd; }
    // The size when it was opened.
    std::uint64_t size() const { return _size; }
    Refusal refusal() const { return _refusal; }
    // Why the file was refused or could not be read, for a log line that
    // names the file: "not a regular file (a FIFO)", "larger than 2 GiB
    // (5368709120 bytes)", "a broken link (to 'gone.lua')", the system's
    // reason, ... Empty while nothing went wrong.
    const std::string& why() const { return _why; }

    // The log line of a reader that could not have the file at `path`:
    // "refusing '<path>': <why>" for one that is there but not taken (not
    // regular, too large, a broken link), "cannot read '<path>': <why>"
    // otherwise.
    std::string failureLine(const std::string& path) const;

    // Reads exactly `size` bytes from the current position into `into`.
    // False (why() set, refusal() CannotRead) when an error or the end of
    // the file comes first.
    bool readExactly(void* into, std::uint64_t size);
    // Gives up the descriptor to the caller, who closes it.
    int release();

    // "2 GiB", "64 KiB", "32 MiB" for counts at (or one byte short of) a
    // whole number of those units, "1000 bytes" otherwise.
    static std::string byteCountText(std::uint64_t bytes);

private:
    void close();

    int _fd = -1;
    std::uint64_t _size = 0;
    Refusal _refusal = Refusal::None;
    std::string _why;
};

// The whole regular file at `path`, of at most `maxBytes` bytes, into
// *bytes. "" on success, else why not (see RegularFile::why).
std::string readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* bytes);

} // namespace e2d
