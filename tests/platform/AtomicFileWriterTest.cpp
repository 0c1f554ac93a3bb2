// Temporary files of writes killed midway: a real writer, in a process of
// its own, is stopped just before its rename and killed; what it left goes
// at the first write of its file in the next run, or when a preferences
// store opens it, while a writer that still runs keeps its file and nothing
// that only looks like one is touched. Later writes in a run read nothing
// of their folder.

#include "platform/AtomicFileWriter.h"

#include "FileUtilsFixture.h"
#include "base/Log.h"
#include "platform/PreferenceStore.h"
#include "support/ChildEnvironment.h"
#include "support/LogCapture.h"
#include "support/NoWait.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using e2d::AtomicFileWriter;
using e2d::PreferenceStore;
using e2d::test::TempTree;

constexpr size_t kChildBytes = 512 * 1024;
int s_reportFd = -1;

// What a store holds under "score": the text of a number.
PreferenceStore::Entry scoreEntry(const std::string& text)
{
    PreferenceStore::Entry entry;
    entry.kind = PreferenceStore::Kind::String;
    entry.bytes = text;
    return entry;
}

// In the child: writes kChildBytes to E2D_MIDWRITE_PATH (as a file, or as
// the value of a preferences store there), says so on the report
// descriptor once every byte is durable, and stops there until killed.
class ChildStopsMidWrite : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* kind = std::getenv("E2D_MIDWRITE_KIND");
        const char* path = std::getenv("E2D_MIDWRITE_PATH");
        const char* report = std::getenv("E2D_MIDWRITE_REPORT_FD");
        if (!kind || !path || !report)
            return;
        s_reportFd = std::atoi(report);
        AtomicFileWriter::setBeforeRenameForTesting([](const std::string&) {
            const char byte = 'w';
            if (::write(s_reportFd, &byte, 1) != 1)
                ::_exit(3);
            for (;;)
                ::pause();
        });
        if (std::string(kind) == "file") {
            e2d::FileUtils::getInstance()->writeStringToFile(std::string(kChildBytes, 'c'), path);
        } else {
            PreferenceStore store(path);
            store.set("score", scoreEntry(std::string(kChildBytes, '9')));
            store.flush();
        }
        ::_exit(2);
    }
};

[[maybe_unused]] ::testing::Environment* const childStopsMidWrite =
    ::testing::AddGlobalTestEnvironment(new ChildStopsMidWrite);

// This program again, as a writer of `kind` to `path`, stopped before its
// rename; killed when the object goes.
class StoppedWriter {
public:
    StoppedWriter(const std::string& kind, const std::string& path)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        _reportFd = ends[0];
        // Only the writing end passes to the child.
        ::fcntl(ends[1], F_SETFD, 0);
        e2d::test::ChildEnvironment env({"E2D_MIDWRITE_KIND=" + kind, "E2D_MIDWRITE_PATH=" + path,
                                         "E2D_MIDWRITE_REPORT_FD=" + std::to_string(ends[1])});
        std::string filter = std::string("--gtest_filter=") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, filter.data(), nullptr};
        if (::posix_spawn(&_pid, exe, nullptr, nullptr, argv, env.get()) != 0)
            _pid = 0;
        ::close(ends[1]);
    }
    ~StoppedWriter()
    {
        kill();
        if (_reportFd >= 0)
            ::close(_reportFd);
    }

    pid_t pid() const { return _pid; }

    // True once the child reports its bytes written (a generous bound for a
    // loaded machine; a child that ends first closes the pipe).
    bool waitStopped() const
    {
        if (_pid <= 0)
            return false;
        pollfd ready{_reportFd, POLLIN, 0};
        int n = 0;
        while ((n = ::poll(&ready, 1, 120000)) < 0 && errno == EINTR) {
        }
        char byte = 0;
        return n == 1 && ::read(_reportFd, &byte, 1) == 1 && byte == 'w';
    }

    void kill()
    {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = 0;
    }

private:
    pid_t _pid = 0;
    int _reportFd = -1;
};

std::vector<std::string> temporaryFilesOf(const std::string& folder, const std::string& fileName)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (AtomicFileWriter::isTemporaryNameOf(entry->d_name, fileName))
                names.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

off_t sizeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

} // namespace

class AtomicFileWriterTest : public FileUtilsFixture {
protected:
    std::vector<std::string> logged(const std::function<void()>& action)
    {
        e2d::test::LogCapture logCapture;
        action();
        logCapture.stop();
        return logCapture.lines();
    }
};

// A game killed while it saves a file: the file stays whole, and what the
// killed write left goes at the file's first write in the next run; while
// the writer still runs, another process's write leaves it alone.
TEST_F(AtomicFileWriterTest, AKilledWritersFileGoesAtTheNextRunsFirstWrite)
{
    const std::string folder = tree.path("writable");
    const std::string target = folder + "/save.txt";
    ASSERT_TRUE(fs->writeStringToFile("saved", target));

    StoppedWriter writer("file", target);
    ASSERT_TRUE(writer.waitStopped());
    const std::string temp = "save.txt.tmp." + std::to_string(writer.pid()) + ".0";
    ASSERT_EQ(temporaryFilesOf(folder, "save.txt"), std::vector<std::string>{temp});
    EXPECT_EQ(sizeOf(folder + "/" + temp), static_cast<off_t>(kChildBytes));

    // Running: its file is its own, even to a fresh look.
    EXPECT_TRUE(logged([&] {
                    EXPECT_TRUE(fs->writeStringToFile("mine", target));
                    EXPECT_EQ(AtomicFileWriter::removeUnfinished(target), 0u);
                }).empty());
    EXPECT_EQ(temporaryFilesOf(folder, "save.txt"), std::vector<std::string>{temp});
    EXPECT_EQ(TempTree::read(target), "mine");

    writer.kill();
    EXPECT_TRUE(logged([&] { EXPECT_TRUE(fs->writeStringToFile("again", target)); }).empty());
    EXPECT_EQ(temporaryFilesOf(folder, "save.txt"), std::vector<std::string>{temp});
    EXPECT_EQ(TempTree::read(target), "again");

    AtomicFileWriter::forgetFoldersForTesting();
    const std::vector<std::string> lines = logged([&] { EXPECT_TRUE(fs->writeStringToFile("next run", target)); });
    EXPECT_TRUE(temporaryFilesOf(folder, "save.txt").empty());
    EXPECT_EQ(TempTree::read(target), "next run");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("removed '" + folder + "/" + temp + "', left by a write of '" + target + "' that did not finish"),
        std::string::npos)
        << lines[0];
}

// What a write costs does not grow with its folder: the folder is read at
// the first write into it in a run, and no later write or flush there reads
// it again, of the same file or another (a download's validator beside the
// others). So what appears after that first look (here: put there by the
// test) stays through the run and goes at its file's first write in the
// next.
TEST_F(AtomicFileWriterTest, AFolderIsLookedThroughOnceInARun)
{
    const std::string folder = tree.path("writable") + "/";
    const std::vector<std::string> files = {"save.txt", "other.txt", "UserDefault.prefs"};
    auto leftOf = [&](const std::string& file) { return temporaryFilesOf(tree.path("writable"), file); };
    tree.write("writable/save.txt.tmp.7.0", "left");
    EXPECT_EQ(logged([&] { EXPECT_TRUE(fs->writeStringToFile("first", folder + "save.txt")); }).size(), 1u);
    EXPECT_TRUE(leftOf("save.txt").empty());

    PreferenceStore store(folder + "UserDefault.prefs");
    for (const std::string& file : files)
        tree.write("writable/" + file + ".tmp.7.1", "left");
    EXPECT_TRUE(logged([&] {
                    EXPECT_TRUE(fs->writeStringToFile("second", folder + "save.txt"));
                    EXPECT_TRUE(fs->writeStringToFile("first", folder + "other.txt"));
                    store.set("score", scoreEntry("12"));
                    EXPECT_TRUE(store.flush());
                }).empty());
    for (const std::string& file : files)
        EXPECT_EQ(leftOf(file), std::vector<std::string>{file + ".tmp.7.1"}) << file;

    AtomicFileWriter::forgetFoldersForTesting();
    EXPECT_EQ(logged([&] {
                  EXPECT_TRUE(fs->writeStringToFile("next run", folder + "save.txt"));
                  EXPECT_TRUE(fs->writeStringToFile("next run", folder + "other.txt"));
                  store.set("score", scoreEntry("13"));
                  EXPECT_TRUE(store.flush());
              }).size(),
              files.size());
    for (const std::string& file : files)
        EXPECT_TRUE(leftOf(file).empty()) << file;
}

// One look takes at most 4,096 leftovers of a folder, however many there
// are: the rest go at the first write of the next run.
TEST_F(AtomicFileWriterTest, ALookTakesAtMost4096LeftoversOfAFolder)
{
    const std::string folder = tree.path("writable");
    for (int serial = 0; serial <= 4096; ++serial)
        tree.write("writable/save.txt.tmp.7." + std::to_string(serial), "");
    const std::size_t first = logged([&] { EXPECT_TRUE(fs->writeStringToFile("first", folder + "/save.txt")); }).size();
    EXPECT_EQ(first, 4096u);
    EXPECT_EQ(temporaryFilesOf(folder, "save.txt").size(), 1u);

    AtomicFileWriter::forgetFoldersForTesting();
    const std::size_t next = logged([&] { EXPECT_TRUE(fs->writeStringToFile("next", folder + "/save.txt")); }).size();
    EXPECT_EQ(next, 1u);
    EXPECT_TRUE(temporaryFilesOf(folder, "save.txt").empty());
}

// A run remembers the folders written into last, so one writing into ever
// new folders keeps a bounded record: the folder written into longest ago
// is forgotten, and looked through again at its next write.
TEST_F(AtomicFileWriterTest, ARunForgetsTheFolderWrittenIntoLongestAgo)
{
    for (const bool writtenAgain : {false, true}) {
        SCOPED_TRACE(writtenAgain);
        AtomicFileWriter::forgetFoldersForTesting();
        const std::string run = writtenAgain ? "again/" : "once/";
        // Named to sort last, so forgetting the folder first by name would
        // not pass for forgetting the one written into longest ago.
        const std::string first = tree.path(run + "z");
        tree.makeDir(run + "z");
        EXPECT_TRUE(fs->writeStringToFile("first", first + "/save.txt"));
        // Appears after the look: only a new look finds it.
        tree.write(run + "z/save.txt.tmp.7.0", "left");
        for (std::size_t i = 1; i < AtomicFileWriter::kFoldersRemembered; ++i) {
            tree.makeDir(run + std::to_string(i));
            EXPECT_TRUE(fs->writeStringToFile("other", tree.path(run + std::to_string(i) + "/save.txt")));
        }
        if (writtenAgain) {
            EXPECT_TRUE(fs->writeStringToFile("first", first + "/other.txt"));
        }
        tree.makeDir(run + "last");
        EXPECT_TRUE(fs->writeStringToFile("last", tree.path(run + "last/save.txt")));

        const std::size_t removed =
            logged([&] { EXPECT_TRUE(fs->writeStringToFile("again", first + "/save.txt")); }).size();
        EXPECT_EQ(removed, writtenAgain ? 0u : 1u);
        EXPECT_EQ(temporaryFilesOf(first, "save.txt").size(), writtenAgain ? 1u : 0u);
    }
}

// A game killed while it flushes its preferences: the store's file stays
// whole, and the next store to open it (once the killed one's lock is gone)
// removes what the write left. A store that finds the file held by a
// running one removes nothing.
TEST_F(AtomicFileWriterTest, AKilledStoresFileGoesWhenTheStoreOpens)
{
    const std::string folder = tree.path("writable");
    const std::string prefs = folder + "/UserDefault.prefs";
    {
        PreferenceStore store(prefs);
        store.set("score", scoreEntry("12"));
        ASSERT_TRUE(store.flush());
    }
    const std::string saved = TempTree::read(prefs);

    StoppedWriter writer("store", prefs);
    ASSERT_TRUE(writer.waitStopped());
    const std::vector<std::string> left = temporaryFilesOf(folder, "UserDefault.prefs");
    ASSERT_EQ(left, std::vector<std::string>{"UserDefault.prefs.tmp." + std::to_string(writer.pid()) + ".0"});
    EXPECT_GT(sizeOf(folder + "/" + left[0]), static_cast<off_t>(kChildBytes));
    {
        PreferenceStore reader(prefs);
        EXPECT_FALSE(reader.writesFile());
        EXPECT_EQ(temporaryFilesOf(folder, "UserDefault.prefs"), left);
    }

    writer.kill();
    EXPECT_EQ(temporaryFilesOf(folder, "UserDefault.prefs"), left);
    std::vector<std::string> lines;
    {
        e2d::test::LogCapture logCapture;
        PreferenceStore store(prefs);
        logCapture.stop();
        lines = logCapture.lines();
        EXPECT_TRUE(store.writesFile());
        EXPECT_TRUE(temporaryFilesOf(folder, "UserDefault.prefs").empty());
        ASSERT_NE(store.find("score"), nullptr);
        EXPECT_EQ(store.find("score")->bytes, "12");
    }
    EXPECT_EQ(TempTree::read(prefs), saved);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("removed '" + folder + "/" + left[0] + "'"), std::string::npos) << lines[0];
}

// A write running in this very process (here: stopped before its rename
// while another write of the same file runs) keeps its file, and both end
// whole, the later rename last.
TEST_F(AtomicFileWriterTest, AWriteRunningInThisProcessKeepsItsFile)
{
    static std::string s_target;
    static bool s_innerWritten;
    s_target = tree.path("writable/save.txt");
    s_innerWritten = false;
    AtomicFileWriter::setBeforeRenameForTesting([](const std::string&) {
        AtomicFileWriter::setBeforeRenameForTesting(nullptr);
        s_innerWritten = e2d::FileUtils::getInstance()->writeStringToFile("inner", s_target);
    });
    const bool outerWritten = fs->writeStringToFile("outer", s_target);
    AtomicFileWriter::setBeforeRenameForTesting(nullptr);
    EXPECT_TRUE(s_innerWritten);
    EXPECT_TRUE(outerWritten);
    EXPECT_EQ(TempTree::read(s_target), "outer");
    EXPECT_TRUE(temporaryFilesOf(tree.path("writable"), "save.txt").empty());
}

// Only names of exactly the temporary form of the file written, regular
// files nobody holds, go; everything that merely looks like one stays, a
// link and what it points to included, and a FIFO is never waited on.
TEST_F(AtomicFileWriterTest, OnlyUnheldFilesOfExactlyTheTemporaryFormGo)
{
    const std::string folder = tree.path("writable") + "/";
    const std::vector<std::string> removed = {"save.txt.tmp.7.0", "save.txt.tmp.2147483647.4294967295"};
    const std::vector<std::string> lookAlikes = {
        "save.txt.tmp.7",    "save.txt.tmp.7.0.1",        "save.txt.tmp.07.0",         "save.txt.tmp.7.00",
        "save.txt.tmp.0.1",  "save.txt.tmp.7a.0",         "save.txt.tmp..0",           "save.txt.tmp.7.",
        "save.txt.tmp.7.-1", "save.txt.tmp.2147483648.0", "save.txt.tmp.7.4294967296", "save.txt.TMP.7.0",
        "save.txt.tmpx.7.0", "xsave.txt.tmp.7.0",         "save.txt.bak.tmp.7.0",      "other.txt.tmp.7.0",
        "save.tmp.7.0",      "save.txt.tmp. 7.0",         "save.txt.tmp.7.0 ",         "save.txt.tmp.+7.0",
    };
    for (const std::string& name : removed)
        tree.write("writable/" + name, "left");
    for (const std::string& name : lookAlikes)
        tree.write("writable/" + name, "keep");
    tree.write("outside.txt", "outside");
    ASSERT_EQ(::symlink(tree.path("outside.txt").c_str(), (folder + "save.txt.tmp.8.0").c_str()), 0);
    ASSERT_EQ(::symlink(tree.path("nothing").c_str(), (folder + "save.txt.tmp.8.1").c_str()), 0);
    tree.makeDir("writable/save.txt.tmp.8.2");
    ASSERT_EQ(::mkfifo((folder + "save.txt.tmp.8.3").c_str(), 0600), 0);
    // Held: a writer that runs, whichever process it is.
    tree.write("writable/save.txt.tmp.9.0", "held");
    const int held = ::open((folder + "save.txt.tmp.9.0").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    std::vector<std::string> lines;
    EXPECT_TRUE(e2d::test::returnsWithoutWaiting(
        [&] { lines = logged([&] { EXPECT_TRUE(fs->writeStringToFile("x", folder + "save.txt")); }); },
        {folder + "save.txt.tmp.8.3"}));
    ::close(held);

    EXPECT_EQ(lines.size(), removed.size());
    for (const std::string& name : removed)
        EXPECT_FALSE(TempTree::exists(folder + name)) << name;
    for (const std::string& name : lookAlikes)
        EXPECT_EQ(TempTree::read(folder + name), "keep") << name;
    struct stat info {};
    EXPECT_TRUE(::lstat((folder + "save.txt.tmp.8.0").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
    EXPECT_TRUE(::lstat((folder + "save.txt.tmp.8.1").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
    EXPECT_EQ(TempTree::read(tree.path("outside.txt")), "outside");
    EXPECT_TRUE(::lstat((folder + "save.txt.tmp.8.2").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_TRUE(::lstat((folder + "save.txt.tmp.8.3").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_EQ(TempTree::read(folder + "save.txt.tmp.9.0"), "held");
    EXPECT_EQ(TempTree::read(folder + "save.txt"), "x");
}
