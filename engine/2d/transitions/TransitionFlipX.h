#pragma once
// The outgoing scene turns edge-on about the vertical axis, then the incoming
// one turns in from the other edge. The incoming scene is hidden for the first
// half and drawn on top. Orientation 1 is the default; any other value turns
// the other way.

#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

class TransitionFlipX : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionFlipX* create(float duration, Scene* scene, int orientation)
    {
        return initialised(new (std::nothrow) TransitionFlipX(), duration, scene, orientation);
    }
    static TransitionFlipX* create(float duration, Scene* scene) { return create(duration, scene, RIGHT_OVER); }

    void onEnter() override
    {
        TransitionSceneOriented::onEnter();
        runFlip({RIGHT_OVER, 0.0f, 0.0f, false});
    }

protected:
    TransitionFlipX() = default;
};

} // namespace e2d
