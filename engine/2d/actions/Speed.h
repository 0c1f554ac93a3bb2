#pragma once
// Runs an inner interval action at another tempo: each step hands the inner
// action the frame time multiplied by the speed. Without an inner action
// (after setInnerAction(nullptr)) there is nothing to run and it is done.

#include "2d/actions/Action.h"

namespace e2d {

class ActionInterval;

class Speed : public Action {
public:
    // Null (after a log line) without an action.
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction; }
    void setInnerAction(ActionInterval* action);

    // Null when there is no inner action (or it has no clone or reverse).
    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

    ~Speed() override;

protected:
    Speed() = default;

    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr;
};

} // namespace e2d
