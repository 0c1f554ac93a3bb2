#pragma once
// The browser engine's web processes this program started, and the
// resident size of a process, read from /proc: what the web view tests and
// benchmarks wait on and measure.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace e2d::test {

// Pids of this program's children running the engine's web process (not
// those already ended and waiting to be reaped).
inline std::vector<int> webProcessChildren()
{
    std::vector<int> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ..."; comm may hold spaces, so read after the last ')'.
        const std::size_t close = line.rfind(')');
        const std::size_t open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
            continue;
        if (ppid == ::getpid() && comm.rfind("WPEWebProcess", 0) == 0 && state != 'Z')
            pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

// Resident bytes of a process (0 when it is gone).
inline std::size_t residentBytes(int pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace e2d::test
