#pragma once
// Base of every action that runs over a duration: turns the frame time steps
// into a progress between 0 and 1 and hands it to update. The first step
// after a start counts as time 0, whatever its time step, so the first frame
// always shows the start state; the last step updates with exactly 1. An
// action whose update left work for later (UpdateBudget) is not done until
// a later step makes it.

#include "2d/actions/FiniteTimeAction.h"
#include "base/RefMaking.h"

namespace e2d {

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }

    // No lower bound on the duration; always succeeds.
    bool initWithDuration(float duration);

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // Meaningful only for the grid actions.
    virtual void setAmplitudeRate(float /*amplitude*/) {}
    virtual float getAmplitudeRate() { return 0.0f; }

protected:
    ActionInterval() = default;

    // The body of the create functions: runs initWithDuration(args...) on a
    // freshly allocated action and autoreleases it. Null, with the action
    // deleted, when the allocation failed or init refused.
    template <class T, class... Args> static T* initialised(T* action, const Args&... args)
    {
        return initAutoreleased(action, [&](T* made) { return made->initWithDuration(args...); });
    }

    // Updates a held action, unless a secondary script engine takes the
    // update over; counted against the update budget.
    void updateHeld(Action* held, float t) const;

    float _elapsed = 0.0f;
    bool _firstTick = true;
    bool _done = false;
};

} // namespace e2d
