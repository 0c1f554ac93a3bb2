#pragma once
// One target-action pair registered with a control for one event. The target
// is not retained.

#include "extensions/Control.h"

namespace e2d {
namespace extension {

class Invocation : public Ref {
public:
    // Autoreleased; null when allocation fails.
    static Invocation* create(Ref* target, Control::Handler action, Control::EventType controlEvent);

    // Calls the action on the target with (sender, the registered event);
    // nothing when either is missing.
    void invoke(Ref* sender);

    virtual Control::Handler getAction() const { return _action; }
    virtual Ref* getTarget() const { return _target; }
    virtual Control::EventType getControlEvent() const { return _controlEvent; }

protected:
    Invocation(Ref* target, Control::Handler action, Control::EventType controlEvent);

private:
    Control::Handler _action;
    Ref* _target;
    Control::EventType _controlEvent;
};

} // namespace extension
} // namespace e2d
