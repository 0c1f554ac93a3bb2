#include "network/HttpRequest.h"

namespace e2d {
namespace network {

HttpRequest::~HttpRequest()
{
    if (target)
        target->release();
}

void HttpRequest::setResponseCallback(Ref* newTarget, SEL_HttpResponse newSelector)
{
    if (newTarget)
        newTarget->retain();
    if (target)
        target->release();
    target = newTarget;
    selector = newSelector;
}

} // namespace network
} // namespace e2d
