/*
 * Makes autoreleased target-action pairs and fires one by calling its stored member function on
 * its stored target, passing on the sender and the event given at construction.
 */
#include "extensions/Invocation.h"

#include <new>

namespace e2d {
namespace extension {

Invocation::Invocation(Ref* target, Control::Handler action, Control::EventType controlEvent)
    : _action(action), _target(target), _controlEvent(controlEvent)
{
}

Invocation* Invocation::create(Ref* target, Control::Handler action, Control::EventType controlEvent)
{
    // The nothrow form yields null on failure, hence the test.
    auto* invocation = new (std::nothrow) Invocation(target, action, controlEvent);
    if (invocation)
        invocation->autorelease();
    return invocation;
}

void Invocation::invoke(Ref* sender)
{
    if (_target && _action)
        (_target->*_action)(sender, _controlEvent);
}

} // namespace extension
} // namespace e2d
