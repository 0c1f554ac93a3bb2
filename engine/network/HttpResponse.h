#pragma once
// The HTTP client's answer to one request. `succeed` says the transfer
// completed, whatever the status: a 404 is a success with code 404 and the
// server's body. Failures (name lookup, connect, timeout, TLS refusal,
// refused request) have code -1 and a text in errorBuffer.

#include "base/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {
namespace network {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Retains the request for the response's life.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* request = nullptr;
    bool succeed = false;
    std::vector<char> responseData;
    // "HTTP/1.1 <code> <text>" then one "Name: value" line per field of the
    // final response, joined by "\n", without a trailing line break.
    std::vector<char> responseHeader;
    std::int64_t responseCode = -1;
    std::string errorBuffer;
};

} // namespace network
} // namespace e2d
