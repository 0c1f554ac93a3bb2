#pragma once
// A callback that receives the action's target node.

#include "2d/actions/CallFunc.h"

namespace e2d {

class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    bool initWithFunction(const std::function<void(Node*)>& func);

    // Calls the node function with the target when one is set; the
    // no-argument function of CallFunc is not used.
    void execute() override;

    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;

    std::function<void(Node*)> _functionN;
};

} // namespace e2d
