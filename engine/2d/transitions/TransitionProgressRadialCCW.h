#pragma once
// The captured outgoing scene is wiped away by a sweep turning
// counter-clockwise about the centre.

#include "2d/transitions/TransitionProgress.h"

namespace e2d {

class TransitionProgressRadialCCW : public TransitionProgress {
public:
    // Null when the transition cannot be initialised.
    static TransitionProgressRadialCCW* create(float duration, Scene* scene);

protected:
    TransitionProgressRadialCCW() = default;
    ProgressTimer* createProgressTimer(RenderTexture* texture) override;
};

} // namespace e2d
