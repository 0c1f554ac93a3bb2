#pragma once
// The captured outgoing scene shrinks towards its right edge, uncovering
// the incoming scene from the left.

#include "2d/transitions/TransitionProgress.h"

namespace e2d {

class TransitionProgressHorizontal : public TransitionProgress {
public:
    // Null when the transition cannot be initialised.
    static TransitionProgressHorizontal* create(float duration, Scene* scene);

protected:
    TransitionProgressHorizontal() = default;
    ProgressTimer* createProgressTimer(RenderTexture* texture) override;
};

} // namespace e2d
