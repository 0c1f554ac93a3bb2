#pragma once
// Animates one named float property of a target that implements
// ActionTweenDelegate, handing it the current value and the key each update.
// A target that is not a delegate is left alone.

#include "2d/actions/ActionFromTo.h"

#include <string>

namespace e2d {

class ActionTween : public ActionFromTo {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    // From and to exchanged.
    ActionTween* reverse() const override;
    void update(float time) override;

protected:
    ActionTween() = default;

    std::string _key;
};

} // namespace e2d
