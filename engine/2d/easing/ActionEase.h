#pragma once
// Base of the ease actions: runs an inner interval action on the same target
// over the same duration, feeding its update with the time passed through an
// easing curve. The ease never steps the inner action, so the inner
// action's own elapsed time does not advance; the ease finishes on its own
// clock. Clone and reverse are the concrete classes'.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ActionEase : public ActionInterval {
public:
    // False for a null action; the duration is the inner action's now and
    // is not followed later.
    bool initWithAction(ActionInterval* action);

    virtual ActionInterval* getInnerAction();

    void startWithTarget(Node* target) override;
    void stop() override;
    // Passes the time through unchanged.
    void update(float time) override;

    ~ActionEase() override;

protected:
    ActionEase() = default;

    ActionInterval* _inner = nullptr;
};

} // namespace e2d
