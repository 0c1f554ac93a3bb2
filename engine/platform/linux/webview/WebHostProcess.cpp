#include "platform/linux/webview/WebHostProcess.h"

#include "platform/linux/NativeOverlay.h"
#include "platform/linux/webview-tether/TetherContract.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2d {

namespace {

using Clock = std::chrono::steady_clock;

std::string& namedProgram()
{
    static std::string s_path;
    return s_path;
}

// The processes whose parent is `parent` (a host's web and network processes).
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || !end || *end != '\0')
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        char state = 0;
        int ppid = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
            ppid == parent)
            pids.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return pids;
}

// Kills a host and what it started, as the last resort: what it started is
// then left to the system to reap.
void killHost(pid_t pid)
{
    for (pid_t child : childrenOf(pid))
        ::kill(child, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Asks a host to end at once: it ends and reaps what it started, even when
// its main loop is stuck (a stopped one is woken for it).
void endHostNow(pid_t pid)
{
    ::kill(pid, SIGCONT);
    ::kill(pid, tether::kHostEndSignal);
}

// The hosts this process started and has not reaped yet. Never destroyed:
// a view may hand its host over while the program's statics are destroyed.
std::vector<pid_t>& unreapedHosts()
{
    static auto* s_hosts = new std::vector<pid_t>();
    return *s_hosts;
}

// A host reaped (or one whose end was reaped elsewhere).
void forgetHost(pid_t pid)
{
    auto& unreaped = unreapedHosts();
    unreaped.erase(std::remove(unreaped.begin(), unreaped.end(), pid), unreaped.end());
}

// Whether the host has ended, reaped now (or elsewhere before).
bool reapedNow(pid_t pid)
{
    if (::waitpid(pid, nullptr, WNOHANG) == 0)
        return false;
    forgetHost(pid);
    return true;
}

// Reaps `hosts` until none is left or `deadline` has passed.
void reapUntil(std::vector<pid_t>& hosts, Clock::time_point deadline)
{
    while (true) {
        hosts.erase(std::remove_if(hosts.begin(), hosts.end(), reapedNow), hosts.end());
        if (hosts.empty() || Clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The process whose end ends its hosts (a child forked from it inherits
// the call below and is not it).
pid_t s_gamePid = 0;

// As the game ends (exit, or main returning), with views still showing
// pages or hosts still leaving: each host left is told to end now and
// waited for, so it has removed its folder and reaped the engine's
// processes before the game is gone; the parent-death signal would kill it
// halfway. One still there after kQuitGraceSeconds is killed.
void endHostsAsTheGameEnds()
{
    if (::getpid() != s_gamePid)
        return;
    std::vector<pid_t> hosts = unreapedHosts();
    for (pid_t pid : hosts)
        endHostNow(pid);
    const auto grace =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(WebHostProcess::kQuitGraceSeconds));
    reapUntil(hosts, Clock::now() + grace);
    for (pid_t pid : hosts)
        killHost(pid);
    reapUntil(hosts, Clock::now() + grace);
}

// Hosts handed over to end: reaped on the frames after, asked to end once
// their time to leave by themselves is up, and killed when that does not
// work either. A hidden native view, so the GL view ticks it while any is
// left; it paints nothing.
class HostReaper : public NativeOverlay {
public:
    static HostReaper& instance()
    {
        static HostReaper s_reaper;
        return s_reaper;
    }

    void add(pid_t pid, Clock::time_point endAt, Clock::time_point killAt)
    {
        _ending.push_back(Ending{pid, endAt, killAt, false});
        addToView();
        tick();
    }

protected:
    void paint(NativeViewPainter&, const GLView&) override {}

    void tick() override
    {
        const auto now = Clock::now();
        for (auto it = _ending.begin(); it != _ending.end();) {
            if (reapedNow(it->pid)) {
                it = _ending.erase(it);
                continue;
            }
            if (now >= it->killAt) {
                killHost(it->pid);
                it->killAt = Clock::time_point::max();
            } else if (!it->asked && now >= it->endAt) {
                endHostNow(it->pid);
                it->asked = true;
            }
            ++it;
        }
        if (_ending.empty())
            removeFromView();
    }

private:
    struct Ending {
        pid_t pid;
        Clock::time_point endAt;
        Clock::time_point killAt;
        bool asked;
    };
    std::vector<Ending> _ending;
};

} // namespace

std::string WebHostProcess::programPath()
{
    if (!namedProgram().empty())
        return namedProgram();
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length > 0) {
        std::string beside(self, static_cast<std::size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + kProgramName;
        if (::access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return E2D_WEBVIEW_HOST_PATH;
}

void WebHostProcess::setProgramPath(const std::string& path)
{
    namedProgram() = path;
}

WebHostProcess::~WebHostProcess()
{
    end(false);
}

bool WebHostProcess::start(const std::string& program, int& socket, std::string& why)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        why = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // The host's end becomes its file 3 (kept apart from 3 itself, whose
    // copy onto itself would keep it closed on exec).
    int hostEnd = ends[1];
    if (hostEnd <= 3) {
        hostEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
        ::close(ends[1]);
    }
    const std::string parent = std::to_string(::getpid());
    const char* argv[] = {program.c_str(), "--socket", "3", "--parent", parent.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, hostEnd, 3);
    // Nothing else of the game's reaches the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = hostEnd < 0 ? errno
                                   : ::posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                                   const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (hostEnd >= 0)
        ::close(hostEnd);
    if (failed != 0) {
        ::close(ends[0]);
        why = std::strerror(failed);
        return false;
    }
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    if (s_gamePid != ::getpid()) {
        // Hosts of the process this one was forked from are not its own.
        unreapedHosts().clear();
        s_gamePid = ::getpid();
        std::atexit(endHostsAsTheGameEnds);
    }
    unreapedHosts().push_back(pid);
    _pid = pid;
    socket = ends[0];
    return true;
}

bool WebHostProcess::hasEnded(std::string& how)
{
    if (_pid <= 0)
        return true;
    int status = 0;
    const pid_t reaped = ::waitpid(_pid, &status, WNOHANG);
    if (reaped == 0)
        return false;
    forgetHost(_pid);
    if (reaped < 0)
        how = "ended";
    else if (WIFSIGNALED(status))
        how = "was killed by signal " + std::to_string(WTERMSIG(status));
    else
        how = "exited with status " + std::to_string(WEXITSTATUS(status));
    _pid = 0;
    return true;
}

std::size_t WebHostProcess::residentBytes() const
{
    if (_pid <= 0)
        return 0;
    std::ifstream statm("/proc/" + std::to_string(_pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

void WebHostProcess::end(bool now)
{
    if (_pid <= 0)
        return;
    const pid_t pid = _pid;
    _pid = 0;
    const auto grace = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kQuitGraceSeconds));
    const auto start = Clock::now();
    if (now)
        endHostNow(pid);
    HostReaper::instance().add(pid, now ? start : start + grace, now ? start + grace : start + 2 * grace);
}

bool WebHostProcess::check(const std::string& program, double seconds, std::string& why)
{
    const char* argv[] = {program.c_str(), "--check", nullptr};
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (failed != 0) {
        why = "'" + program + "' cannot start: " + std::strerror(failed);
        return false;
    }
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            why = "'" + program + "' gave no answer";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    why = "'" + program + "' says the browser engine does not start here";
    return false;
}

} // namespace e2d
