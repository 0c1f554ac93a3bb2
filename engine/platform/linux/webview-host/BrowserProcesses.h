#pragma once
// The processes of a view's browser as /proc shows them: every process below
// the host (the engine's web and network processes and whatever they start),
// what each holds in memory and how long each of its threads has run or
// waited to run. Every read is bounded: the processes and threads looked
// at, and the bytes read of each file.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

class BrowserProcesses {
public:
    // Processes below one host counted at most (a view's browser has three
    // or four), and threads of one process.
    static constexpr std::size_t kMaxProcesses = 64;
    static constexpr std::size_t kMaxThreads = 4096;

    struct Process {
        pid_t pid = 0;
        // The command name the kernel keeps (at most 15 bytes).
        std::string name;
    };

    // A whole number of at most 9 digits (a /proc entry's name, a process
    // named in an argument), else -1.
    static long wholeNumber(const char* text);
    // The processes below `root` (its children, theirs and so on), not
    // those ended and waiting to be reaped; at most kMaxProcesses.
    static std::vector<Process> below(pid_t root);
    // The children of `parent` alone, those ended and waiting to be reaped
    // included (for the parent to reap); at most kMaxProcesses.
    static std::vector<pid_t> childrenOf(pid_t parent);
    // Whether the process runs: not gone, not ended and waiting to be
    // reaped (where /proc hides it, whether the kernel still knows it).
    static bool runs(pid_t pid);
    // Resident bytes; 0 once the process is gone.
    static std::size_t residentBytes(pid_t pid);
    // Bytes with the pages shared between processes divided among them
    // (libraries mapped by all of a view's processes count once across
    // them); 0 once the process is gone.
    static std::size_t proportionalBytes(pid_t pid);

    struct ThreadTime {
        pid_t tid = 0;
        // Nanoseconds on a processor and waiting in a run queue, since the
        // thread started.
        std::uint64_t nanoseconds = 0;
    };
    // Each thread of `pid` (at most kMaxThreads) with its time; `threads`
    // is cleared first.
    static void threadTimes(pid_t pid, std::vector<ThreadTime>& threads);
};

} // namespace e2d
