// The tether, loaded into plain programs (the shell and sleep) as a web
// view's host loads it into every process the browser engine starts: a
// process ends with the process that started it, down a chain of them, and
// one whose named parent is not its parent ends at once; one tethered
// already runs on; a process started without the variable is left alone.

#include "platform/linux/webview-tether/TetherContract.h"
#include "support/ChildEnvironment.h"
#include "support/TempTree.h"
#include "support/WebProcesses.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace e2d {
namespace {

// Every ending a test waits for is the kernel's or the tether's work, done
// at once; this bounds each wait on a busy machine and fails the test past it.
constexpr int kEndWithinMs = 30000;

// Starts /bin/sh running `script` with the tether preloaded (`preload`:
// its path, or several separated by colons) and the parent variable set to
// `parent` (unset for null), in a process group of its own; its output goes
// to `output` when that is not -1. -1 when it cannot start.
pid_t startTethered(const std::string& script, const char* parent, int output = -1,
                    const std::string& preload = E2D_WEBVIEW_TETHER_PATH)
{
    std::vector<std::string> variables = {"LD_PRELOAD=" + preload};
    if (parent)
        variables.push_back(std::string(tether::kParentVariable) + "=" + parent);
    test::ChildEnvironment env(variables, {"E2D_WEBVIEW_"});
    char shell[] = "/bin/sh", dashC[] = "-c";
    std::string text = script;
    char* argv[] = {shell, dashC, text.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    if (::posix_spawn(&pid, shell, &actions, &attributes, argv, env.get()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Whether the process `pid` (a child of this one or not) has ended, waited
// for up to kEndWithinMs.
bool endsInTime(pid_t pid)
{
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return errno == ESRCH;
    pollfd ended{process, POLLIN, 0};
    const bool done = ::poll(&ended, 1, kEndWithinMs) == 1;
    ::close(process);
    return done;
}

// The exit status of a child of this one, or -1 when it did not exit
// within kEndWithinMs (it is killed then) or was killed.
int exitStatus(pid_t child)
{
    const bool ended = endsInTime(child);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !ended || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int parentPidOf(pid_t pid)
{
    test::ProcessEntry process;
    return test::readProcess(pid, process) ? process.ppid : 0;
}

// A chain as the engine makes one: this test starts a shell, which starts a
// shell, which starts sleep, each with the tether, each named by its own
// parent. Once the middle one has said it runs, its parent is killed
// outright: the middle one goes with it, and sleep with the middle one.
TEST(ProcessTetherTest, AProcessEndsWithTheProcessThatStartedIt)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    const std::string self = std::to_string(::getpid());
    const pid_t parent = startTethered("/bin/sh -c 'sleep 600 & echo $$ $!; wait' & wait", self.c_str(), pipeEnds[1]);
    ::close(pipeEnds[1]);
    ASSERT_GT(parent, 0);
    pollfd said{pipeEnds[0], POLLIN, 0};
    char line[64] = {};
    if (::poll(&said, 1, kEndWithinMs) == 1) {
        ASSERT_GT(::read(pipeEnds[0], line, sizeof(line) - 1), 0);
    }
    ::close(pipeEnds[0]);
    int middle = 0, sleeping = 0;
    const bool started = std::sscanf(line, "%d %d", &middle, &sleeping) == 2;
    const int middlesParent = started ? parentPidOf(middle) : 0;
    ::kill(parent, SIGKILL);
    ASSERT_EQ(::waitpid(parent, nullptr, 0), parent);
    ASSERT_TRUE(started) << "the middle process never said it runs";
    EXPECT_EQ(middlesParent, parent);
    const bool middleEnded = endsInTime(middle);
    const bool sleepEnded = middleEnded && endsInTime(sleeping);
    // Whatever the tether left behind goes with its group.
    ::kill(-parent, SIGKILL);
    EXPECT_TRUE(middleEnded) << "the middle process outlived its parent";
    EXPECT_TRUE(sleepEnded) << "sleep outlived the process that started it";
}

// Started by this test, with the parent variable naming this test, another
// process or nothing a process can be: it runs only when the variable names
// its parent or is not set.
TEST(ProcessTetherTest, AProcessWhoseNamedParentIsNotItsParentEndsAtOnce)
{
    const std::string self = std::to_string(::getpid());
    const std::string another = std::to_string(::getppid());
    struct Case {
        const char* name;
        const char* parent;
        int status;
    };
    const Case cases[] = {
        {"its parent", self.c_str(), 7},
        {"no variable", nullptr, 7},
        {"a process that is not its parent", another.c_str(), 1},
        {"init", "1", 1},
        {"no process", "0", 1},
        {"not a number", "12x", 1},
        {"nothing", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = startTethered("exit 7", c.parent);
        ASSERT_GT(child, 0);
        EXPECT_EQ(exitStatus(child), c.status);
    }
}

// A process tethered already meets the tether again: the program it
// replaces itself with loads it, or it is preloaded from two files. It
// finds itself named and runs on.
TEST(ProcessTetherTest, AProcessTetheredAlreadyRunsOn)
{
    test::TempTree copies;
    const std::string copy = copies.path("libtether-copy.so");
    {
        std::ifstream from(E2D_WEBVIEW_TETHER_PATH, std::ios::binary);
        std::ofstream to(copy, std::ios::binary);
        to << from.rdbuf();
    }
    const std::string self = std::to_string(::getpid());
    {
        SCOPED_TRACE("its program replaced");
        const pid_t child = startTethered("exec /bin/sh -c 'exit 7'", self.c_str());
        ASSERT_GT(child, 0);
        EXPECT_EQ(exitStatus(child), 7);
    }
    {
        SCOPED_TRACE("preloaded from two files");
        const pid_t child =
            startTethered("exit 7", self.c_str(), -1, std::string(E2D_WEBVIEW_TETHER_PATH) + ":" + copy);
        ASSERT_GT(child, 0);
        EXPECT_EQ(exitStatus(child), 7);
    }
}

} // namespace
} // namespace e2d
