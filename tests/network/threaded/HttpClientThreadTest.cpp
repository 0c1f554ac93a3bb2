// Many requests at once: each on its own worker, every answer handed back
// on the main thread exactly once, and the worker bound enforced.

#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

#include "../NetworkTestSupport.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

using e2d::network::HttpClient;
using e2d::network::HttpRequest;
using e2d::network::HttpResponse;
using e2dtest::TestHttpServer;

namespace {

// What came back, keyed by request tag. The size of calls is the number of distinct requests
// answered, which is what the tests wait on, while its values reveal a request answered twice.
struct ThreadedAnswers {
    std::map<std::string, int> calls; // by tag
    std::map<std::string, long long> codes;
    std::map<std::string, std::string> bodies;
    std::map<std::string, std::string> errors;
    bool allOnMainThread = true;
};

// Posts the tag as the body and files the answer under the same tag. The callback holds answers by
// reference, so that object must outlive the request. Call this on the main thread, whose id is
// taken here for comparison.
void sendTagged(const std::string& url, const std::string& tag, ThreadedAnswers& answers)
{
    HttpRequest* request = new HttpRequest();
    request->requestType = HttpRequest::TYPE_POST;
    request->url = url;
    request->tag = tag;
    request->requestData.assign(tag.begin(), tag.end());
    const std::thread::id mainThread = std::this_thread::get_id();
    request->callback = [&answers, mainThread](HttpClient*, HttpResponse* response) {
        const std::string& t = response->request->tag;
        ++answers.calls[t];
        answers.codes[t] = response->responseCode;
        answers.bodies[t].assign(response->responseData.begin(), response->responseData.end());
        answers.errors[t] = response->errorBuffer;
        answers.allOnMainThread = answers.allOnMainThread && std::this_thread::get_id() == mainThread;
    };
    HttpClient::getInstance()->sendImmediate(request);
    // Drops the creator's own reference; the callback reads response->request later and relies on
    // the client's hold on it.
    request->release();
}

} // namespace

TEST(HttpClientThreads, ParallelRequestsEachAnsweredOnceOnTheMainThread)
{
    e2dtest::NetworkSchedulerSeam seam;
    TestHttpServer server;
    server.route("/echo", [](const TestHttpServer::Request& request) {
        TestHttpServer::Response r;
        r.body = "echo:" + request.body;
        // For tag r7 the body is echo:r7, 7 bytes, which goes out as 3, 3 and 1 with pauses, so
        // requests overlap.
        r.writeSize = 3;
        r.pauseBetweenWritesMs = 2;
        return r;
    });
    ThreadedAnswers answers;
    // Must not exceed MAX_WORKERS, since a request over the bound is refused instead of queued.
    const int count = 24;
    for (int i = 0; i < count; ++i)
        sendTagged(server.url("/echo"), "r" + std::to_string(i), answers);
    ASSERT_TRUE(seam.pumpUntil([&] { return static_cast<int>(answers.calls.size()) == count; }));
    // The wait above ends once the last tag has its first answer; pumping on lets a second answer
    // turn up before the counts are checked.
    seam.pumpFor(30);
    EXPECT_TRUE(answers.allOnMainThread);
    for (int i = 0; i < count; ++i) {
        const std::string tag = "r" + std::to_string(i);
        EXPECT_EQ(answers.calls[tag], 1) << tag;
        EXPECT_EQ(answers.codes[tag], 200) << tag;
        EXPECT_EQ(answers.bodies[tag], "echo:" + tag) << tag;
    }
    EXPECT_EQ(HttpClient::getInstance()->getRunningWorkers(), 0);
}

TEST(HttpClientThreads, RequestsBeyondTheWorkerBoundFail)
{
    e2dtest::NetworkSchedulerSeam seam;
    TestHttpServer server;
    // Every answer waits until all requests have been sent, however slowly
    // threads start on this machine.
    std::promise<void> release;
    // A shared_future lets many handler threads wait on the one promise. The 20 second limit in
    // the handler ends the wait even if the promise is not fulfilled.
    std::shared_future<void> released = release.get_future().share();
    server.route("/hold", [released](const TestHttpServer::Request&) {
        released.wait_for(std::chrono::seconds(20));
        TestHttpServer::Response r;
        r.body = "held";
        return r;
    });
    ThreadedAnswers answers;
    const int extra = 3;
    const int count = HttpClient::MAX_WORKERS + extra;
    for (int i = 0; i < count; ++i)
        sendTagged(server.url("/hold"), "h" + std::to_string(i), answers);
    release.set_value();
    ASSERT_TRUE(seam.pumpUntil([&] { return static_cast<int>(answers.calls.size()) == count; }));
    int refused = 0;
    for (const auto& entry : answers.codes) {
        // A refusal arrives through the same callback, with -1 in place of an HTTP status.
        if (entry.second == -1) {
            ++refused;
            EXPECT_EQ(answers.errors[entry.first], "too many requests running");
        } else {
            EXPECT_EQ(entry.second, 200);
        }
    }
    EXPECT_EQ(refused, extra);
    EXPECT_TRUE(answers.allOnMainThread);
}
