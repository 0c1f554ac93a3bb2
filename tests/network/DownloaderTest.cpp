/*
 * Runs the downloader against an HTTP server started by the fixture and compares callbacks, files
 * on disk and the requests the server saw. Most tests follow one order: attach a Reports to a
 * Downloader, create tasks, pump the scheduler seam until the expected number of tasks has ended,
 * then check. Attaching comes first because rejected arguments are reported before the create call
 * returns. The last test drives DownloaderCurl directly, since it needs the waiting queue and the
 * transfer ids. Server routes read the fixture's body, etag and write pause, which is how a test
 * shapes a transfer.
 */
#include "network/Downloader.h"
#include "network/DownloaderCurl.h"

#include "NetworkTestSupport.h"
#include "support/TempTree.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using e2d::network::Downloader;
using e2d::network::DownloaderCurl;
using e2d::network::DownloaderHints;
using e2d::network::DownloadTask;
using e2d::test::TempTree;
using e2dtest::TestHttpServer;

namespace {

// One progress callback. What received means depends on the task kind: for data tasks the tests
// expect it to equal total, for file tasks it is the bytes added since the previous callback. In
// both, total is the running count and expected is the size of the whole body.
struct Progress {
    int64_t received;
    int64_t total;
    int64_t expected;
};

// Everything a downloader reported, by task identifier.
struct Reports {
    // A second success under the same identifier overwrites the first body, so tests give each
    // data task its own identifier.
    std::map<std::string, std::string> data;
    // A count rather than a flag, so a file task that reported success twice shows up as 2 where a
    // test expects 1.
    std::map<std::string, int> fileSuccesses;
    std::map<std::string, std::vector<Progress>> progress;
    struct Error {
        int code;
        int internal;
        std::string text;
    };
    std::map<std::string, Error> errors;
    // Counts callbacks of all four kinds, progress included, so a test can show that nothing at
    // all arrived after some moment.
    int calls = 0;

    // Number of tasks that have ended, whether well or badly; the tests pump until it reaches the
    // number they created. Progress does not count. Indexing errors or data with an unknown
    // identifier inserts an entry and raises this number, so look entries up with [] after the
    // wait, not inside its condition.
    int finished() const
    {
        int n = 0;
        for (const auto& e : fileSuccesses)
            n += e.second;
        return n + static_cast<int>(data.size() + errors.size());
    }

    // The callbacks hold a bare pointer to this object, so it must neither move nor be destroyed
    // while the downloader can still call them. There is no lock either: the callbacks have to run
    // on the thread that reads the maps.
    void attach(Downloader& downloader)
    {
        downloader.onDataTaskSuccess = [this](const DownloadTask& task, std::vector<unsigned char>& bytes) {
            ++calls;
            data[task.identifier].assign(bytes.begin(), bytes.end());
        };
        downloader.onFileTaskSuccess = [this](const DownloadTask& task) {
            ++calls;
            ++fileSuccesses[task.identifier];
        };
        downloader.onTaskProgress = [this](const DownloadTask& task, int64_t received, int64_t total,
                                           int64_t expected) {
            ++calls;
            progress[task.identifier].push_back({received, total, expected});
        };
        downloader.onTaskError = [this](const DownloadTask& task, int code, int internal, const std::string& text) {
            ++calls;
            errors[task.identifier] = {code, internal, text};
        };
    }
};

// Returns -1 when the file can't be examined, which keeps a missing file apart from an empty one,
// whose size is 0.
int64_t fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

// GoogleTest builds a new fixture for each test, so a changed body, etag or trickleMs does not
// carry over to the next one.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture, not copies of its values, so a test can still change
        // body, etag or trickleMs after SetUp, as long as it does so before the request. The
        // default body of 100000 bytes goes out in seven writes: six of 16384 bytes and a last one
        // of 1696.
        server.route("/file", [this](const TestHttpServer::Request&) {
            TestHttpServer::Response r;
            r.body = body;
            r.ranges = true;
            r.etag = etag;
            r.writeSize = 16384;
            r.pauseBetweenWritesMs = trickleMs;
            return r;
        });
        server.route("/empty", [](const TestHttpServer::Request&) { return TestHttpServer::Response(); });
    }

    e2dtest::NetworkSchedulerSeam seam;
    TestHttpServer server;
    TempTree tree;
    std::string body = TestHttpServer::patternBody(100000);
    std::string etag = "\"v1\"";
    int trickleMs = 0;
};

// A write of a download's validator killed before its rename leaves its
// temporary file beside the validator; the next download of that file,
// writing the validator again, removes it.
TEST_F(DownloaderTest, WhatAValidatorWriteKilledMidwayLeftGoesAtTheNextOne)
{
    tree.makeDir("out");
    const std::string path = tree.path("out/data.bin");
    const std::string left = path + ".tmp.validator.tmp.7.0";
    tree.write("out/data.bin.tmp.validator.tmp.7.0", "\"killed\"");
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);
    // The route sends an etag, so this download writes a validator of its own, the step expected
    // to clear the leftover.
    downloader.createDownloadFileTask(server.url("/file"), path, "data");
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 1; }));
    EXPECT_EQ(reports.fileSuccesses["data"], 1);
    EXPECT_EQ(TempTree::read(path), body);
    EXPECT_FALSE(TempTree::exists(left));
}

// Rejected arguments give a null task and an error with code -1 before the create call returns,
// which is why the checks need no pumping.
TEST_F(DownloaderTest, BadArgumentsAreReportedInsideTheCreateCall)
{
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);

    EXPECT_EQ(downloader.createDownloadFileTask(server.url("/file"), "", "no-path"), nullptr);
    // Checked with count first, because the [] lookups below would create a missing entry.
    ASSERT_EQ(reports.errors.count("no-path"), 1u);
    EXPECT_EQ(reports.errors["no-path"].code, -1);
    EXPECT_EQ(reports.errors["no-path"].internal, 0);
    EXPECT_EQ(reports.errors["no-path"].text, "URL or storage path is empty.");

    EXPECT_EQ(downloader.createDownloadDataTask("", "no-url"), nullptr);
    EXPECT_EQ(reports.errors["no-url"].text, "URL or is empty.");

    // Names from outside data that would leave their folder.
    const char* unsafe[] = {"../escape.bin",
                            "files/../../escape.bin",
                            "/tmp/x/../../etc/passwd",
                            "a\\b.bin",
                            "file://relative/x.bin",
                            "/",
                            "///"};
    // Each path doubles as its task's identifier, so each rejection has its own entry in errors.
    for (const char* path : unsafe) {
        SCOPED_TRACE(path);
        EXPECT_EQ(downloader.createDownloadFileTask(server.url("/file"), path, path), nullptr);
        ASSERT_EQ(reports.errors.count(path), 1u);
        EXPECT_EQ(reports.errors[path].code, -1);
        EXPECT_EQ(reports.errors[path].text, "Storage path is not safe.");
    }

    // With no callbacks attached, a rejected task must still return null rather than call an empty
    // function.
    Downloader silent;
    EXPECT_EQ(silent.createDownloadFileTask(server.url("/file"), "", "quiet"), nullptr);
    // Pumping gives a wrongly started transfer time to reach the server; none of the rejected
    // tasks may have sent a request.
    seam.pumpFor(50);
    EXPECT_TRUE(server.requests().empty());
}

// A data task treats a 404 as a success and hands over the error page's body; a file task with the
// same status fails, as FailuresOfFileTasks shows.
TEST_F(DownloaderTest, DataTasksDeliverTheWholeBodyWhateverTheStatus)
{
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);
    ASSERT_NE(downloader.createDownloadDataTask(server.url("/file"), "ok"), nullptr);
    ASSERT_NE(downloader.createDownloadDataTask(server.url("/missing"), "404"), nullptr);
    ASSERT_NE(downloader.createDownloadDataTask(server.url("/empty"), "empty"), nullptr);
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 3; }));

    EXPECT_EQ(reports.data["ok"], body);
    EXPECT_EQ(reports.data["404"], "no such page");
    EXPECT_EQ(reports.data["empty"], "");
    EXPECT_TRUE(reports.errors.empty());
    const std::vector<Progress>& progress = reports.progress["ok"];
    ASSERT_FALSE(progress.empty());
    int64_t last = 0;
    for (const Progress& p : progress) {
        // Starting from 0, this requires the first report to carry bytes and each later one to
        // grow, so repeated totals fail.
        EXPECT_GT(p.total, last);
        EXPECT_EQ(p.received, p.total);
        EXPECT_EQ(p.expected, static_cast<int64_t>(body.size()));
        last = p.total;
    }
    EXPECT_EQ(last, static_cast<int64_t>(body.size()));
}

TEST_F(DownloaderTest, FileTasksLandInPlaceWithProgressAndLeaveNoTempFiles)
{
    // Pauses between the seven writes spread the body out in time, so that progress arrives in at
    // least two reports, as required below.
    trickleMs = 2;
    // The root is static state shared by all downloaders in the process, so it is put back once
    // the tasks have ended. The relative path sub/relative.bin is expected to land in
    // documents/sub under this root.
    DownloaderCurl::setDocumentsRoot(tree.path("documents/"));
    // Target folders must exist beforehand: the downloader reports a missing one as an error
    // instead of creating it.
    tree.makeDir("documents/sub");
    tree.makeDir("out");
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);
    const std::string absolute = tree.path("out/data.bin");
    ASSERT_NE(downloader.createDownloadFileTask(server.url("/file"), absolute, "absolute"), nullptr);
    ASSERT_NE(downloader.createDownloadFileTask(server.url("/file"), "sub/relative.bin", "relative"), nullptr);
    ASSERT_NE(downloader.createDownloadFileTask(server.url("/empty"), tree.path("out/empty.bin"), "empty"), nullptr);
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 3; }));
    DownloaderCurl::setDocumentsRoot("");

    // The message is evaluated only when the check fails, and then the map has an entry, so
    // begin() can be dereferenced.
    EXPECT_TRUE(reports.errors.empty()) << reports.errors.begin()->second.text;
    EXPECT_EQ(TempTree::read(absolute), body);
    EXPECT_EQ(TempTree::read(tree.path("documents/sub/relative.bin")), body);
    // An empty body must still produce a file; had none been created, fileSize would give -1.
    EXPECT_EQ(fileSize(tree.path("out/empty.bin")), 0);
    for (const char* left : {"out/data.bin.tmp", "out/data.bin.tmp.validator", "documents/sub/relative.bin.tmp"})
        EXPECT_FALSE(TempTree::exists(tree.path(left))) << left;

    const std::vector<Progress>& progress = reports.progress["absolute"];
    ASSERT_GE(progress.size(), 2u);
    int64_t sum = 0;
    for (const Progress& p : progress) {
        // File tasks report increments, so their sum has to match the running total at every step.
        // With increments of 16384 and 16384, the second total must be 32768.
        sum += p.received;
        EXPECT_EQ(p.total, sum);
        EXPECT_EQ(p.expected, static_cast<int64_t>(body.size()));
    }
    EXPECT_EQ(sum, static_cast<int64_t>(body.size()));
}

TEST_F(DownloaderTest, FailuresOfFileTasks)
{
    std::string closedUrl;
    {
        // The server is destroyed at the end of this block, leaving a well-formed URL on which
        // nobody listens any more.
        TestHttpServer gone;
        closedUrl = gone.url("/file");
    }
    tree.makeDir("out");
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);
    downloader.createDownloadFileTask(server.url("/missing"), tree.path("out/missing.bin"), "404");
    downloader.createDownloadFileTask(closedUrl, tree.path("out/refused.bin"), "refused");
    downloader.createDownloadFileTask(server.url("/file"), tree.path("no/such/folder/x.bin"), "no-folder");
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 3; }));

    // Code -3 covers both a bad status and a failed connection; internal tells them apart, being 0
    // when the server did answer. A target that can't be opened gives -2 with a nonzero internal
    // value.
    EXPECT_EQ(reports.errors["404"].code, -3);
    EXPECT_EQ(reports.errors["404"].internal, 0);
    EXPECT_EQ(reports.errors["404"].text,
              "Downloader: Failed to download " + server.url("/missing") + " with status code (404)");
    EXPECT_EQ(reports.errors["refused"].code, -3);
    EXPECT_NE(reports.errors["refused"].internal, 0);
    EXPECT_NE(reports.errors["refused"].text, "");
    EXPECT_EQ(reports.errors["no-folder"].code, -2);
    EXPECT_NE(reports.errors["no-folder"].internal, 0);
    EXPECT_TRUE(reports.fileSuccesses.empty());
    for (const char* left : {"out/missing.bin", "out/missing.bin.tmp", "out/refused.bin", "out/refused.bin.tmp"})
        EXPECT_FALSE(TempTree::exists(tree.path(left))) << left;
}

TEST_F(DownloaderTest, BodiesPastTheSizeLimitFailTheTask)
{
    tree.makeDir("out");
    DownloaderHints hints;
    // The 100000-byte body exceeds both limits, and the limits differ so that each error text
    // shows which one was applied.
    hints.maxDataTaskBytes = 50000;
    hints.maxFileTaskBytes = 60000;
    Downloader downloader(hints);
    Reports reports;
    reports.attach(downloader);
    downloader.createDownloadDataTask(server.url("/file"), "data");
    downloader.createDownloadFileTask(server.url("/file"), tree.path("out/big.bin"), "file");
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 2; }));
    EXPECT_TRUE(reports.data.empty());
    EXPECT_TRUE(reports.fileSuccesses.empty());
    EXPECT_EQ(reports.errors["data"].code, -3);
    EXPECT_EQ(reports.errors["data"].text, "Downloader: " + server.url("/file") + " sent more than 50000 bytes");
    EXPECT_EQ(reports.errors["file"].code, -3);
    EXPECT_EQ(reports.errors["file"].text, "Downloader: " + server.url("/file") + " sent more than 60000 bytes");
    for (const char* left : {"out/big.bin", "out/big.bin.tmp"})
        EXPECT_FALSE(TempTree::exists(tree.path(left))) << left;
}

TEST_F(DownloaderTest, TemporaryFilesNeverWriteThroughALink)
{
    tree.makeDir("out");
    tree.write("victim.txt", "keep");
    const std::string path = tree.path("out/data.bin");
    // Links planted where the partial file and its validator go.
    ASSERT_EQ(::symlink(tree.path("victim.txt").c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_EQ(::symlink(tree.path("victim.txt").c_str(), (path + ".tmp.validator.writing").c_str()), 0);
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);
    downloader.createDownloadFileTask(server.url("/file"), path, "file");
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 1; }));
    EXPECT_EQ(reports.fileSuccesses["file"], 1);
    EXPECT_EQ(TempTree::read(path), body);
    // This is the deciding check. Had the partial been written through its link and then renamed,
    // reading path would follow the link and still find the right body, but the victim would have
    // lost its text.
    EXPECT_EQ(TempTree::read(tree.path("victim.txt")), "keep");
}

TEST_F(DownloaderTest, SilenceLongerThanTheTimeoutFails)
{
    server.route("/stall", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r;
        r.body = "late";
        // Never within the test: the server's stop ends the wait.
        r.delayBeforeHeadersMs = 600000;
        return r;
    });
    DownloaderHints hints;
    // One second of silence against an answer held back for 600 seconds, so the timeout has to be
    // what ends the task.
    hints.timeoutInSeconds = 1;
    Downloader downloader(hints);
    Reports reports;
    reports.attach(downloader);
    downloader.createDownloadDataTask(server.url("/stall"), "stall");
    // The bound only ends a hang; the timeout itself ends the task.
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 1; }, 120000));
    EXPECT_EQ(reports.errors["stall"].code, -3);
    EXPECT_NE(reports.errors["stall"].internal, 0);
}

TEST_F(DownloaderTest, DestroyingMidDownloadKeepsAResumablePartialThatTheNextTaskFinishes)
{
    // Long enough (about 0.7 s) that the transfer is still running when
    // the main thread gets round to destroying the downloader.
    body = TestHttpServer::patternBody(800000);
    trickleMs = 15;
    tree.makeDir("out");
    const std::string path = tree.path("out/big.bin");
    // Declared outside the block so that it outlives the downloader and can still record a late
    // callback.
    Reports first;
    {
        Downloader downloader;
        first.attach(downloader);
        downloader.createDownloadFileTask(server.url("/file"), path, "big");
        ASSERT_TRUE(seam.pumpUntil(
            [&] { return !first.progress["big"].empty() && first.progress["big"].back().total >= 64000; }));
    }
    const int callsAtDestroy = first.calls;
    // Pumping lets anything already queued at destruction run; a callback for the dead downloader
    // would raise calls. Destruction counts as neither success nor error, hence finished() stays
    // 0.
    seam.pumpFor(100);
    EXPECT_EQ(first.calls, callsAtDestroy);
    EXPECT_EQ(first.finished(), 0);

    const int64_t partial = fileSize(path + ".tmp");
    // The bytes already reported as received must be on disk once the destructor has returned, and
    // they must be an exact prefix of the body, or a resume would join mismatched parts.
    EXPECT_GE(partial, 64000);
    EXPECT_LT(partial, static_cast<int64_t>(body.size()));
    EXPECT_EQ(TempTree::read(path + ".tmp"), body.substr(0, static_cast<size_t>(partial)));
    EXPECT_EQ(TempTree::read(path + ".tmp.validator"), etag);
    EXPECT_FALSE(TempTree::exists(path));

    trickleMs = 0;
    Downloader again;
    Reports second;
    second.attach(again);
    again.createDownloadFileTask(server.url("/file"), path, "big");
    ASSERT_TRUE(seam.pumpUntil([&] { return second.finished() == 1; }));
    EXPECT_EQ(second.fileSuccesses["big"], 1);
    const TestHttpServer::Request resumed = server.requests().back();
    // The range starts at the first byte not yet on disk: a partial of 65536 bytes asks for
    // "bytes=65536-". If-Range carries the stored validator, so the server sends the remainder
    // only if the file is unchanged.
    EXPECT_EQ(resumed.header("Range"), "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(resumed.header("If-Range"), etag);
    EXPECT_EQ(TempTree::read(path), body);
    EXPECT_FALSE(TempTree::exists(path + ".tmp"));
    EXPECT_FALSE(TempTree::exists(path + ".tmp.validator"));
    ASSERT_FALSE(second.progress["big"].empty());
    // Totals of a resumed task include the bytes kept from before, and expected stays the full
    // size. With 65536 bytes on disk, the first total is above 65536 and expected is 800000, not
    // the remaining 734464.
    EXPECT_GT(second.progress["big"].front().total, partial);
    EXPECT_EQ(second.progress["big"].back().total, static_cast<int64_t>(body.size()));
    EXPECT_EQ(second.progress["big"].back().expected, static_cast<int64_t>(body.size()));
}

TEST_F(DownloaderTest, AChangedRemoteFileStartsOverInsteadOfResuming)
{
    tree.makeDir("out");
    const std::string path = tree.path("out/changed.bin");
    // The stored validator differs from the route's etag "v1", so the server answers with the
    // whole body. The filler makes a wrong append visible: the result would begin with 5000 x's.
    tree.write("out/changed.bin.tmp", std::string(5000, 'x'));
    tree.write("out/changed.bin.tmp.validator", "\"old\"");
    Downloader downloader;
    Reports reports;
    reports.attach(downloader);
    downloader.createDownloadFileTask(server.url("/file"), path, "changed");
    ASSERT_TRUE(seam.pumpUntil([&] { return reports.finished() == 1; }));
    EXPECT_EQ(reports.fileSuccesses["changed"], 1);
    EXPECT_EQ(server.requests().back().header("If-Range"), "\"old\"");
    EXPECT_EQ(TempTree::read(path), body);
    EXPECT_FALSE(TempTree::exists(path + ".tmp.validator"));
}

// Follows the waiting queue with a limit of 2. A task started at creation leaves a 0 in the queue,
// a waiting one leaves its transfer id. When a task finishes, leading zeros are dropped and the
// next waiting id is started and removed: 0, 0, 3, 4 becomes 4.
TEST_F(DownloaderTest, ThrottleQueueKeepsEmptyEntriesForStartedTasks)
{
    // Held answers wait until the test lets them go, so which task finishes
    // first is settled by the test, not by timing. The gate outlives the
    // server's handler threads and is opened on every way out of the test.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
        void letGo()
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            cv.notify_all();
        }
    };
    auto held = std::make_shared<Gate>();
    // Destroyed when the test body ends, also after a failed ASSERT, and so before the fixture's
    // server; otherwise handlers could sit in their wait until its limit.
    struct LetGoOnExit {
        std::shared_ptr<Gate> gate;
        ~LetGoOnExit() { gate->letGo(); }
    } letGoOnExit{held};
    // Capturing the shared pointer by value keeps the gate alive as long as the handler. The
    // condition checks open, so a request arriving after letGo answers at once.
    server.route("/held", [held](const TestHttpServer::Request&) {
        std::unique_lock<std::mutex> lock(held->mutex);
        held->cv.wait_for(lock, std::chrono::seconds(30), [&] { return held->open; });
        TestHttpServer::Response r;
        r.body = "held";
        return r;
    });
    server.route("/fast", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r;
        r.body = "fast";
        return r;
    });
    // Tells from the server's side whether a task really started; the number after the question
    // mark in each URL identifies it.
    auto requested = [this](const std::string& query) {
        for (const TestHttpServer::Request& request : server.requests())
            if (request.query == query)
                return true;
        return false;
    };
    DownloaderHints hints;
    hints.countOfMaxProcessingTasks = 2;
    DownloaderCurl impl(hints);
    std::vector<std::string> finished;
    impl.onFinish = [&finished](const DownloadTask& task, int, int, const std::string&, std::vector<unsigned char>&) {
        finished.push_back(task.identifier);
    };
    auto makeTask = [&impl](const std::string& url, const std::string& id) {
        auto task = std::make_shared<DownloadTask>();
        task->url = url;
        task->identifier = id;
        // The platform task is created from the shared task and then owned by it, so the task has
        // to exist before its implTask is filled in.
        task->implTask.reset(impl.createPlatformTask(task));
        return std::static_pointer_cast<const DownloadTask>(task);
    };
    auto idOf = [](const std::shared_ptr<const DownloadTask>& task) {
        return static_cast<const e2d::network::DownloadTaskCurl*>(task->implTask.get())->transferId;
    };
    auto t1 = makeTask(server.url("/fast?1"), "1");
    auto t2 = makeTask(server.url("/held?2"), "2");
    auto t3 = makeTask(server.url("/held?3"), "3");
    auto t4 = makeTask(server.url("/held?4"), "4");
    EXPECT_EQ(impl.getQueueForTesting(), (std::vector<uint64_t>{0, 0, idOf(t3), idOf(t4)}));

    ASSERT_TRUE(seam.pumpUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished[0], "1");
    EXPECT_EQ(impl.getQueueForTesting(), (std::vector<uint64_t>{idOf(t4)}));
    auto t5 = makeTask(server.url("/fast?5"), "5");
    // Task 5 starts at once although task 4 is still waiting: the queue held one entry, below the
    // limit of 2. Its 0 goes behind task 4's id.
    EXPECT_EQ(impl.getQueueForTesting(), (std::vector<uint64_t>{idOf(t4), 0}));
    // Task 4 waits for a second task to finish.
    EXPECT_FALSE(requested("4"));

    ASSERT_TRUE(seam.pumpUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished[1], "5");
    // Task 5's finish starts task 4 and removes its id, leaving the 0 that task 5 added. Tasks 2
    // and 3 are still held, so this step can't come from them.
    EXPECT_EQ(impl.getQueueForTesting(), (std::vector<uint64_t>{0}));
    ASSERT_TRUE(seam.pumpUntil([&] { return requested("4"); }));

    held->letGo();
    ASSERT_TRUE(seam.pumpUntil([&] { return finished.size() == 5; }));
    // Five tasks, five requests: none was started twice on its way through the queue.
    EXPECT_EQ(server.requests().size(), 5u);
    for (const char* query : {"1", "2", "3", "5"})
        EXPECT_TRUE(requested(query)) << query;
    EXPECT_TRUE(impl.getQueueForTesting().empty());
}
