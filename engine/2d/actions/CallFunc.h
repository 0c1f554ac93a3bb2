#pragma once
// Calls back into the program at a precise point of a chain. An optional
// selector target is kept alive (retained) as long as the action.

#include "2d/actions/ActionInstant.h"

#include <functional>

namespace e2d {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    bool initWithFunction(const std::function<void()>& func);

    // Calls the function when one is set.
    virtual void execute();

    Ref* getTargetCallback() const { return _selectorTarget; }
    void setTargetCallback(Ref* selectorTarget);

    CallFunc* clone() const override;
    // A callback is its own reverse.
    CallFunc* reverse() const override;
    void update(float time) override;

    ~CallFunc() override;

protected:
    CallFunc() = default;

    Ref* _selectorTarget = nullptr;
    std::function<void()> _function;
};

} // namespace e2d
