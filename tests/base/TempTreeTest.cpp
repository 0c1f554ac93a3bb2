// The tests' temporary folder asked to go when the process is interrupted:
// a child of this program makes a tree, says where, and is sent the signal.
// The tree goes, and the signal then does what it did before: the handler
// in place before, or the process's end.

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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

constexpr int kHandlerExitStatus = 7;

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
            struct sigaction own {};
            own.sa_handler = [](int) { ::_exit(kHandlerExitStatus); };
            sigemptyset(&own.sa_mask);
            ::sigaction(SIGINT, &own, nullptr);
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

struct Interrupted {
    std::string root;
    int status = 0;
};

// Starts the child, waits for its root (a bound generous for a loaded
// machine), sends it `signal` and waits for its end.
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
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, exe, nullptr, nullptr, argv, env.get()) == 0;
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
        while ((n = ::poll(&ready, 1, 120000)) < 0 && errno == EINTR) {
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
    ::waitpid(pid, &result.status, 0);
    return result;
}

TEST(TempTree, AnInterruptRemovesTheTreeAndThenDoesWhatItDidBefore)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const bool ownHandler : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (ownHandler ? ", a handler before" : ", by default"));
            const Interrupted child = interruptChild(signal, ownHandler);
            ASSERT_FALSE(child.root.empty());
            EXPECT_FALSE(TempTree::exists(child.root));
            std::filesystem::remove_all(child.root);
            if (ownHandler) {
                EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == kHandlerExitStatus) << child.status;
            } else {
                EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == signal) << child.status;
            }
        }
    }
}

} // namespace
} // namespace e2d::test
