#pragma once
// The captured incoming scene grows from the centre of the window over the
// outgoing one.

#include "2d/transitions/TransitionProgress.h"

namespace e2d {

class TransitionProgressInOut : public TransitionProgress {
public:
    // Null when the transition cannot be initialised.
    static TransitionProgressInOut* create(float duration, Scene* scene);

protected:
    TransitionProgressInOut() = default;
    ProgressTimer* createProgressTimer(RenderTexture* texture) override;
    void prepareProgress() override;
};

} // namespace e2d
