#pragma once
// The captured outgoing scene is wiped away by a sweep turning clockwise
// about the centre.

#include "2d/transitions/TransitionProgress.h"

namespace e2d {

class TransitionProgressRadialCW : public TransitionProgress {
public:
    // Null when the transition cannot be initialised.
    static TransitionProgressRadialCW* create(float duration, Scene* scene);

protected:
    TransitionProgressRadialCW() = default;
    ProgressTimer* createProgressTimer(RenderTexture* texture) override;
};

} // namespace e2d
