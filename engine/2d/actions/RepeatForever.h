#pragma once
// Plays an interval action again and again; never done. The time a frame
// overshoots the end of one repetition is carried into the next. A step
// plays at most the end of one repetition and the start of the next; a
// restart the update budget does not allow waits for the next step.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float time) override;

    ActionInterval* getInnerAction() const { return _innerAction; }
    // Refused (with a log line) when the action is this one or holds it,
    // or when this tree, or one holding it, would pass a bound.
    void setInnerAction(ActionInterval* action);

    ~RepeatForever() override;

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;
};

} // namespace e2d
