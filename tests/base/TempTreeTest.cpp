// The tests' temporary folder asked to go when the process is interrupted:
// a child of this program makes a tree, says where, and is sent the signal.
// The tree goes, and the signal then does what it did before: the handler
// in place before (each signal its own), or the process's end. The child
// starts with both signals at their default action, whatever this program
// was started with (a job in the background of a script ignores SIGINT).

#include "support/TempTree.h"

#include "support/ChildEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace e2d::test {
namespace {

// What the child's own handler of each signal exits with.
int handlerExitStatus(int signal)
{
    return signal == SIGINT ? 7 : 8;
}

// In the child: makes a tree of files and folders, asks for it to go at an
// interrupt (after a handler of its own when E2D_TREE_OWN_HANDLER is set),
// writes its root and a newline to the report descriptor, and waits for
// the signal.
class ChildWaitsForAnInterrupt : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* report = std::getenv("E2D_TREE_REPORT_FD");
        if (!report)
            return;
        if (std::getenv("E2D_TREE_OWN_HANDLER")) {
            // One handler each, so that a signal handed to the other's
            // handler shows in the status.
            struct sigaction own {};
            sigemptyset(&own.sa_mask);
            own.sa_handler = [](int) { ::_exit(handlerExitStatus(SIGINT)); };
            ::sigaction(SIGINT, &own, nullptr);
            own.sa_handler = [](int) { ::_exit(handlerExitStatus(SIGTERM)); };
            ::sigaction(SIGTERM, &own, nullptr);
        }
        // Kept past the end of SetUp: only the signal ends this process.
        auto* tree = new TempTree();
        tree->write("a.txt", "a");
        tree->write("deep/er/b.txt", "b");
        tree->write("deep/c.txt", "c");
        tree->makeDir("empty");
        tree->removeWhenInterrupted();
        const std::string line = tree->root() + "\n";
        if (::write(std::atoi(report), line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            ::_exit(3);
        for (;;)
            ::pause();
    }
};

[[maybe_unused]] ::testing::Environment* const childWaitsForAnInterrupt =
    ::testing::AddGlobalTestEnvironment(new ChildWaitsForAnInterrupt);

// Bounds generous for a loaded machine: only a failure waits them out.
constexpr int kRootWaitMs = 120000;
constexpr std::chrono::seconds kEndWait{60};

struct Interrupted {
    std::string root;
    int status = 0;
    bool ended = false; // by itself, within kEndWait of the signal
};

// Waits for the child's end, at most kEndWait; past that it is killed.
bool waitForEnd(pid_t pid, int* status)
{
    const auto deadline = std::chrono::steady_clock::now() + kEndWait;
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

// Starts the child with both signals at their default action, waits for its
// root, sends it `signal` and waits for its end.
Interrupted interruptChild(int signal, bool ownHandler)
{
    Interrupted result;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return result;
    ::fcntl(ends[1], F_SETFD, 0);
    std::vector<std::string> settings = {"E2D_TREE_REPORT_FD=" + std::to_string(ends[1])};
    if (ownHandler)
        settings.push_back("E2D_TREE_OWN_HANDLER=1");
    ChildEnvironment env(settings, {"GTEST_"});
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t defaulted;
    sigemptyset(&defaulted);
    sigaddset(&defaulted, SIGINT);
    sigaddset(&defaulted, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaulted);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, exe, nullptr, &attributes, argv, env.get()) == 0;
    ::posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (!started) {
        ::close(ends[0]);
        return result;
    }
    std::string root;
    char byte = 0;
    pollfd ready{ends[0], POLLIN, 0};
    while (root.empty() || root.back() != '\n') {
        int n = 0;
        while ((n = ::poll(&ready, 1, kRootWaitMs)) < 0 && errno == EINTR) {
        }
        if (n != 1 || ::read(ends[0], &byte, 1) != 1)
            break;
        root += byte;
    }
    ::close(ends[0]);
    if (!root.empty() && root.back() == '\n') {
        root.pop_back();
        result.root = root;
    }
    ::kill(pid, result.root.empty() ? SIGKILL : signal);
    result.ended = waitForEnd(pid, &result.status) && !result.root.empty();
    return result;
}

// Runs `body` with SIGINT ignored in this process, as in a job a script
// started in the background, or as it is.
template <typename Body> void withSigintIgnored(bool ignored, Body&& body)
{
    struct sigaction before {};
    if (ignored) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &before);
    }
    body();
    if (ignored)
        ::sigaction(SIGINT, &before, nullptr);
}

TEST(TempTree, AnInterruptRemovesTheTreeAndThenDoesWhatItDidBefore)
{
    const struct {
        int signal;
        bool ownHandler;
        bool sigintIgnored; // in this program, when it starts the child
    } cases[] = {
        {SIGINT, false, false}, {SIGINT, true, false}, {SIGTERM, false, false},
        {SIGTERM, true, false}, {SIGINT, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ownHandler ? ", a handler before" : ", by default") +
                     (c.sigintIgnored ? ", started by a program that ignores SIGINT" : ""));
        Interrupted child;
        withSigintIgnored(c.sigintIgnored, [&] { child = interruptChild(c.signal, c.ownHandler); });
        ASSERT_FALSE(child.root.empty());
        EXPECT_TRUE(child.ended) << "the child was still running " << kEndWait.count() << " s after the signal";
        EXPECT_FALSE(TempTree::exists(child.root));
        std::filesystem::remove_all(child.root);
        if (c.ownHandler) {
            EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == handlerExitStatus(c.signal))
                << child.status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == c.signal) << child.status;
        }
    }
}

} // namespace
} // namespace e2d::test
