#pragma once
// The captured outgoing scene shrinks into the centre of the window,
// uncovering the incoming one around it.

#include "2d/transitions/TransitionProgress.h"

namespace e2d {

class TransitionProgressOutIn : public TransitionProgress {
public:
    // Null when the transition cannot be initialised.
    static TransitionProgressOutIn* create(float duration, Scene* scene);

protected:
    TransitionProgressOutIn() = default;
    ProgressTimer* createProgressTimer(RenderTexture* texture) override;
};

} // namespace e2d
