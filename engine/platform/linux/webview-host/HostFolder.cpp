/*
 * Gives a host process a folder of its own, sends the libraries' caches and settings into it, and
 * deletes it afterwards, along with folders that ended hosts left behind. An owner is recognised
 * in two ways: by the pid in the folder's name and by a lock on the open folder, which the kernel
 * releases when its holder ends. The expected order is make, pointEngineHere, then remove; the
 * destructor only lets go of the lock. Deletion works relative to open folders and does not follow
 * links found inside.
 */
#include "platform/linux/webview-host/HostFolder.h"

#include "platform/linux/webview-host/BrowserProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace e2d {

namespace {

// Removes everything in the folder `folder` (a descriptor this takes over),
// links as they are, at most `entries` entries in all; false when something
// stayed.
bool emptyFolder(int folder, int depth, std::size_t& entries)
{
    // On success the listing owns the descriptor and closedir closes it; only on failure must it
    // be closed by hand.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    // Names first, removed after: a listing is not to be changed under it.
    std::vector<std::string> names;
    bool emptied = true;
    while (dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // The allowance is passed by reference through all levels, so it bounds the whole tree and
        // not each folder. Names already gathered are still removed once it runs out.
        if (entries == 0) {
            emptied = false;
            break;
        }
        --entries;
        names.emplace_back(entry->d_name);
    }
    const int fd = ::dirfd(listing);
    for (const std::string& name : names) {
        struct stat status {};
        if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            // O_NOFOLLOW makes the open fail if the folder was swapped for a link after fstatat.
            // Below kMaxDepth nothing is opened; the folder then counts as not emptied, and so do
            // those above it.
            const int inner = depth < HostFolder::kMaxDepth
                                  ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                  : -1;
            if (inner < 0 || !emptyFolder(inner, depth + 1, entries) || ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                emptied = false;
        } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
            emptied = false;
        }
    }
    ::closedir(listing);
    return emptied;
}

// Removes `name` in `parent` (a folder) with everything in it, `held`
// being the folder open; false with why.
bool removeFolder(int parent, const char* name, int held, std::string& why)
{
    // Emptying closes the descriptor it is given, so it gets a duplicate. The lock belongs to the
    // open folder that both share and lasts while `held` is open, so the folder stays locked until
    // it is gone.
    const int folder = ::dup(held);
    std::size_t entries = HostFolder::kMaxEntries;
    if (folder < 0 || !emptyFolder(folder, 1, entries)) {
        why = "some of what is in it could not be removed";
        return false;
    }
    if (::unlinkat(parent, name, AT_REMOVEDIR) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// The pid in a name kPrefix<pid>-<six letters or digits>, else 0.
pid_t hostOfName(const char* name)
{
    const std::size_t prefix = std::strlen(HostFolder::kPrefix);
    if (std::strncmp(name, HostFolder::kPrefix, prefix) != 0)
        return 0;
    const char* digits = name + prefix;
    long pid = 0;
    std::size_t count = 0;
    for (; digits[count] >= '0' && digits[count] <= '9'; ++count) {
        if (count >= 9)
            return 0;
        pid = pid * 10 + (digits[count] - '0');
    }
    const char* tail = digits + count;
    if (count == 0 || tail[0] != '-' || std::strlen(tail + 1) != 6)
        return 0;
    for (const char* c = tail + 1; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')))
            return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

HostFolder::~HostFolder()
{
    if (_lock >= 0)
        ::close(_lock);
}

bool HostFolder::make(const std::string& parent, std::string& why)
{
    std::string name = parent + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp replaces the six X in place, so `name` holds the real path afterwards, and it
    // creates the folder for this user alone.
    if (!::mkdtemp(name.data())) {
        why = "no folder of its own in '" + parent + "': " + std::strerror(errno);
        return false;
    }
    _lock = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // LOCK_NB fails at once instead of waiting for another holder. The descriptor is kept in _lock
    // because closing it would give up the lock.
    if (_lock < 0 || ::flock(_lock, LOCK_EX | LOCK_NB) != 0) {
        why = "its folder '" + name + "' cannot be held: " + std::strerror(errno);
        ::rmdir(name.c_str());
        return false;
    }
    _path = name;
    return true;
}

// Call it after make and before the engine or other threads start: libraries may read these
// variables once and keep the answer, and setenv is not safe beside a getenv in another thread.
// Without a folder the environment is left untouched.
void HostFolder::pointEngineHere() const
{
    if (_path.empty())
        return;
    const struct {
        const char* variable;
        const char* inside;
    } places[] = {
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_STATE_HOME", "state"},
    };
    for (const auto& place : places) {
        const std::string folder = _path + "/" + place.inside;
        ::mkdir(folder.c_str(), 0700);
        ::setenv(place.variable, folder.c_str(), 1);
    }
    const std::string registry = _path + "/gstreamer-registry.bin";
    ::setenv("GST_REGISTRY_1_0", registry.c_str(), 1);
    ::setenv("GST_REGISTRY", registry.c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

void HostFolder::remove()
{
    // A second caller waits here until the first has finished, then finds _removed set and
    // returns.
    std::lock_guard<std::mutex> removing(_removing);
    if (_path.empty() || _removed)
        return;
    // Set before the attempt, so removal is tried once and a failure is not repeated.
    _removed = true;
    const std::size_t slash = _path.rfind('/');
    // An empty parent gives a path such as "/name", with its slash at 0; cutting there would leave
    // an empty string instead of the root folder.
    const std::string parent = slash == 0 ? "/" : _path.substr(0, slash);
    const int parentFolder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFolder < 0 || _lock < 0)
        return;
    std::string why;
    removeFolder(parentFolder, _path.c_str() + slash + 1, _lock, why);
    ::close(parentFolder);
}

std::size_t HostFolder::removeLeftovers(const std::string& parent, std::string& failures)
{
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (!listing) {
        if (folder >= 0)
            ::close(folder);
        return 0;
    }
    std::vector<std::string> left;
    std::size_t looked = 0;
    while (dirent* entry = ::readdir(listing)) {
        // Every entry looked at counts, whatever its name, so a crowded parent folder cannot make
        // the walk endless.
        if (++looked > kMaxEntries || left.size() >= kMaxLeftovers)
            break;
        const pid_t host = hostOfName(entry->d_name);
        if (host <= 0 || host == ::getpid())
            continue;
        struct stat status {};
        // Only real folders of this user are considered; a link or someone else's folder with a
        // fitting name is passed over.
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::getuid())
            continue;
        // Its host still runs (or a process took its id since).
        if (BrowserProcesses::runs(host))
            continue;
        // Names are only gathered here and removed after the walk, so the listing does not change
        // while it is read.
        left.emplace_back(entry->d_name);
    }
    std::size_t removed = 0;
    for (const std::string& name : left) {
        // A host of another process namespace sharing the folder holds its lock.
        const int held = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0)
            continue;
        std::string why;
        // Getting the lock shows that no host holds the folder, and keeping it during removal
        // makes another sweep skip it. A folder that is locked is passed over without being named
        // in `failures`.
        if (::flock(held, LOCK_EX | LOCK_NB) == 0) {
            if (removeFolder(folder, name.c_str(), held, why))
                ++removed;
            else
                failures += (failures.empty() ? "'" : ", '") + name + "' (" + why + ")";
        }
        ::close(held);
    }
    ::closedir(listing);
    return removed;
}

} // namespace e2d
