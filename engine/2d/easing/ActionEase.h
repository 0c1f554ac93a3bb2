#pragma once
// Base of the ease actions: runs an inner interval action on the same target
// over the same duration, feeding its update with the time passed through an
// easing curve. The ease never steps the inner action, so the inner
// action's own elapsed time does not advance; the ease finishes on its own
// clock. Clone and reverse are the concrete classes', which write them (and
// create) in one line each with initialised, innerCopy and innerReverse; each
// supplies its curve in update.

#include "2d/actions/ActionInterval.h"
#include "base/RefMaking.h"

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

    // The body of the eases' create: runs initWithAction(action, args...) on
    // a freshly allocated ease and autoreleases it. Null, with the ease
    // deleted, when the allocation failed or init refused (a null action).
    template <class T, class... Args> static T* initialised(T* ease, ActionInterval* action, Args... args)
    {
        return initAutoreleased(ease, [&](T* made) { return made->initWithAction(action, args...); });
    }
    // A T made over a copy, or the reverse, of the inner action; null
    // without an inner action or when it has no reverse.
    template <class T, class... Args> T* innerCopy(Args... args) const
    {
        return _inner ? T::create(dynamic_cast<ActionInterval*>(_inner->clone()), args...) : nullptr;
    }
    template <class T, class... Args> T* innerReverse(Args... args) const
    {
        return _inner ? T::create(dynamic_cast<ActionInterval*>(_inner->reverse()), args...) : nullptr;
    }

    ActionInterval* _inner = nullptr;
};

} // namespace e2d
