#pragma once
// The browser engine's web processes this program started (through the web
// views' hosts, its children), the hosts themselves, and the resident size
// of a process, read from /proc: what the web view tests and benchmarks
// wait on and measure.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace e2d::test {

struct ProcessEntry {
    int pid = 0;
    int ppid = 0;
    char state = 0;
    std::string name;
};

// One process as /proc gives it; false once it is gone.
inline bool readProcess(int pid, ProcessEntry& process)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (comm) state ppid ..."; comm may hold spaces, so read after the last ')'.
    const std::size_t close = line.rfind(')');
    const std::size_t open = line.find('(');
    if (close == std::string::npos || open == std::string::npos)
        return false;
    process.pid = pid;
    process.name = line.substr(open + 1, close - open - 1);
    return std::sscanf(line.c_str() + close + 1, " %c %d", &process.state, &process.ppid) == 2;
}

// Every process on the machine, as /proc lists them.
inline std::vector<ProcessEntry> allProcesses()
{
    std::vector<ProcessEntry> all;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return all;
    while (dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        ProcessEntry process;
        if (pid > 0 && readProcess(pid, process))
            all.push_back(process);
    }
    ::closedir(proc);
    return all;
}

// Pids of the processes below this program (children, theirs and so on)
// whose name starts with `name`, not those already ended and waiting to be
// reaped.
inline std::vector<int> descendantsNamed(const std::string& name)
{
    const std::vector<ProcessEntry> all = allProcesses();
    std::map<int, int> parentOf;
    for (const ProcessEntry& p : all)
        parentOf[p.pid] = p.ppid;
    std::vector<int> pids;
    const int self = ::getpid();
    for (const ProcessEntry& p : all) {
        if (p.name.rfind(name, 0) != 0 || p.state == 'Z')
            continue;
        for (int up = p.ppid, steps = 0; up > 1 && steps < 64; up = parentOf[up], ++steps) {
            if (up == self) {
                pids.push_back(p.pid);
                break;
            }
        }
    }
    return pids;
}

// The engine's web processes of this program's web views.
inline std::vector<int> webProcessChildren()
{
    return descendantsNamed("WPEWebProcess");
}

// The web views' host programs this program runs.
inline std::vector<int> webViewHosts()
{
    return descendantsNamed("e2d-webview-hos");
}

// The processes below `root` (children, theirs and so on), not those
// already ended and waiting to be reaped.
inline std::vector<ProcessEntry> descendantsOf(int root)
{
    const std::vector<ProcessEntry> all = allProcesses();
    std::map<int, int> parentOf;
    for (const ProcessEntry& p : all)
        parentOf[p.pid] = p.ppid;
    std::vector<ProcessEntry> below;
    for (const ProcessEntry& p : all) {
        if (p.state == 'Z')
            continue;
        for (int up = p.ppid, steps = 0; up > 1 && steps < 64; up = parentOf[up], ++steps) {
            if (up == root) {
                below.push_back(p);
                break;
            }
        }
    }
    return below;
}

// The bytes a process uses with the pages it shares divided among those
// sharing them (its proportional set size; 0 when it is gone).
inline std::size_t proportionalBytes(int pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    while (rollup >> key) {
        if (key == "Pss:") {
            std::size_t kib = 0;
            rollup >> kib;
            return kib * 1024;
        }
    }
    return 0;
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

// What a view's host and every process below it use together (proportional
// set sizes, so pages they share count once); with `network`, also the
// resident size of its network process (0 when there is none).
inline std::size_t browserBytes(int host, std::size_t* network = nullptr)
{
    if (network)
        *network = 0;
    std::size_t total = proportionalBytes(host);
    for (const ProcessEntry& process : descendantsOf(host)) {
        total += proportionalBytes(process.pid);
        if (network && process.name.rfind("WPENetworkProce", 0) == 0)
            *network = residentBytes(process.pid);
    }
    return total;
}
} // namespace e2d::test
