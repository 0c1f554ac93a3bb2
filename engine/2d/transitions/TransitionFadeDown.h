#pragma once
// The outgoing scene's tiles shrink away row by row from the top down.

#include "2d/transitions/TransitionFadeTR.h"

namespace e2d {

class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float duration, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeDown() = default;
};

} // namespace e2d
