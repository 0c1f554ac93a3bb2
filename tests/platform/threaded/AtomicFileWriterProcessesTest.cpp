// Runs under ThreadSanitizer in CI (suites under tests/platform/threaded).
// Two clients on one folder: a write in another process, stopped the moment
// its temporary file has its name in the folder, while this process looks
// for unfinished writes of the same file. The running write keeps its file,
// nothing is said of it, and it lands.

#include "platform/AtomicFileWriter.h"

#include "support/ChildEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using e2d::AtomicFileWriter;

int s_makingReportFd = -1;
int s_makingGoFd = -1;

// One byte from `fd`, or 0 when none came within a bound generous for a
// loaded machine (or the other end closed).
char nextByte(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    int n = 0;
    while ((n = ::poll(&ready, 1, 120000)) < 0 && errno == EINTR) {
    }
    char byte = 0;
    return n == 1 && ::read(fd, &byte, 1) == 1 ? byte : 0;
}

// In the child: writes "child" to E2D_MAKING_PATH, saying 'm' on the report
// descriptor once its temporary file has its name, and going on when a byte
// arrives on the go descriptor; then says 't' or 'f', whether the write
// succeeded.
class ChildStopsOnceItsFileIsNamed : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* path = std::getenv("E2D_MAKING_PATH");
        const char* report = std::getenv("E2D_MAKING_REPORT_FD");
        const char* go = std::getenv("E2D_MAKING_GO_FD");
        if (!path || !report || !go)
            return;
        s_makingReportFd = std::atoi(report);
        s_makingGoFd = std::atoi(go);
        AtomicFileWriter::setOnceNamedForTesting([] {
            AtomicFileWriter::setOnceNamedForTesting(nullptr);
            const char made = 'm';
            if (::write(s_makingReportFd, &made, 1) != 1 || nextByte(s_makingGoFd) != 'g')
                ::_exit(3);
        });
        const std::string text = "child";
        const char written =
            AtomicFileWriter::write(path, reinterpret_cast<const unsigned char*>(text.data()), text.size()) ? 't' : 'f';
        ::_exit(::write(s_makingReportFd, &written, 1) == 1 ? 0 : 3);
    }
};

[[maybe_unused]] ::testing::Environment* const childStopsOnceItsFileIsNamed =
    ::testing::AddGlobalTestEnvironment(new ChildStopsOnceItsFileIsNamed);

// This program again, as that child writing `path`; killed if it is still
// there when the object goes.
class WriterOnceNamed {
public:
    explicit WriterOnceNamed(const std::string& path)
    {
        int report[2];
        int go[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return;
        if (::pipe2(go, O_CLOEXEC) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return;
        }
        _reportFd = report[0];
        _goFd = go[1];
        // Only the child's ends pass to it.
        ::fcntl(report[1], F_SETFD, 0);
        ::fcntl(go[0], F_SETFD, 0);
        e2d::test::ChildEnvironment env({"E2D_MAKING_PATH=" + path, "E2D_MAKING_REPORT_FD=" + std::to_string(report[1]),
                                         "E2D_MAKING_GO_FD=" + std::to_string(go[0])});
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, filter.data(), nullptr};
        if (::posix_spawn(&_pid, exe, nullptr, nullptr, argv, env.get()) != 0)
            _pid = 0;
        ::close(report[1]);
        ::close(go[0]);
    }
    ~WriterOnceNamed()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        for (int fd : {_reportFd, _goFd}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // 'm' once the child's file has its name.
    char made() const { return _pid > 0 ? nextByte(_reportFd) : 0; }
    // Lets it go on; 't' once its write succeeded, 'f' if it failed.
    char finish()
    {
        const char go = 'g';
        if (_pid <= 0 || ::write(_goFd, &go, 1) != 1)
            return 0;
        const char written = nextByte(_reportFd);
        int status = 0;
        if (::waitpid(_pid, &status, 0) == _pid)
            _pid = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? written : 0;
    }

private:
    pid_t _pid = 0;
    int _reportFd = -1;
    int _goFd = -1;
};

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

} // namespace

TEST(AtomicFileWriterProcesses, ARunningWritesNamedFileIsNotTakenForAnUnfinishedOne)
{
    e2d::test::TempTree tree;
    // Where a file cannot be made without a name, the writer names its file
    // before it can lock it, and a look from another process in between does
    // remove it (the writer then makes another under a new name). CI's
    // temporary folder is one that can.
    const int nameless = ::open(tree.root().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (nameless < 0) {
        const int error = errno;
        E2D_MISSING_DEPENDENCY(std::string("this file system cannot make a file without a name: ") +
                               std::strerror(error));
    }
    ::close(nameless);
    const std::string target = tree.path("save.txt");
    tree.write("save.txt", "saved");

    WriterOnceNamed writer(target);
    ASSERT_EQ(writer.made(), 'm');
    std::vector<std::string> names = namesIn(tree.root());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(AtomicFileWriter::isTemporaryNameOf(names[1], "save.txt")) << names[1];
    e2d::test::LogCapture log;
    const std::size_t removed = AtomicFileWriter::removeUnfinished(target);
    log.stop();
    EXPECT_EQ(removed, 0u);
    EXPECT_TRUE(log.empty()) << log.line(0);

    EXPECT_EQ(writer.finish(), 't');
    EXPECT_EQ(e2d::test::TempTree::read(target), "child");
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"save.txt"});
}
