#pragma once
// Like the horizontal flip but about a tilted axis, so the scenes turn
// diagonally. The incoming scene is hidden for the first half and drawn on top.
// Orientation 1 is the default; any other value turns the other way.

#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

class TransitionFlipAngular : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionFlipAngular* create(float duration, Scene* scene, int orientation)
    {
        return initialised(new (std::nothrow) TransitionFlipAngular(), duration, scene, orientation);
    }
    static TransitionFlipAngular* create(float duration, Scene* scene) { return create(duration, scene, RIGHT_OVER); }

    void onEnter() override
    {
        TransitionSceneOriented::onEnter();
        runFlip({RIGHT_OVER, -45.0f, 45.0f, false});
    }

protected:
    TransitionFlipAngular() = default;
};

} // namespace e2d
