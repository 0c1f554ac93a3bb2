/*
 * Takes facts about processes and threads from /proc, one fresh look per call with nothing kept
 * between calls. The walks list /proc, turn its numeric names into ids and parse each stat file
 * into an Entry; the memory and time readers start from a known pid. File contents pass through
 * one bounded reader that leaves NUL-terminated text for sscanf and strstr. A process can end
 * between being listed and being read, so a failed read is skipped or answered with zero, false or
 * an empty list.
 */
#include "platform/linux/webview-host/BrowserProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace e2d {

namespace {

// Entries of /proc looked at in one walk (the kernel's default pid_max).
constexpr std::size_t kMaxProcEntries = 32768;
// Parents followed up from one process before it is taken as no descendant.
constexpr int kMaxDepth = 64;

// At most `size` - 1 bytes of a file, NUL-terminated; the length read, or
// -1 when it cannot be read.
ssize_t readSmall(const char* path, char* buffer, std::size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t length = 0;
    // One read may return less than the file holds, so it repeats until the end or until only the
    // NUL's byte is left. A failing read ends the loop like the end of the file does, so a file
    // that opens but cannot be read gives 0; callers therefore test for <= 0.
    while (length + 1 < size) {
        const ssize_t got = ::read(fd, buffer + length, size - 1 - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(fd);
    buffer[length] = '\0';
    return static_cast<ssize_t>(length);
}

struct Entry {
    pid_t pid;
    pid_t parent;
    char state;
    std::string name;
};

// "pid (name) state parent ...": the name may hold spaces and parentheses,
// so it ends at the last ')'. A process ended and not yet reaped is read
// only when `keepEnded`.
bool readStat(long pid, Entry& entry, bool keepEnded = false)
{
    char path[48];
    std::snprintf(path, sizeof(path), "/proc/%ld/stat", pid);
    char stat[512];
    if (readSmall(path, stat, sizeof(stat)) <= 0)
        return false;
    const char* open = std::strchr(stat, '(');
    const char* close = std::strrchr(stat, ')');
    char state = 0;
    int parent = 0;
    // For "42 (a) b) S 7 ..." the last ')' gives the name "a) b", the state 'S' and the parent 7.
    // The entry is filled only after every check has passed, so it is left as it was on false.
    if (!open || !close || close < open || std::sscanf(close + 1, " %c %d", &state, &parent) != 2)
        return false;
    if (!keepEnded && (state == 'Z' || state == 'X'))
        return false;
    entry.pid = static_cast<pid_t>(pid);
    entry.parent = static_cast<pid_t>(parent);
    entry.state = state;
    entry.name.assign(open + 1, static_cast<std::size_t>(close - open - 1));
    return true;
}

} // namespace

// "1234" gives 1234; "", "self" and the ten digits of "1234567890" give -1. Nine digits at most
// keep the value within a 32-bit long and a pid_t. "0" is a valid 0, which is why callers that
// want an id reject everything <= 0.
long BrowserProcesses::wholeNumber(const char* text)
{
    long value = 0;
    int digits = 0;
    for (; text[digits]; ++digits) {
        if (text[digits] < '0' || text[digits] > '9' || digits >= 9)
            return -1;
        value = value * 10 + (text[digits] - '0');
    }
    return digits ? value : -1;
}

std::vector<BrowserProcesses::Process> BrowserProcesses::below(pid_t root)
{
    std::vector<Process> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    std::vector<Entry> entries;
    // Needs two passes: a child may be listed before its parent, so the whole map has to stand
    // before any line of parents is followed.
    std::map<pid_t, pid_t> parentOf;
    std::size_t looked = 0;
    while (dirent* entry = ::readdir(proc)) {
        const long pid = wholeNumber(entry->d_name);
        if (pid <= 0)
            continue;
        if (++looked > kMaxProcEntries)
            break;
        Entry e;
        if (!readStat(pid, e))
            continue;
        parentOf[e.pid] = e.parent;
        entries.push_back(std::move(e));
    }
    ::closedir(proc);
    for (const Entry& e : entries) {
        if (found.size() >= kMaxProcesses)
            break;
        pid_t up = e.parent;
        // With root 100, 200 started by 100 and 300 started by 200, the entry 300 goes up to 200,
        // then 100, and is kept. The climb stops at pid 1, so a root of 1 finds nothing. The depth
        // bound also ends a circle, which ids reused during the walk could leave in the map.
        for (int depth = 0; up > 1 && depth < kMaxDepth; ++depth) {
            if (up == root) {
                found.push_back(Process{e.pid, e.name});
                break;
            }
            const auto parent = parentOf.find(up);
            if (parent == parentOf.end())
                break;
            up = parent->second;
        }
    }
    return found;
}

bool BrowserProcesses::runs(pid_t pid)
{
    if (pid <= 0)
        return false;
    Entry entry{};
    // Cleared so that a stat text that was read but not understood does not pass for a system
    // error left by an earlier call.
    errno = 0;
    if (readStat(pid, entry, true))
        return entry.state != 'Z' && entry.state != 'X';
    // ENOENT is taken as gone. After another error the kernel is asked: signal 0 delivers nothing
    // and only checks the id, and EPERM from it means that the process exists but belongs to
    // someone else.
    return errno != 0 && errno != ENOENT && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::size_t BrowserProcesses::residentBytes(pid_t pid)
{
    char path[48];
    std::snprintf(path, sizeof(path), "/proc/%d/statm", static_cast<int>(pid));
    char statm[128];
    unsigned long long pages = 0, resident = 0;
    // The second field counts resident pages: 2560 of them at 4096 bytes each are 10485760 bytes.
    if (readSmall(path, statm, sizeof(statm)) <= 0 || std::sscanf(statm, "%llu %llu", &pages, &resident) != 2)
        return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t BrowserProcesses::proportionalBytes(pid_t pid)
{
    char path[48];
    std::snprintf(path, sizeof(path), "/proc/%d/smaps_rollup", static_cast<int>(pid));
    // The rollup is about twenty short lines.
    char rollup[4096];
    if (readSmall(path, rollup, sizeof(rollup)) <= 0)
        return 0;
    // The newline and the colon pin the match to the line "Pss:" itself, not to "SwapPss:" or
    // "Pss_Anon:". Five characters are then skipped, so "Pss: 2048 kB" gives 2048 * 1024 = 2097152
    // bytes.
    const char* pss = std::strstr(rollup, "\nPss:");
    unsigned long long kib = 0;
    if (!pss || std::sscanf(pss + 5, " %llu", &kib) != 1)
        return 0;
    return static_cast<std::size_t>(kib) * 1024;
}

void BrowserProcesses::threadTimes(pid_t pid, std::vector<ThreadTime>& threads)
{
    threads.clear();
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/task", static_cast<int>(pid));
    DIR* tasks = ::opendir(path);
    if (!tasks)
        return;
    while (dirent* entry = ::readdir(tasks)) {
        if (threads.size() >= kMaxThreads)
            break;
        const long tid = wholeNumber(entry->d_name);
        if (tid <= 0)
            continue;
        char schedPath[80];
        std::snprintf(schedPath, sizeof(schedPath), "/proc/%d/task/%ld/schedstat", static_cast<int>(pid), tid);
        // "running waiting slices", in nanoseconds and a count.
        char sched[128];
        unsigned long long running = 0, waiting = 0;
        // "5000000 2000000 12" is stored as 7000000. A thread that ended since the listing fails
        // here and is left out, without giving up on the others.
        if (readSmall(schedPath, sched, sizeof(sched)) <= 0 || std::sscanf(sched, "%llu %llu", &running, &waiting) != 2)
            continue;
        threads.push_back(ThreadTime{static_cast<pid_t>(tid), running + waiting});
    }
    ::closedir(tasks);
}

std::vector<pid_t> BrowserProcesses::childrenOf(pid_t parent)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    std::size_t looked = 0;
    while (dirent* entry = ::readdir(proc)) {
        const long pid = wholeNumber(entry->d_name);
        if (pid <= 0)
            continue;
        if (++looked > kMaxProcEntries || found.size() >= kMaxProcesses)
            break;
        Entry e;
        // Only the direct parent counts, so one pass without a map is enough.
        if (readStat(pid, e, true) && e.parent == parent)
            found.push_back(e.pid);
    }
    ::closedir(proc);
    return found;
}

} // namespace e2d
