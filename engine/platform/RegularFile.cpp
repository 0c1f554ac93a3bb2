/*
 * Opens a path for reading only when it names a regular file within a size bound, and otherwise
 * hands back a closed object that carries the reason. The same kind and size check runs twice, on
 * the path before the open and on the descriptor after it; examine stops after the first. A
 * RegularFile owns its descriptor until it is moved from, released or destroyed. readRegularFile
 * joins the steps: open, allocate by the size found, read exactly that many bytes.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace e2d {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

// Why `path` cannot be found: a link pointing nowhere is named as one.
std::string whyMissing(const std::string& path, int error, RegularFile::Refusal* refusal)
{
    // The failed call followed the link; lstat looks at the link itself, which tells a link that
    // leads nowhere from a name that does not exist. The caller passes error in because this call
    // may overwrite errno.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        *refusal = RegularFile::Refusal::BrokenLink;
        if (error == ELOOP)
            return "a link that leads round in a loop";
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0)
            return "a broken link";
        return "a broken link (to '" + std::string(target, static_cast<std::size_t>(length)) +
               "', which does not exist)";
    }
    *refusal = error == ENOENT || error == ENOTDIR ? RegularFile::Refusal::Missing : RegularFile::Refusal::CannotOpen;
    return std::strerror(error);
}

} // namespace

// The source is left with -1, so just one of the two objects closes the descriptor.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _size(other._size), _refusal(other._refusal), _why(std::move(other._why))
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        close();
        _fd = std::exchange(other._fd, -1);
        _size = other._size;
        _refusal = other._refusal;
        _why = std::move(other._why);
    }
    return *this;
}

RegularFile::~RegularFile()
{
    close();
}

void RegularFile::close()
{
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

int RegularFile::release()
{
    return std::exchange(_fd, -1);
}

namespace {

// The refusal of a file whose stat (or fstat) gave `info`, with *why; None
// when it is a regular file within the bound.
RegularFile::Refusal refusalOfKindAndSize(const struct stat& info, std::uint64_t maxBytes, std::string* why)
{
    if (!S_ISREG(info.st_mode)) {
        *why = std::string("not a regular file (") + kindOf(info.st_mode) + ")";
        return RegularFile::Refusal::NotRegular;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
    // A file of exactly maxBytes passes. With a bound of 1024, one of 1025 bytes is refused as
    // "larger than 1 KiB (1025 bytes)".
    if (size > maxBytes) {
        *why = "larger than " + RegularFile::byteCountText(maxBytes) + " (" + std::to_string(size) + " bytes)";
        return RegularFile::Refusal::TooLarge;
    }
    return RegularFile::Refusal::None;
}

// The refusal of `path` by what stat says of it, with *why.
RegularFile::Refusal refusalOfPath(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    if (path.empty()) {
        *why = "no file name";
        return RegularFile::Refusal::Missing;
    }
    struct stat info {};
    // stat follows links, so a link to a regular file is judged by its target.
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        RegularFile::Refusal refusal = RegularFile::Refusal::Missing;
        *why = whyMissing(path, error, &refusal);
        return refusal;
    }
    return refusalOfKindAndSize(info, maxBytes, why);
}

} // namespace

RegularFile::Refusal RegularFile::examine(const std::string& path, std::uint64_t maxBytes, std::string* why)
{
    std::string reason;
    const Refusal refusal = refusalOfPath(path, maxBytes, &reason);
    if (why)
        *why = refusal == Refusal::None ? std::string() : std::move(reason);
    return refusal;
}

RegularFile RegularFile::open(const std::string& path, std::uint64_t maxBytes)
{
    RegularFile file;
    // Refusals after the open leave through here too, so the descriptor is closed before the
    // object goes back and isOpen is false. Reasons made from errno are built as arguments, before
    // that close can change it.
    auto refuse = [&file](Refusal refusal, std::string why) {
        file.close();
        file._refusal = refusal;
        file._why = std::move(why);
        return std::move(file);
    };
    // The kind is looked at before the open, so a device is never opened at
    // all; the descriptor is looked at again, for a file swapped meanwhile.
    std::string why;
    Refusal refusal = refusalOfPath(path, maxBytes, &why);
    if (refusal != Refusal::None)
        return refuse(refusal, std::move(why));
    // O_NONBLOCK covers a FIFO put at the path since the stat: opening one for reading would
    // otherwise wait for a writer.
    file._fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file._fd < 0) {
        const int error = errno;
        refusal = Refusal::Missing;
        why = whyMissing(path, error, &refusal);
        return refuse(refusal, std::move(why));
    }
    struct stat info {};
    if (::fstat(file._fd, &info) != 0)
        return refuse(Refusal::CannotOpen, std::string("cannot inspect it: ") + std::strerror(errno));
    refusal = refusalOfKindAndSize(info, maxBytes, &why);
    if (refusal != Refusal::None)
        return refuse(refusal, std::move(why));
    // Reads of a regular file never wait anyway; the flag goes so that the
    // descriptor handed on (to a decoder, a stream) behaves as a plain one.
    const int flags = ::fcntl(file._fd, F_GETFL);
    if (flags < 0 || ::fcntl(file._fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(Refusal::CannotOpen, std::string("cannot make it blocking: ") + std::strerror(errno));
    file._size = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
    return file;
}

bool RegularFile::readExactly(void* into, std::uint64_t size)
{
    auto* out = static_cast<unsigned char*>(into);
    std::uint64_t done = 0;
    // read may return fewer bytes than asked, so the loop goes on from done. A size of 2.5 GiB
    // takes at least three calls, of 1, 1 and 0.5 GiB. A size of 0 succeeds without a read.
    while (done < size) {
        // Linux reads at most about 2 GiB at once.
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 1u << 30));
        const ssize_t n = _fd >= 0 ? ::read(_fd, out + done, chunk) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 is the end of the file: asking 300 bytes of a file cut to 100 reports that
        // it ended after 100 of 300.
        if (n <= 0) {
            _refusal = Refusal::CannotRead;
            _why = n < 0 && _fd >= 0 ? std::strerror(errno)
                                     : "it ended after " + std::to_string(done) + " of " + std::to_string(size) +
                                           " bytes (it shrank while it was read)";
            return false;
        }
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::string RegularFile::failureLine(const std::string& path) const
{
    const bool refused =
        _refusal == Refusal::NotRegular || _refusal == Refusal::TooLarge || _refusal == Refusal::BrokenLink;
    return std::string(refused ? "refusing '" : "cannot read '") + path + "': " + _why;
}

std::string RegularFile::byteCountText(std::uint64_t bytes)
{
    static const struct {
        std::uint64_t size;
        const char* name;
    } units[] = {{std::uint64_t{1} << 40, "TiB"}, {1u << 30, "GiB"}, {1u << 20, "MiB"}, {1u << 10, "KiB"}};
    // Largest unit first; the first that divides the count, or the count plus one, wins. 65536 is
    // below a MiB and gives "64 KiB", 2147483647 is one short of "2 GiB", and 1572864 is no whole
    // number of MiB and comes out as "1536 KiB".
    for (const auto& unit : units) {
        if (bytes < unit.size)
            continue;
        if (bytes % unit.size == 0)
            return std::to_string(bytes / unit.size) + " " + unit.name;
        // The largest count is kept out because adding one would wrap to 0, which every unit
        // divides.
        if (bytes != UINT64_MAX && (bytes + 1) % unit.size == 0)
            return std::to_string((bytes + 1) / unit.size) + " " + unit.name;
    }
    return std::to_string(bytes) + " bytes";
}

std::string readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* bytes)
{
    RegularFile file = RegularFile::open(path, maxBytes);
    if (!file.isOpen())
        return file.why();
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    if (!file.readExactly(text.data(), file.size()))
        return file.why();
    // *bytes changes only on success; a failed read leaves it as it was.
    if (bytes)
        *bytes = std::move(text);
    return std::string();
}

} // namespace e2d
