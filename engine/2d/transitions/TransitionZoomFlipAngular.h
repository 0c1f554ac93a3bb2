#pragma once
// The diagonal flip, with each scene shrunk to half size while it is
// edge-on. The incoming scene is hidden for the first half and drawn on
// top. Orientation 1 is the default; see onEnter for the way each value turns.

#include "2d/transitions/TransitionSceneOriented.h"

namespace e2d {

class TransitionZoomFlipAngular : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionZoomFlipAngular* create(float duration, Scene* scene, int orientation);
    static TransitionZoomFlipAngular* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionZoomFlipAngular() = default;
};

} // namespace e2d
