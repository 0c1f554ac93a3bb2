#pragma once
// Implemented by transitions that let a subclass wrap their main action in
// an ease. Such classes derive from TransitionScene first and from this
// second.

namespace e2d {

class ActionInterval;

class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    // The action to run: the given one, or it wrapped in an ease.
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

} // namespace e2d
