#pragma once
// The outgoing scene turns edge-on about the horizontal axis, then the incoming
// one turns in from the other edge. The incoming scene is hidden for the first
// half and drawn on top. Orientation 0 is the default; any other value turns
// the other way.

#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

class TransitionFlipY : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionFlipY* create(float duration, Scene* scene, int orientation)
    {
        return initialised(new (std::nothrow) TransitionFlipY(), duration, scene, orientation);
    }
    static TransitionFlipY* create(float duration, Scene* scene) { return create(duration, scene, UP_OVER); }

    void onEnter() override
    {
        TransitionSceneOriented::onEnter();
        runFlip({UP_OVER, 90.0f, 90.0f, false});
    }

protected:
    TransitionFlipY() = default;
};

} // namespace e2d
