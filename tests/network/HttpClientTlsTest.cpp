// Server certificates are always checked: a self-signed server fails unless
// its certificate is pinned, and a pinned certificate still has to name the
// host and be in date.

#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

#include "NetworkTestSupport.h"
#include "TlsTestServer.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using e2d::network::HttpClient;
using e2d::network::HttpRequest;
using e2d::network::HttpResponse;

namespace {

struct TlsAnswer {
    bool done = false;
    long long code = 0;
    std::string body;
    std::string error;
};

// Sends one GET and pumps until the callback has set done. The caller owns the seam, so a single
// one serves all fetches of a test.
TlsAnswer tlsFetch(e2dtest::NetworkSchedulerSeam& seam, const std::string& url)
{
    TlsAnswer answer;
    HttpRequest* request = new HttpRequest();
    request->requestType = HttpRequest::TYPE_GET;
    request->url = url;
    request->callback = [&answer](HttpClient*, HttpResponse* response) {
        answer.done = true;
        answer.code = response->responseCode;
        answer.body.assign(response->responseData.begin(), response->responseData.end());
        answer.error = response->errorBuffer;
    };
    HttpClient::getInstance()->sendImmediate(request);
    request->release();
    EXPECT_TRUE(seam.pumpUntil([&] { return answer.done; }));
    return answer;
}

} // namespace

// The order matters: a pin stays in the singleton client until it is replaced, so the unpinned
// fetch has to run first.
TEST(HttpClientTls, PeersAreVerifiedPinnedOrNot)
{
    e2dtest::NetworkSchedulerSeam seam;
    e2d::test::TempTree tree;
    HttpClient* client = HttpClient::getInstance();

    const std::string goodPem = tree.path("good.pem");
    // The server gets the path of its certificate file, and the client is later pinned to that
    // same path. The alternative name matches the host in the URL.
    e2dtest::TlsTestServer good("IP:127.0.0.1", goodPem);
    ASSERT_TRUE(good.ok());
    const TlsAnswer unpinned = tlsFetch(seam, good.url("/"));
    EXPECT_EQ(unpinned.code, -1);
    EXPECT_NE(unpinned.error, "");

    ASSERT_TRUE(client->setSSLVerification(goodPem));
    const TlsAnswer pinned = tlsFetch(seam, good.url("/"));
    EXPECT_EQ(pinned.code, 200) << pinned.error;
    EXPECT_EQ(pinned.body, "secure");

    struct Case {
        const char* name;
        const char* altName;
        // Bounds of the validity period, negative for the past. Both are negative in the expired
        // row, while the wrong-host row spans the present.
        long from;
        long to;
    } refused[] = {
        {"wrong-host", "DNS:elsewhere.test", -3600, 86400},
        {"expired", "IP:127.0.0.1", -86400, -3600},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string pem = tree.path(std::string(c.name) + ".pem");
        e2dtest::TlsTestServer server(c.altName, pem, c.from, c.to);
        ASSERT_TRUE(server.ok());
        // Each server's own certificate is pinned, so trust is settled and only the name or the
        // date can cause the refusal.
        ASSERT_TRUE(client->setSSLVerification(pem));
        const TlsAnswer answer = tlsFetch(seam, server.url("/"));
        EXPECT_EQ(answer.code, -1);
        EXPECT_NE(answer.error, "");
    }

    EXPECT_FALSE(client->setSSLVerification(tree.path("missing.der")));
    // Removes the pin left by the loop, which would otherwise stay in the client for later tests.
    ASSERT_TRUE(client->setSSLVerification(""));
    EXPECT_EQ(client->getSSLVerification(), "");
}
