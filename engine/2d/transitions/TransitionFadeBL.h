#pragma once
// The outgoing scene's tiles shrink away from the top right corner towards the bottom left one.

#include "2d/transitions/TransitionFadeTR.h"

namespace e2d {

class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float duration, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeBL() = default;
};

} // namespace e2d
