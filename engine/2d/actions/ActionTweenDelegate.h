#pragma once
// Implemented by nodes whose named float properties ActionTween animates:
// the node receives each new value with the property's name and applies it.

#include <string>

namespace e2d {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

} // namespace e2d
