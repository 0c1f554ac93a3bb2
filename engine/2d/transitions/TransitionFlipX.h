#pragma once
// The outgoing scene turns edge-on about the vertical axis, then the incoming
// one turns in from the other edge. The incoming scene is hidden for the first half and drawn on
// top. Orientation 1 is the default; see onEnter for the way each value turns.

#include "2d/transitions/TransitionSceneOriented.h"

namespace e2d {

class TransitionFlipX : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionFlipX* create(float duration, Scene* scene, int orientation);
    static TransitionFlipX* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionFlipX() = default;
};

} // namespace e2d
