#include "platform/AtomicFileWriter.h"

#include "base/Log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace e2d {

namespace {

std::atomic<unsigned> s_serial{0};
// Held while a write of this process makes and locks a temporary file under
// its name (where the file system cannot make one without), and while a
// removal looks at one, so this process never takes a file of its own
// writes, made and not yet locked, for an unfinished one.
std::mutex s_makingMutex;
std::atomic<void (*)(const std::string&)> s_beforeRename{nullptr};
std::atomic<void (*)()> s_onceNamed{nullptr};

// A folder's names of the temporary form are taken up to this many in one
// look through it; the rest wait for a later run.
constexpr size_t kLeftoversTakenPerFolder = 4096;

// Names of the temporary form in one folder, by the name of the file they
// are of.
using LeftoversByFile = std::map<std::string, std::vector<std::string>>;

// A folder this run has looked through: what the look found there and no
// write of its file has yet dealt with, and when a write last used it.
struct LookedThrough {
    LeftoversByFile leftovers;
    uint64_t lastUse = 0;
};

// The folders this run has looked through, at most
// AtomicFileWriter::kFoldersRemembered of them.
std::mutex s_foldersMutex;
uint64_t s_uses = 0;
std::map<std::string, LookedThrough>& lookedThrough()
{
    // Never destroyed: writes made at exit still use it.
    static auto* folders = new std::map<std::string, LookedThrough>();
    return *folders;
}

// Makes room for one more folder by forgetting the one written into longest
// ago: its next write looks through it again, as the first of a run does.
void forgetLeastRecentFolder(std::map<std::string, LookedThrough>& folders)
{
    auto oldest = folders.begin();
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    }
    if (oldest != folders.end())
        folders.erase(oldest);
}

const char kTemporaryInfix[] = ".tmp.";

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A decimal number from text[pos] up to `end` (not included): digits only,
// no leading zero (unless it is 0 itself), at most `max`.
bool isDecimal(const std::string& text, size_t pos, size_t end, uint64_t max)
{
    if (pos >= end || end - pos > 10 || (text[pos] == '0' && end - pos > 1))
        return false;
    uint64_t value = 0;
    for (size_t i = pos; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return value <= max;
}

// The name of the file whose temporary file `entryName` would be; empty when
// it is not of the temporary form.
std::string temporaryTargetOf(const std::string& entryName)
{
    const size_t infixLength = sizeof(kTemporaryInfix) - 1;
    const size_t serialDot = entryName.rfind('.');
    if (serialDot == std::string::npos || serialDot <= infixLength)
        return "";
    const size_t idDot = entryName.rfind('.', serialDot - 1);
    if (idDot == std::string::npos || idDot < infixLength)
        return "";
    std::string fileName = entryName.substr(0, idDot + 1 - infixLength);
    return AtomicFileWriter::isTemporaryNameOf(entryName, fileName) ? fileName : "";
}

// Reads the names in `folder` once and keeps those of the temporary form
// that may be regular files; false when it cannot be read.
bool lookThrough(const std::string& folder, LeftoversByFile& found)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    size_t taken = 0;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (taken == kLeftoversTakenPerFolder)
            break;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        std::string fileName = temporaryTargetOf(entry->d_name);
        if (fileName.empty())
            continue;
        found[std::move(fileName)].emplace_back(entry->d_name);
        ++taken;
    }
    ::closedir(dir);
    return true;
}

// What a look through `folder` found for `fileName` and no write of it has
// dealt with yet, taken out of the record. `fresh`: look through the folder
// again even when this run already has.
std::vector<std::string> takeLeftovers(const std::string& folder, const std::string& fileName, bool fresh)
{
    auto& folders = lookedThrough();
    std::unique_lock<std::mutex> lock(s_foldersMutex);
    auto known = folders.find(folder);
    if (fresh || known == folders.end()) {
        lock.unlock();
        LeftoversByFile found;
        if (!lookThrough(folder, found))
            return {};
        lock.lock();
        known = folders.find(folder);
        if (known == folders.end()) {
            if (folders.size() >= AtomicFileWriter::kFoldersRemembered)
                forgetLeastRecentFolder(folders);
            known = folders.emplace(folder, LookedThrough()).first;
            known->second.leftovers = std::move(found);
        } else if (fresh) {
            known->second.leftovers = std::move(found);
        }
        // else another thread's look that ended first stands.
    }
    known->second.lastUse = ++s_uses;
    auto names = known->second.leftovers.find(fileName);
    if (names == known->second.leftovers.end())
        return {};
    std::vector<std::string> taken = std::move(names->second);
    known->second.leftovers.erase(names);
    return taken;
}

// Takes the lock of a temporary file this process has just made. False when
// the file is not this writer's to use: another process examining it for
// removal holds its lock, or took its name away before the lock was had
// (the file is then made again under another serial).
bool holdAsOwn(int fd, const std::string& temp)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        // Without locks on this file system nobody removes the file either.
        return errno != EWOULDBLOCK;
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(temp.c_str(), &named) == 0 && sameFile(opened, named);
}

// Removes folder/name when it is a regular file whose lock nobody holds.
// The lock is kept until the name is gone, so neither another remover nor
// the file's writer, were it still to lock it, can act on the file
// meanwhile, and the name removed is the one the lock was taken on.
bool removeIfUnheld(int folderFd, const char* name)
{
    struct stat named {};
    if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return false;
    std::lock_guard<std::mutex> making(s_makingMutex);
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
        removed = ::unlinkat(folderFd, name, 0) == 0;
    ::close(fd);
    return removed;
}

} // namespace

bool AtomicFileWriter::isTemporaryNameOf(const std::string& entryName, const std::string& fileName)
{
    const size_t prefix = fileName.size() + sizeof(kTemporaryInfix) - 1;
    if (fileName.empty() || entryName.size() <= prefix || entryName.compare(0, fileName.size(), fileName) != 0 ||
        entryName.compare(fileName.size(), sizeof(kTemporaryInfix) - 1, kTemporaryInfix) != 0)
        return false;
    const size_t dot = entryName.find('.', prefix);
    return dot != std::string::npos && entryName[prefix] != '0' && isDecimal(entryName, prefix, dot, INT_MAX) &&
           isDecimal(entryName, dot + 1, entryName.size(), UINT_MAX);
}

std::size_t AtomicFileWriter::removeUnfinished(const std::string& path)
{
    return removeLeftovers(path, true);
}

std::size_t AtomicFileWriter::removeLeftovers(const std::string& path, bool fresh)
{
    const std::string fileName = fileNameOf(path);
    if (fileName.empty())
        return 0;
    const std::string folder = folderOf(path);
    const std::vector<std::string> names = takeLeftovers(folder, fileName, fresh);
    if (names.empty())
        return 0;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    size_t removed = 0;
    for (const std::string& name : names) {
        if (!removeIfUnheld(folderFd, name.c_str()))
            continue;
        log("removed '%s/%s', left by a write of '%s' that did not finish", folder.c_str(), name.c_str(), path.c_str());
        ++removed;
    }
    ::close(folderFd);
    return removed;
}

void AtomicFileWriter::forgetFoldersForTesting()
{
    std::lock_guard<std::mutex> lock(s_foldersMutex);
    lookedThrough().clear();
}

bool AtomicFileWriter::write(const std::string& path, const unsigned char* bytes, std::size_t size, unsigned mode)
{
    AtomicFileWriter writer(path, mode);
    if (!writer.isOpen())
        return false;
    writer.append(bytes, size);
    return writer.commit();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, unsigned mode) : _path(path)
{
    removeLeftovers(path, false);
    if (makeNamelessThenName(mode))
        return;
    int error = 0;
    for (int attempt = 0; attempt < 100 && _fd < 0 && error == 0; ++attempt) {
        _temp = nextTemporaryPath();
        std::lock_guard<std::mutex> making(s_makingMutex);
        _fd = ::open(_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (_fd < 0 && errno != EEXIST)
            error = errno;
        if (_fd >= 0) {
            if (auto hook = s_onceNamed.load())
                hook();
        }
        if (_fd >= 0 && !holdAsOwn(_fd, _temp)) {
            ::close(_fd);
            _fd = -1;
        }
    }
    if (error != 0)
        log("cannot write '%s': %s", path.c_str(), std::strerror(error));
    else if (_fd < 0)
        log("cannot write '%s': no free temporary name", path.c_str());
}

std::string AtomicFileWriter::nextTemporaryPath() const
{
    return _path + kTemporaryInfix + std::to_string(::getpid()) + "." + std::to_string(s_serial++);
}

bool AtomicFileWriter::makeNamelessThenName(unsigned mode)
{
    const int fd = ::open(folderOf(_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    // Nobody else can reach a file without a name, so the lock is had at
    // once (on a file system without flock the file goes unlocked, and
    // nothing there is removed).
    ::flock(fd, LOCK_EX | LOCK_NB);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        _temp = nextTemporaryPath();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, _temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (auto hook = s_onceNamed.load())
                hook();
            _fd = fd;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    ::close(fd);
    return false;
}

AtomicFileWriter::~AtomicFileWriter()
{
    abandon();
}

void AtomicFileWriter::abandon()
{
    if (_fd < 0)
        return;
    ::unlink(_temp.c_str());
    ::close(_fd);
    _fd = -1;
}

bool AtomicFileWriter::append(const unsigned char* bytes, std::size_t size)
{
    if (_fd < 0)
        return false;
    size_t done = 0;
    while (_failure.empty() && done < size) {
        const ssize_t n = ::write(_fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _failure = n < 0 ? std::strerror(errno) : "short write";
        else
            done += static_cast<size_t>(n);
    }
    return _failure.empty();
}

bool AtomicFileWriter::commit()
{
    if (_fd < 0)
        return false;
    std::string failure = _failure;
    if (failure.empty() && ::fsync(_fd) != 0)
        failure = std::strerror(errno);
    if (failure.empty()) {
        if (auto hook = s_beforeRename.load())
            hook(_temp);
    }
    // Renamed while still open and locked, so nobody takes the file for an
    // unfinished one in between; once fsync has made the bytes durable, a
    // close has nothing left to lose.
    if (failure.empty() && std::rename(_temp.c_str(), _path.c_str()) != 0)
        failure = std::strerror(errno);
    if (!failure.empty()) {
        log("cannot write '%s': %s", _path.c_str(), failure.c_str());
        abandon();
        return false;
    }
    ::close(_fd);
    _fd = -1;
    // Make the rename itself durable; a failure here loses nothing already written.
    const int folderFd = ::open(folderOf(_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void AtomicFileWriter::setOnceNamedForTesting(void (*hook)())
{
    s_onceNamed.store(hook);
}

void AtomicFileWriter::setBeforeRenameForTesting(void (*hook)(const std::string& temporaryPath))
{
    s_beforeRename.store(hook);
}

} // namespace e2d
