#pragma once
// Plays an action a fixed number of times. At every repetition boundary the
// inner action gets its final update, is stopped and started again, and the
// frame's remainder is applied to the next repetition.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    void setInnerAction(FiniteTimeAction* action);

    ~Repeat() override;

protected:
    Repeat() = default;

    // An inner action of no duration leaves the ratios of the boundaries
    // without a value; it is applied `times` times in one update instead.
    void updateWithoutDuration();

    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0.0f;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

} // namespace e2d
