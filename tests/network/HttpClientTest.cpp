/*
 * Runs the HTTP client against a server inside the test process and checks both what the server
 * received and what the response callback was given. A request goes out through sendImmediate, and
 * the test then pumps the scheduler seam until the answer has been delivered. Most tests do this
 * through the fixture's fetch, which copies the response into a plain struct to assert on. The
 * client is a process-wide singleton, so a test that changes its timeout or cookie file sets it
 * back before it ends.
 */
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

#include "NetworkTestSupport.h"
#include "support/TempTree.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

using e2d::network::HttpClient;
using e2d::network::HttpRequest;
using e2d::network::HttpResponse;
using e2dtest::TestHttpServer;

namespace {

// Copy of a response taken inside the callback, so that tests need not touch the response object
// afterwards. The counter starts at zero because fetch waits for it to rise, and a value above one
// reveals a repeated callback.
struct Answer {
    int calls = 0;
    bool succeed = false;
    long long code = 0;
    std::string body;
    std::string header;
    std::string error;
    // Thread the callback ran on, compared with the test's own thread to show that answers are
    // handed over while that thread pumps.
    std::thread::id thread;
};

} // namespace

class HttpClientTest : public ::testing::Test {
protected:
    // Sends one request and pumps until its callback has run. The callback writes into a local by
    // reference, so the pumping has to come before the return. If no answer came, the wait fails
    // as an EXPECT and the code stays 0, which differs from the -1 of a failed transfer.
    Answer fetch(int type, const std::string& url, const std::string& data = "",
                 const std::vector<std::string>& headers = {})
    {
        HttpRequest* request = new HttpRequest();
        request->requestType = type;
        request->url = url;
        request->requestData.assign(data.begin(), data.end());
        request->headers = headers;
        request->maxResponseBytes = maxResponseBytes;
        Answer answer;
        request->callback = [&answer](HttpClient*, HttpResponse* response) {
            ++answer.calls;
            answer.succeed = response->succeed;
            answer.code = response->responseCode;
            // Copying by range keeps the whole length, zero bytes included, which matters for
            // binary bodies.
            answer.body.assign(response->responseData.begin(), response->responseData.end());
            answer.header.assign(response->responseHeader.begin(), response->responseHeader.end());
            answer.error = response->errorBuffer;
            answer.thread = std::this_thread::get_id();
        };
        HttpClient::getInstance()->sendImmediate(request);
        // Gives up the reference that came with new while the transfer may still be running, so
        // the client has to hold one of its own.
        request->release();
        EXPECT_TRUE(seam.pumpUntil([&] { return answer.calls > 0; }));
        // Goes on pumping after the first callback; without this a second one could arrive too
        // late for the count check below.
        seam.pumpFor(20);
        EXPECT_EQ(answer.calls, 1);
        return answer;
    }

    e2dtest::NetworkSchedulerSeam seam;
    TestHttpServer server;
    // Copied by fetch into each request, so a test sets it before calling fetch. GoogleTest builds
    // a new fixture for each test, which brings the default back.
    std::int64_t maxResponseBytes = HttpRequest::kDefaultMaxResponseBytes;
};

namespace {

// Sets the body only; status, reason and headers keep the server's defaults, which the tests below
// see as a 200 OK answer.
TestHttpServer::Response textResponse(const std::string& body)
{
    TestHttpServer::Response response;
    response.body = body;
    return response;
}

} // namespace

// Sends one request per table row to the same route and compares what the server logged with the
// row. The query string must arrive as part of the target.
TEST_F(HttpClientTest, MethodsHeadersAndBodies)
{
    server.route("/m", [](const TestHttpServer::Request&) { return textResponse("done"); });
    struct Case {
        int type;
        const char* data;
        const char* method;
        // Whether data should reach the server. The GET, DELETE and unknown rows carry data on
        // purpose: it must be dropped, and the unknown type must go out as GET.
        bool bodySent;
    } cases[] = {
        {HttpRequest::TYPE_GET, "ignored", "GET", false},
        {HttpRequest::TYPE_POST, "a=1&b=2", "POST", true},
        {HttpRequest::TYPE_POST, "", "POST", false},
        {HttpRequest::TYPE_PUT, "put body", "PUT", true},
        {HttpRequest::TYPE_DELETE, "ignored", "DELETE", false},
        {HttpRequest::TYPE_UNKNOWN, "ignored", "GET", false},
    };
    // Four header shapes: a usual field, a line without a colon, which arrives with its whole text
    // as both name and value, a field with an empty value, and one with no space after the colon.
    const std::vector<std::string> headers = {"Content-Type: text/plain", "X", "X-Empty:", "X-Tight:v"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The server's log grows over the loop, so each pass counts from here. In the third row
        // the log holds 2 requests before and must hold 3 after.
        const size_t before = server.requests().size();
        const Answer answer = fetch(c.type, server.url("/m?q=1"), c.data, headers);
        EXPECT_TRUE(answer.succeed);
        EXPECT_EQ(answer.code, 200);
        EXPECT_EQ(answer.body, "done");
        EXPECT_EQ(answer.thread, std::this_thread::get_id());
        const std::vector<TestHttpServer::Request> seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        const TestHttpServer::Request& got = seen.back();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.target, "/m?q=1");
        EXPECT_EQ(got.body, c.bodySent ? c.data : "");
        EXPECT_EQ(got.header("Content-Type"), "text/plain");
        EXPECT_EQ(got.header("X"), "X");
        // Presence is checked apart from the value, because an empty value alone says little about
        // whether the field was sent.
        EXPECT_TRUE(got.hasHeader("X-Empty"));
        EXPECT_EQ(got.header("X-Empty"), "");
        EXPECT_EQ(got.header("X-Tight"), "v");
    }
}

// The header text must describe the last response only, repeated fields must be joined, and an
// HTTP error status still counts as a completed transfer.
TEST_F(HttpClientTest, StatusLineAndFieldsOfTheFinalAnswer)
{
    server.route("/ok", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r = textResponse("hello");
        // The same field name twice in different case, with another field in between. The client
        // must join the values in order under the first spelling, giving "X-Twice: a, b".
        r.headers = {{"X-Twice", "a"}, {"X-Once", "1"}, {"x-twice", "b"}};
        return r;
    });
    server.route("/moved", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r;
        r.status = 302;
        r.reason = "Found";
        // The redirect carries a header and a body of its own, so anything kept from the first hop
        // would show up in the final answer.
        r.headers = {{"Location", "/ok"}, {"X-Hop", "1"}};
        r.body = "go away";
        return r;
    });
    server.route("/chunks", [](const TestHttpServer::Request&) {
        // 20000 is not a multiple of the write size of 3000; six full pieces leave 2000 bytes for
        // a shorter last one.
        TestHttpServer::Response r = textResponse(TestHttpServer::patternBody(20000));
        r.chunked = true;
        r.writeSize = 3000;
        return r;
    });

    const Answer ok = fetch(HttpRequest::TYPE_GET, server.url("/ok"));
    EXPECT_EQ(ok.code, 200);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(ok.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << ok.header;
    // The newline in front ties the match to the start of a header line.
    EXPECT_NE(ok.header.find("\nX-Twice: a, b"), std::string::npos) << ok.header;
    EXPECT_NE(ok.header.find("\nX-Once: 1"), std::string::npos) << ok.header;
    EXPECT_NE(ok.header.back(), '\n');

    const Answer moved = fetch(HttpRequest::TYPE_GET, server.url("/moved"));
    EXPECT_EQ(moved.code, 200);
    EXPECT_EQ(moved.body, "hello");
    EXPECT_EQ(moved.header.find("X-Hop"), std::string::npos) << moved.header;

    const Answer chunked = fetch(HttpRequest::TYPE_GET, server.url("/chunks"));
    EXPECT_EQ(chunked.code, 200);
    EXPECT_EQ(chunked.body, TestHttpServer::patternBody(20000));

    // A path without a route gets a 404. The server did answer, so succeed is true and the error
    // text stays empty.
    const Answer missing = fetch(HttpRequest::TYPE_GET, server.url("/nowhere"));
    EXPECT_TRUE(missing.succeed);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.body, "no such page");
    EXPECT_EQ(missing.header.substr(0, missing.header.find('\n')), "HTTP/1.1 404 not found");
    EXPECT_EQ(missing.error, "");
}

TEST_F(HttpClientTest, TransferFailuresCarryCodeMinusOneAndAText)
{
    // A port nobody listens on: take one from the kernel, then close it.
    std::string closedUrl;
    {
        TestHttpServer gone;
        closedUrl = gone.url("/x");
    }
    // These fail at different stages: nobody accepts the connection, the bracketed IPv6 host is
    // never closed, or the scheme is not an HTTP one. The callback still has to run once for each.
    const std::string urls[] = {closedUrl, "http://[::1/", "gopher://127.0.0.1/", ""};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const Answer answer = fetch(HttpRequest::TYPE_GET, url);
        EXPECT_FALSE(answer.succeed);
        EXPECT_EQ(answer.code, -1);
        EXPECT_NE(answer.error, "");
        EXPECT_EQ(answer.body, "");
        EXPECT_EQ(answer.header, "");
    }
}

// The server takes the request and then stays silent for 6 seconds, so the timeout must also cover
// waiting for the headers, not just connecting.
TEST_F(HttpClientTest, SilenceLongerThanTheTimeoutFails)
{
    server.route("/slow", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r = textResponse("late");
        r.delayBeforeHeadersMs = 6000;
        return r;
    });
    HttpClient* client = HttpClient::getInstance();
    client->setTimeoutForConnect(1);
    const auto start = std::chrono::steady_clock::now();
    const Answer answer = fetch(HttpRequest::TYPE_GET, server.url("/slow"));
    // The timeout lives in the singleton, so a value of 1 left here would apply to later tests as
    // well.
    client->setTimeoutForConnect(30);
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
    EXPECT_NE(answer.error, "");
    // The limit of 5 seconds lies below the server's delay of 6, so passing shows that the client
    // gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A line break inside a value would put a second field on the wire. The whole request is refused
// although its other header is fine, and the server's empty log shows that nothing was sent.
TEST_F(HttpClientTest, LineBreaksInHeadersFailTheRequestUnsent)
{
    server.route("/m", [](const TestHttpServer::Request&) { return textResponse("done"); });
    const Answer answer = fetch(HttpRequest::TYPE_GET, server.url("/m"), "", {"X-Ok: 1", "X-Bad: 1\r\nX-Forged: 2"});
    EXPECT_FALSE(answer.succeed);
    EXPECT_EQ(answer.code, -1);
    EXPECT_EQ(answer.error, "request header holds a line break");
    EXPECT_TRUE(server.requests().empty());
}

// The steps build on each other: login stores two cookies, the next requests show path matching,
// the file is read, and logout removes one cookie.
TEST_F(HttpClientTest, CookiesAreKeptSentDeletedAndWrittenToTheCookieFile)
{
    e2d::test::TempTree tree;
    const std::string file = tree.path("cookies.txt");
    server.route("/login", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r = textResponse("in");
        // The first cookie has no lifetime and is a session cookie for every path; the second
        // lasts an hour and applies only below /app.
        r.headers = {{"Set-Cookie", "sid=abc; Path=/"}, {"Set-Cookie", "theme=dark; Path=/app; Max-Age=3600"}};
        return r;
    });
    server.route("/app/page", [](const TestHttpServer::Request&) { return textResponse("page"); });
    server.route("/logout", [](const TestHttpServer::Request&) {
        TestHttpServer::Response r = textResponse("out");
        // A Max-Age of 0 deletes a cookie. Name and path must equal those of the stored one, or it
        // would not be matched.
        r.headers = {{"Set-Cookie", "sid=; Path=/; Max-Age=0"}};
        return r;
    });

    HttpClient* client = HttpClient::getInstance();
    // Has to come before the login, as the end of this test shows that no cookies go out once the
    // name is cleared.
    client->setCookieFilename(file);
    fetch(HttpRequest::TYPE_GET, server.url("/login"));
    fetch(HttpRequest::TYPE_GET, server.url("/app/page"));
    fetch(HttpRequest::TYPE_GET, server.url("/other"));
    const std::vector<TestHttpServer::Request> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].hasHeader("Cookie"));
    const std::string appCookies = seen[1].header("Cookie");
    EXPECT_NE(appCookies.find("sid=abc"), std::string::npos) << appCookies;
    EXPECT_NE(appCookies.find("theme=dark"), std::string::npos) << appCookies;
    // The exact comparison also proves that the cookie for /app is withheld from a path outside
    // it.
    EXPECT_EQ(seen[2].header("Cookie"), "sid=abc");

    const std::string header = "# Netscape HTTP Cookie File\n"
                               "# http://www.netscape.com/newsref/std/cookie_spec.html\n"
                               "# This file was generated by e2d! Edit at your own risk.\n"
                               "# Test e2d cookie write.\n"
                               "\n";
    const std::string text = e2d::test::TempTree::read(file);
    EXPECT_EQ(text.rfind(header, 0), 0u) << text;
    // Tab-separated fields: domain, subdomain flag, path, secure flag, expiry, name and value. A
    // session cookie has expiry 0.
    EXPECT_NE(text.find("\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n"), std::string::npos) << text;
    // Stops before the expiry, which depends on when the test runs.
    EXPECT_NE(text.find("\n127.0.0.1\tFALSE\t/app\tFALSE\t"), std::string::npos) << text;

    fetch(HttpRequest::TYPE_GET, server.url("/logout"));
    // The removal must have reached the file by the time fetch returns, and it must leave the
    // other cookie in place.
    const std::string after = e2d::test::TempTree::read(file);
    EXPECT_EQ(after.find("\tsid\t"), std::string::npos) << after;
    EXPECT_NE(after.find("\ttheme\tdark\n"), std::string::npos) << after;

    client->setCookieFilename("");
    fetch(HttpRequest::TYPE_GET, server.url("/app/page"));
    EXPECT_FALSE(server.requests().back().hasHeader("Cookie"));
}

TEST_F(HttpClientTest, CompressedBodiesArriveDecoded)
{
    // 5013 bytes, nearly all one letter, so that the packed size falls well below a quarter of it,
    // as the limit cases need.
    const std::string plain = "compressible " + std::string(5000, 'z');
    // The 256 spare bytes leave room for the gzip wrapper, so that one deflate call can finish.
    std::string packed(plain.size() + 256, '\0');
    z_stream stream{};
    // Window bits 31: the gzip wrapper.
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // zlib declares the input pointer as non-const by default but only reads through it, hence the
    // cast.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = static_cast<uInt>(packed.size());
    // Z_STREAM_END means the whole stream was written; Z_OK would mean that the output buffer ran
    // out first.
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);

    // Captured by value because the server belongs to the fixture and outlives this test's locals.
    server.route("/packed", [packed](const TestHttpServer::Request&) {
        TestHttpServer::Response r = textResponse(packed);
        r.headers = {{"Content-Encoding", "gzip"}};
        return r;
    });
    const Answer answer = fetch(HttpRequest::TYPE_GET, server.url("/packed"));
    EXPECT_EQ(answer.code, 200);
    EXPECT_EQ(answer.body, plain);
    // The test adds no such header, so the client must have offered gzip by itself.
    EXPECT_NE(server.requests().back().header("Accept-Encoding").find("gzip"), std::string::npos);

    // The size limit holds for the decoded body, not the bytes on the wire.
    const std::int64_t decoded = static_cast<std::int64_t>(plain.size());
    ASSERT_LT(static_cast<std::int64_t>(packed.size()), decoded / 4);
    struct Case {
        std::int64_t limit;
        bool succeeds;
    };
    // A limit of 5013 is just enough, 5012 is one byte short, and 1253 is still above the packed
    // size, so it would pass if wire bytes were counted.
    for (const Case& c : {Case{decoded, true}, Case{decoded - 1, false}, Case{decoded / 4, false}}) {
        maxResponseBytes = c.limit;
        const Answer limited = fetch(HttpRequest::TYPE_GET, server.url("/packed"));
        EXPECT_EQ(limited.succeed, c.succeeds) << c.limit;
        if (c.succeeds) {
            EXPECT_EQ(limited.body, plain);
        } else {
            EXPECT_EQ(limited.code, -1);
            // Nothing of the partly received body may be handed over.
            EXPECT_TRUE(limited.body.empty());
            EXPECT_EQ(limited.error, "response larger than " + std::to_string(c.limit) + " bytes");
        }
    }
}

namespace {

// Reference-counted receiver that reports through pointers to the test's locals, because it is
// already destroyed when the test checks the results.
class SelectorTarget : public e2d::Ref {
public:
    SelectorTarget(int* deaths, long long* code) : _deaths(deaths), _code(code) {}
    ~SelectorTarget() override { ++*_deaths; }
    void onAnswer(HttpClient*, HttpResponse* response) { *_code = response->responseCode; }

private:
    int* _deaths;
    long long* _code;
};

} // namespace

// Follows the ownership chain: the request keeps the target alive, the client keeps the request
// alive, and both must be gone after the answer.
TEST_F(HttpClientTest, TargetAndSelectorServeWhenNoCallbackIsSetAndTheTargetIsReleased)
{
    server.route("/m", [](const TestHttpServer::Request&) { return textResponse("done"); });
    int deaths = 0;
    long long code = 0;
    auto* target = new SelectorTarget(&deaths, &code);
    HttpRequest* request = new HttpRequest();
    request->requestType = HttpRequest::TYPE_GET;
    request->url = server.url("/m");
    // The cast is needed because C++ does not implicitly turn a pointer to a derived class member
    // into one for its base.
    request->setResponseCallback(target, static_cast<e2d::network::SEL_HttpResponse>(&SelectorTarget::onAnswer));
    target->release(); // the request holds it now
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    // A failed transfer reports -1 and so ends this wait too; the next check then tells it from a
    // 200.
    ASSERT_TRUE(seam.pumpUntil([&] { return code != 0; }));
    EXPECT_EQ(code, 200);
    // The answer's hand-back dropped the last references.
    EXPECT_EQ(deaths, 1);
}

// 599 has no text of its own and falls back to that of its class, while 0 belongs to no class.
TEST(HttpClientStatusText, CommonCodesAndClasses)
{
    EXPECT_EQ(HttpClient::statusText(200), "OK");
    EXPECT_EQ(HttpClient::statusText(404), "not found");
    EXPECT_EQ(HttpClient::statusText(599), "server error");
    EXPECT_EQ(HttpClient::statusText(0), "unknown");
}
