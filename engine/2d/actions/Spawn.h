#pragma once
// Two actions side by side over the longer of their durations; the shorter
// one is padded with a delay, so it reaches its end state early and keeps it.
// Every update reaches both parts, so a spawn's reach is the sum of theirs
// (Action::TreeSize).

#include "2d/actions/ActionInterval.h"
#include "base/Vector.h"

namespace e2d {

class Spawn : public ActionInterval {
public:
    // Same joining rules as Sequence::create.
    static Spawn* create(FiniteTimeAction* action1, ...);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    bool init(const Vector<FiniteTimeAction*>& actions);
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ~Spawn() override;

protected:
    Spawn() = default;

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

} // namespace e2d
