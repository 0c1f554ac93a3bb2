#pragma once
// The outgoing scene's tiles shrink away row by row from the bottom up.

#include "2d/transitions/TransitionFadeTR.h"

namespace e2d {

class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float duration, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeUp() = default;
};

} // namespace e2d
