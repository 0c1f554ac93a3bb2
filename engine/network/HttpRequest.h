#pragma once
// What a caller wants fetched: filled field by field, then handed to
// HttpClient::sendImmediate. The callback runs on the main thread with the
// answer; when it is empty, target and selector are used instead.

#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace network {

class HttpClient;
class HttpResponse;

typedef void (Ref::*SEL_HttpResponse)(HttpClient* client, HttpResponse* response);

class HttpRequest : public Ref {
public:
    static constexpr int TYPE_GET = 0;
    static constexpr int TYPE_POST = 1;
    static constexpr int TYPE_PUT = 2;
    static constexpr int TYPE_DELETE = 3;
    static constexpr int TYPE_UNKNOWN = 4; // no method set: the transfer's default (GET)

    HttpRequest() = default;
    ~HttpRequest() override;

    // Retains the target (releasing a previous one) so it outlives the request.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);

    int requestType = TYPE_UNKNOWN;
    std::string url;
    std::vector<char> requestData; // sent only for POST and PUT
    std::string tag;
    Ref* target = nullptr; // released by the destructor when set
    SEL_HttpResponse selector = nullptr;
    std::function<void(HttpClient*, HttpResponse*)> callback;
    void* userData = nullptr;
    // "Name: value" strings; a string without ':' is sent as "X: X". A line
    // break in any of them fails the request instead of forging headers.
    std::vector<std::string> headers;

    // Most bytes of response body kept in memory, after any content coding
    // is undone; a larger answer fails the request with an error saying so.
    static constexpr std::int64_t kDefaultMaxResponseBytes = std::int64_t(64) << 20;
    std::int64_t maxResponseBytes = kDefaultMaxResponseBytes;
};

} // namespace network
} // namespace e2d
