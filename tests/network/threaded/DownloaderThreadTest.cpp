// The downloader's transfer thread against many tasks at once: every report
// arrives on the main thread, and destroying the downloader mid-transfer
// stops the thread without a report afterwards.

#include "network/Downloader.h"

#include "../NetworkTestSupport.h"
#include "support/TempTree.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

using e2d::network::Downloader;
using e2d::network::DownloaderHints;
using e2d::network::DownloadTask;
using e2d::test::TempTree;
using e2dtest::TestHttpServer;

namespace {

// Tallies what the downloader's callbacks report. No field is locked, because the callbacks are
// expected on the thread that pumps. mainThread is taken at construction, so construct it on the
// test's own thread.
struct ThreadReports {
    std::map<std::string, int> successes;
    std::map<std::string, std::string> data;
    int errors = 0;
    int calls = 0;
    bool allOnMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();

    // The callbacks keep a pointer to this object, so it has to stay in place for as long as one
    // can fire. note is copied into each of them because it is a local of this function.
    void attach(Downloader& downloader)
    {
        auto note = [this] {
            ++calls;
            allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
        };
        downloader.onDataTaskSuccess = [this, note](const DownloadTask& task, std::vector<unsigned char>& bytes) {
            note();
            ++successes[task.identifier];
            data[task.identifier].assign(bytes.begin(), bytes.end());
        };
        downloader.onFileTaskSuccess = [this, note](const DownloadTask& task) {
            note();
            ++successes[task.identifier];
        };
        downloader.onTaskProgress = [note](const DownloadTask&, int64_t, int64_t, int64_t) { note(); };
        downloader.onTaskError = [this, note](const DownloadTask&, int, int, const std::string&) {
            note();
            ++errors;
        };
    }
};

} // namespace

TEST(DownloaderThreads, ManyTasksThroughAFewSlotsAllReportOnTheMainThread)
{
    e2dtest::NetworkSchedulerSeam seam;
    TestHttpServer server;
    TempTree tree;
    server.route("/blob", [](const TestHttpServer::Request& request) {
        TestHttpServer::Response r;
        // The query's length picks the body size, so tasks differ in content: three q's give 23000
        // bytes.
        r.body = TestHttpServer::patternBody(20000 + request.query.size() * 1000);
        r.writeSize = 4096;
        r.pauseBetweenWritesMs = 1;
        return r;
    });
    DownloaderHints hints;
    // With 12 tasks and 3 slots, later tasks have to wait for an earlier one to end.
    hints.countOfMaxProcessingTasks = 3;
    Downloader downloader(hints);
    ThreadReports reports;
    reports.attach(downloader);
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        const std::string query = std::string(static_cast<size_t>(i), 'q');
        if (i % 2 == 0)
            downloader.createDownloadFileTask(server.url("/blob?" + query), tree.path("f" + std::to_string(i)),
                                              "t" + std::to_string(i));
        else
            downloader.createDownloadDataTask(server.url("/blob?" + query), "t" + std::to_string(i));
    }
    // successes counts distinct identifiers, so a task reported twice does not end the wait early;
    // the check for exactly 1 below catches the duplicate.
    ASSERT_TRUE(seam.pumpUntil([&] { return static_cast<int>(reports.successes.size()) + reports.errors == count; }));
    EXPECT_EQ(reports.errors, 0);
    EXPECT_TRUE(reports.allOnMainThread);
    for (int i = 0; i < count; ++i) {
        const std::string expected = TestHttpServer::patternBody(20000 + static_cast<size_t>(i) * 1000);
        const std::string id = "t" + std::to_string(i);
        EXPECT_EQ(reports.successes[id], 1) << id;
        // Even tasks went to a file and odd ones stayed in memory, so the bytes are fetched
        // accordingly.
        EXPECT_EQ(i % 2 == 0 ? TempTree::read(tree.path("f" + std::to_string(i))) : reports.data[id], expected) << id;
    }
}

TEST(DownloaderThreads, DestroyingWhileTransfersRunReportsNothingMore)
{
    e2dtest::NetworkSchedulerSeam seam;
    TestHttpServer server;
    TempTree tree;
    server.route("/long", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r;
        // At 8192 bytes a write this body takes 245 writes, and 5 ms between them adds up to over
        // a second, so the 20 calls below are reached while transfers still run.
        r.body = TestHttpServer::patternBody(2000000);
        r.writeSize = 8192;
        r.pauseBetweenWritesMs = 5;
        r.ranges = true;
        r.etag = "\"e\"";
        return r;
    });
    // Declared outside the inner block so that it outlives the downloader whose callbacks write to
    // it.
    ThreadReports reports;
    {
        Downloader downloader;
        reports.attach(downloader);
        for (int i = 0; i < 4; ++i) {
            downloader.createDownloadDataTask(server.url("/long"), "d" + std::to_string(i));
            downloader.createDownloadFileTask(server.url("/long"), tree.path("long" + std::to_string(i)),
                                              "f" + std::to_string(i));
        }
        ASSERT_TRUE(seam.pumpUntil([&] { return reports.calls >= 20; }));
    }
    // Read after the destructor has returned, so the baseline takes in reports made up to then;
    // the pumping that follows gives a late one the chance to show.
    const int calls = reports.calls;
    seam.pumpFor(150);
    EXPECT_EQ(reports.calls, calls);
    EXPECT_TRUE(reports.successes.empty());
    EXPECT_EQ(reports.errors, 0);
    EXPECT_TRUE(reports.allOnMainThread);
}
