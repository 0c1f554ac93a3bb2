#pragma once
// Like the horizontal flip but about a tilted axis, so the scenes turn
// diagonally. The incoming scene is hidden for the first half and drawn on
// top. Orientation 1 is the default; see onEnter for the way each value turns.

#include "2d/transitions/TransitionSceneOriented.h"

namespace e2d {

class TransitionFlipAngular : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionFlipAngular* create(float duration, Scene* scene, int orientation);
    static TransitionFlipAngular* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionFlipAngular() = default;
};

} // namespace e2d
