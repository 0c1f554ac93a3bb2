#pragma once
// The diagonal flip, with each scene shrunk to half size while it is edge-on.
// The incoming scene is hidden for the first half and drawn on top. Orientation
// 1 is the default; any other value turns the other way.

#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

class TransitionZoomFlipAngular : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionZoomFlipAngular* create(float duration, Scene* scene, int orientation)
    {
        return initialised(new (std::nothrow) TransitionZoomFlipAngular(), duration, scene, orientation);
    }
    static TransitionZoomFlipAngular* create(float duration, Scene* scene)
    {
        return create(duration, scene, RIGHT_OVER);
    }

    void onEnter() override
    {
        TransitionSceneOriented::onEnter();
        runFlip({RIGHT_OVER, -45.0f, 45.0f, true});
    }

protected:
    TransitionZoomFlipAngular() = default;
};

} // namespace e2d
