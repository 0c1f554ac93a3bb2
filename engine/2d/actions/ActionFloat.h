#pragma once
// Hands a number moving from `from` to `to` over the duration to a callback.

#include "2d/actions/ActionFromTo.h"

#include <functional>

namespace e2d {

class ActionFloat : public ActionFromTo {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat* clone() const override;
    ActionFloat* reverse() const override;
    void update(float time) override;

protected:
    ActionFloat() = default;

    ActionFloatCallback _callback;
};

} // namespace e2d
