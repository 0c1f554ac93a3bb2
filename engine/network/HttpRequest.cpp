/*
 * Owns the request's counted reference to its callback target, swapped by the setter and dropped
 * at destruction.
 */
#include "network/HttpRequest.h"

#include "base/RefMaking.h"

namespace e2d {
namespace network {

HttpRequest::~HttpRequest()
{
    if (target)
        target->release();
}

void HttpRequest::setResponseCallback(Ref* newTarget, SEL_HttpResponse newSelector)
{
    assignRetained(target, newTarget);
    selector = newSelector;
}

} // namespace network
} // namespace e2d
