#pragma once
// Plays a copy of an action backwards: progress t becomes 1 - t.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ReverseTime : public ActionInterval {
public:
    // Holds a clone of the action.
    static ReverseTime* create(FiniteTimeAction* action);
    bool initWithAction(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    // A clone of the held action: played forwards again.
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    ~ReverseTime() override;

protected:
    ReverseTime() = default;

    FiniteTimeAction* _other = nullptr;
};

} // namespace e2d
