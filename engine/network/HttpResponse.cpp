/*
 * Holds a reference on the request from construction to destruction; a null request is accepted in
 * both.
 */
#include "network/HttpResponse.h"

#include "network/HttpRequest.h"

namespace e2d {
namespace network {

HttpResponse::HttpResponse(HttpRequest* req) : request(req)
{
    if (request)
        request->retain();
}

HttpResponse::~HttpResponse()
{
    if (request)
        request->release();
}

} // namespace network
} // namespace e2d
