#include "support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2d::test {

namespace {

int removeTreeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

// What a signal handler removes, and what it hands the signal to after.
// The root is written before the tree is armed and never while it is.
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM};
char s_interruptedRoot[PATH_MAX];
std::atomic<bool> s_armed{false};
std::atomic<bool> s_handlerInstalled{false};
struct sigaction s_before[2];

// Folders deeper than this under the root are left; no tree a test makes
// comes near it.
constexpr int kMaxRemovedDepth = 16;

// Removes what the folder open as `folderFd` holds, with only calls a signal
// handler may make (no allocation, no stdio). A pass that removes something
// reads the folder again from its start, as removing while reading may skip
// names.
void removeContents(int folderFd, int depth)
{
    alignas(struct dirent64) char buffer[2048];
    bool removed = true;
    while (removed) {
        removed = false;
        if (::lseek(folderFd, 0, SEEK_SET) != 0)
            return;
        ssize_t n = 0;
        while ((n = ::getdents64(folderFd, buffer, sizeof(buffer))) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (::unlinkat(folderFd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR || depth >= kMaxRemovedDepth)
                    continue;
                const int inner = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (inner < 0)
                    continue;
                removeContents(inner, depth + 1);
                ::close(inner);
                removed = ::unlinkat(folderFd, name, AT_REMOVEDIR) == 0 || removed;
            }
        }
    }
}

void removeOnInterrupt(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (s_armed.exchange(false)) {
        const int root = ::open(s_interruptedRoot, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (root >= 0) {
            removeContents(root, 0);
            ::close(root);
        }
        ::rmdir(s_interruptedRoot);
    }
    struct sigaction& before = s_before[signal == kInterruptSignals[0] ? 0 : 1];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
        before.sa_sigaction(signal, info, context);
    } else if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    } else {
        // Delivered again, with the action it had before, once this handler
        // returns and the signal is no longer blocked.
        ::sigaction(signal, &before, nullptr);
        ::raise(signal);
    }
    errno = savedErrno;
}

} // namespace

TempTree::TempTree(const std::string& base)
{
    std::string pattern = base + "/e2d-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder under " + base + ": " + std::strerror(errno));
    _root = pattern + "/";
}

TempTree::~TempTree()
{
    if (_root == s_interruptedRoot)
        s_armed = false;
    ::nftw(_root.c_str(), removeTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempTree::makeDir(const std::string& relative) const
{
    std::string full = _root + relative;
    for (size_t i = _root.size(); i <= full.size(); ++i) {
        if (i == full.size() || full[i] == '/')
            ::mkdir(full.substr(0, i).c_str(), 0755);
    }
}

void TempTree::write(const std::string& relative, const std::string& bytes) const
{
    size_t slash = relative.rfind('/');
    if (slash != std::string::npos)
        makeDir(relative.substr(0, slash));
    std::ofstream out(_root + relative, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + relative);
}

std::string TempTree::read(const std::string& absolutePath)
{
    std::ifstream in(absolutePath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempTree::exists(const std::string& absolutePath)
{
    struct stat st;
    return ::stat(absolutePath.c_str(), &st) == 0;
}

void TempTree::removeWhenInterrupted() const
{
    if (_root.size() >= sizeof(s_interruptedRoot))
        throw std::runtime_error("folder name too long to remove at an interrupt: " + _root);
    s_armed = false;
    std::memcpy(s_interruptedRoot, _root.c_str(), _root.size() + 1);
    if (!s_handlerInstalled.exchange(true)) {
        struct sigaction mine {};
        mine.sa_sigaction = removeOnInterrupt;
        mine.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&mine.sa_mask);
        for (int signal : kInterruptSignals)
            sigaddset(&mine.sa_mask, signal);
        for (int i = 0; i < 2; ++i) {
            ::sigaction(kInterruptSignals[i], nullptr, &s_before[i]);
            if ((s_before[i].sa_flags & SA_SIGINFO) || s_before[i].sa_handler != SIG_IGN)
                ::sigaction(kInterruptSignals[i], &mine, nullptr);
        }
    }
    s_armed = true;
}

} // namespace e2d::test
