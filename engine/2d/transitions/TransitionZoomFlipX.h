#pragma once
// The horizontal flip, with each scene shrunk to half size while it is
// edge-on. The incoming scene is hidden for the first half and drawn on
// top. Orientation 1 is the default; see onEnter for the way each value turns.

#include "2d/transitions/TransitionSceneOriented.h"

namespace e2d {

class TransitionZoomFlipX : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionZoomFlipX* create(float duration, Scene* scene, int orientation);
    static TransitionZoomFlipX* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionZoomFlipX() = default;
};

} // namespace e2d
