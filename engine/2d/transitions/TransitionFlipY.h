#pragma once
// The outgoing scene turns edge-on about the horizontal axis, then the
// incoming one turns in from the other edge. The incoming scene is hidden for the first half and drawn on
// top. Orientation 0 is the default; see onEnter for the way each value turns.

#include "2d/transitions/TransitionSceneOriented.h"

namespace e2d {

class TransitionFlipY : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionFlipY* create(float duration, Scene* scene, int orientation);
    static TransitionFlipY* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionFlipY() = default;
};

} // namespace e2d
