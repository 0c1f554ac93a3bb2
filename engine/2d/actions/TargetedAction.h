#pragma once
// Runs an action on another node than the one it is run on (the forced
// target), for example to move a second node from within a sequence.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class TargetedAction : public ActionInterval {
public:
    // A null target is held as null; the action must not be null.
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    // Stops the held action only: this action's own target stays.
    void stop() override;
    void update(float time) override;

    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* forcedTarget);

    ~TargetedAction() override;

protected:
    TargetedAction() = default;

    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

} // namespace e2d
