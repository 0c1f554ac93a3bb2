// Runs under ThreadSanitizer in CI (suites under tests/platform/threaded).
#include "../FileUtilsFixture.h"

#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"
#include "platform/AsyncFileOperations.h"
#include "support/FakeSceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace e2d;

// Gives each test a small resource tree on the search path and a scheduler placed in a fake scene
// graph. Work runs on the task pool, and its callbacks arrive only while a test steps the
// scheduler, so a test has to call stepUntil() before it looks at results.
class AsyncFileOperationsThreaded : public FileUtilsFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the tree and fs used below are not set up here.
        FileUtilsFixture::SetUp();
        // The reference from new belongs to the fixture and is given back by release() in
        // TearDown.
        scheduler = new Scheduler();
        graph.scheduler = scheduler;
        tree.write("res/hello.txt", "hello");
        tree.write("res/dir/a.txt", "a");
        tree.write("res/dir/sub/b.txt", "bb");
        fs->addSearchPath("res/");
    }
    void TearDown() override
    {
        AsyncTaskPool::destroyInstance(); // joins the worker before the tree goes
        // Released only after the pool has been joined, so no task is still running that could
        // want the scheduler.
        scheduler->release();
        FileUtilsFixture::TearDown();
    }

    // Steps frames until `count` callbacks arrived (or a generous limit).
    bool stepUntil(const int& count, int wanted)
    {
        // Each frame that leaves callbacks missing is followed by a 1 ms sleep, so the loop waits
        // at least 20 seconds before it gives up. `count` is a reference to the test's own
        // counter, and the callbacks raise it inside update() on this same thread, so it needs no
        // atomic.
        for (int i = 0; i < 20000 && count < wanted; ++i) {
            scheduler->update(0.0f);
            if (count < wanted)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return count >= wanted;
    }

    test::FakeSceneGraph graph;
    Scheduler* scheduler = nullptr;
    // Taken while the fixture is constructed, which happens on the thread that runs the test body
    // and steps the scheduler.
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(AsyncFileOperationsThreaded, ReadsAndMissingNames)
{
    int done = 0;
    // The starting values all differ from the results expected below, so a callback that delivered
    // nothing cannot pass for a correct one.
    std::string text = "unset", missingText = "unset";
    bool exists = false, missingExists = true;
    Data data;
    int64_t size = -5, missingSize = -5;
    // Called last in each callback, after the result is stored: once the count reaches 7, all
    // seven results are in place.
    auto onMain = [&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++done;
    };

    AsyncFileOperations::getStringFromFile("hello.txt", [&](std::string s) {
        text = s;
        onMain();
    });
    AsyncFileOperations::getStringFromFile("missing.txt", [&](std::string s) {
        missingText = s;
        onMain();
    });
    AsyncFileOperations::isFileExist("hello.txt", [&](bool b) {
        exists = b;
        onMain();
    });
    AsyncFileOperations::isFileExist("missing.txt", [&](bool b) {
        missingExists = b;
        onMain();
    });
    AsyncFileOperations::getDataFromFile("dir/sub/b.txt", [&](Data d) {
        data = std::move(d);
        onMain();
    });
    AsyncFileOperations::getFileSize("hello.txt", [&](int64_t s) {
        size = s;
        onMain();
    });
    AsyncFileOperations::getFileSize("missing.txt", [&](int64_t s) {
        missingSize = s;
        onMain();
    });
    // Seven calls were queued: two string reads, two existence checks, one data read and two
    // sizes.
    ASSERT_TRUE(stepUntil(done, 7));

    EXPECT_EQ(text, "hello");
    EXPECT_EQ(missingText, "");
    EXPECT_TRUE(exists);
    EXPECT_FALSE(missingExists);
    // The file holds "bb", so a size of 2 also shows that no terminator is counted.
    EXPECT_EQ(data.getSize(), 2u);
    EXPECT_EQ(size, 5);
    // A missing name reports size 0, not a negative error value.
    EXPECT_EQ(missingSize, 0);
}

// Checks that writes take their input at the time of the call and then finish in the order they
// were queued, also when two of them have the same target.
TEST_F(AsyncFileOperationsThreaded, WritesCompleteAndCallBackInOrder)
{
    int done = 0;
    std::vector<std::string> order;
    const std::string first = tree.path("writable/first.txt");
    {
        std::string bytes(100000, 'x'); // gone right after the call
        AsyncFileOperations::writeStringToFile(bytes, first, [&](bool ok) {
            EXPECT_TRUE(ok);
            order.push_back("first");
            ++done;
        });
    }
    AsyncFileOperations::writeStringToFile("again", first, [&](bool ok) {
        EXPECT_TRUE(ok);
        order.push_back("second");
        ++done;
    });
    ValueMap map{{"k", Value(3)}};
    AsyncFileOperations::writeValueMapToFile(map, tree.path("writable/map.plist"), [&](bool ok) {
        EXPECT_TRUE(ok);
        order.push_back("map");
        ++done;
    });
    // Emptied while the write may still be waiting; reading 3 back at the end shows that the call
    // did not depend on the caller's map.
    map.clear();
    ASSERT_TRUE(stepUntil(done, 3));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "map"}));
    // The later write to the same path wins, and the 100000 bytes of the earlier one are replaced
    // as a whole, not just overlaid at the start.
    EXPECT_EQ(test::TempTree::read(first), "again");
    EXPECT_EQ(fs->getValueMapFromFile(tree.path("writable/map.plist"))["k"].asInt(), 3);
}

// Refusals made on the calling thread (a name that does not resolve, a
// relative directory path) call back in queue order too, after the work
// queued before them, never at once.
TEST_F(AsyncFileOperationsThreaded, RefusalsCallBackInQueueOrder)
{
    // The gate holds up the IO queue: its first task blocks until the promise is fulfilled, so
    // nothing queued behind it can complete early. A shared_future is used because it can be
    // copied into the lambda, which a plain future cannot.
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::IO, [gate] { gate.wait(); });
    std::vector<std::string> order;
    int done = 0;
    auto note = [&](const char* what) {
        order.push_back(what);
        ++done;
    };
    AsyncFileOperations::writeStringToFile(std::string(1 << 20, 'w'), tree.path("writable/large.txt"), [&](bool ok) {
        EXPECT_TRUE(ok);
        note("write");
    });
    AsyncFileOperations::isFileExist("missing.txt", [&](bool exists) {
        EXPECT_FALSE(exists);
        note("exists");
    });
    // The directory does exist under the search path, yet the answer is false because the path is
    // relative.
    AsyncFileOperations::isDirectoryExist("dir", [&](bool exists) {
        EXPECT_FALSE(exists);
        note("directory");
    });
    AsyncFileOperations::getStringFromFile("missing.txt", [&](std::string text) {
        EXPECT_EQ(text, "");
        note("read");
    });
    // With the gate still closed, three frames give a callback that skipped the queue the chance
    // to show itself.
    for (int frame = 0; frame < 3; ++frame)
        scheduler->update(0.0f);
    EXPECT_TRUE(order.empty()) << "a refusal called back ahead of the work queued before it";
    // Must come before stepUntil(), which would otherwise run to its limit with the worker still
    // blocked.
    open.set_value();
    ASSERT_TRUE(stepUntil(done, 4));
    EXPECT_EQ(order, (std::vector<std::string>{"write", "exists", "directory", "read"}));
}

TEST_F(AsyncFileOperationsThreaded, DirectoriesListingsAndRenames)
{
    int done = 0;
    std::vector<std::string> listed, recursive;
    bool created = false, relativeRefused = true, renamed = false, removed = false;
    const std::string made = tree.path("writable/made");
    AsyncFileOperations::createDirectory(made, [&](bool ok) {
        created = ok;
        ++done;
    });
    AsyncFileOperations::isDirectoryExist("dir", [&](bool ok) {
        relativeRefused = !ok;
        ++done;
    });
    AsyncFileOperations::listFilesAsync("dir", [&](std::vector<std::string> v) {
        listed = std::move(v);
        ++done;
    });
    AsyncFileOperations::listFilesRecursivelyAsync("dir", [&](std::vector<std::string> v) {
        recursive = std::move(v);
        ++done;
    });
    // The rename and the removal below depend on queue order: bye.txt exists only once the rename
    // has run, so `removed` can be true only if the rename came first.
    AsyncFileOperations::renameFile(tree.path("res/"), "hello.txt", "bye.txt", [&](bool ok) {
        renamed = ok;
        ++done;
    });
    AsyncFileOperations::removeFile(tree.path("res/bye.txt"), [&](bool ok) {
        removed = ok;
        ++done;
    });
    ASSERT_TRUE(stepUntil(done, 6));

    EXPECT_TRUE(created);
    EXPECT_TRUE(fs->isDirectoryExist(made));
    EXPECT_TRUE(relativeRefused);
    // Matches part of the path, so the test does not fix which prefix the listing puts before the
    // name.
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [](const std::string& p) { return p.find("a.txt") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(recursive.begin(), recursive.end(),
                            [](const std::string& p) { return p.find("sub/b.txt") != std::string::npos; }));
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(test::TempTree::exists(tree.path("res/bye.txt")));
}
