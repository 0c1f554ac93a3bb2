/*
 * Flips the scenes by running two sequences side by side, one on each scene and each as long as
 * the whole transition. In the first half the outgoing scene orbits to edge-on, shrinks to half
 * size and hides; in the second the incoming scene appears, turns to face the viewer and grows to
 * full size, and its sequence then calls finish.
 */
#include "2d/transitions/TransitionZoomFlipY.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Hide.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Show.h"
#include "2d/actions/Spawn.h"
#include "2d/motion/OrbitCamera.h"
#include "2d/motion/ScaleTo.h"

#include <new>

namespace e2d {

TransitionZoomFlipY* TransitionZoomFlipY::create(float duration, Scene* scene, int orientation)
{
    auto* transition = new (std::nothrow) TransitionZoomFlipY();
    if (!transition)
        return nullptr;
    // A half-initialised transition would hold no scenes and never end.
    if (!transition->initWithDuration(duration, scene, orientation)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

TransitionZoomFlipY* TransitionZoomFlipY::create(float duration, Scene* scene)
{
    return create(duration, scene, 0);
}

void TransitionZoomFlipY::onEnter()
{
    TransitionSceneOriented::onEnter();
    _inScene->setVisible(false);
    // Any value but UP_OVER turns the other way, so stray values stay usable.
    const bool forward = _orientation == UP_OVER;
    // The incoming turn ends face-on either way: 270 + 90 = 360 degrees, or 90 - 90 = 0. The
    // outgoing scene starts at 0 and turns by the same delta, so both move in one direction.
    const float inAngleZ = forward ? 270.0f : 90.0f;
    const float inDeltaZ = forward ? 90.0f : -90.0f;
    const float outAngleZ = 0.0f;
    const float outDeltaZ = inDeltaZ;
    const float half = _duration / 2;
    // Starts at the size the outgoing scene shrinks to, so the two halves meet.
    _inScene->setScale(0.5f);
    _inScene->runAction(Sequence::create(DelayTime::create(half),
                                         Spawn::create(OrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, 90.0f, 0),
                                                       ScaleTo::create(half, 1.0f), Show::create(), nullptr),
                                         CallFunc::create([this] { finish(); }), nullptr));
    _outScene->runAction(Sequence::create(Spawn::create(OrbitCamera::create(half, 1, 0, outAngleZ, outDeltaZ, 90.0f, 0),
                                                        ScaleTo::create(half, 0.5f), nullptr),
                                          Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace e2d
