#pragma once
// The vertical flip, with each scene shrunk to half size while it is edge-on.
// The incoming scene is hidden for the first half and drawn on top. Orientation
// 0 is the default; any other value turns the other way.

#include "2d/transitions/TransitionSceneOriented.h"

#include <new>

namespace e2d {

class TransitionZoomFlipY : public TransitionSceneOriented {
public:
    // Null when the transition cannot be initialised.
    static TransitionZoomFlipY* create(float duration, Scene* scene, int orientation)
    {
        return initialised(new (std::nothrow) TransitionZoomFlipY(), duration, scene, orientation);
    }
    static TransitionZoomFlipY* create(float duration, Scene* scene) { return create(duration, scene, UP_OVER); }

    void onEnter() override
    {
        TransitionSceneOriented::onEnter();
        runFlip({UP_OVER, 90.0f, 90.0f, true});
    }

protected:
    TransitionZoomFlipY() = default;
};

} // namespace e2d
