#pragma once
// Base of the actions that do their whole work in one update and are done
// at once. Subclasses call ActionInstant::update first, then do their work.

#include "2d/actions/FiniteTimeAction.h"

namespace e2d {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    void update(float time) override;

protected:
    ActionInstant() = default;

    bool _done = false;
};

} // namespace e2d
