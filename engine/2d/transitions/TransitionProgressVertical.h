#pragma once
// The captured outgoing scene shrinks towards its bottom edge, uncovering
// the incoming scene from the top.

#include "2d/transitions/TransitionProgress.h"

namespace e2d {

class TransitionProgressVertical : public TransitionProgress {
public:
    // Null when the transition cannot be initialised.
    static TransitionProgressVertical* create(float duration, Scene* scene);

protected:
    TransitionProgressVertical() = default;
    ProgressTimer* createProgressTimer(RenderTexture* texture) override;
};

} // namespace e2d
