/*
 * Holds the orientation and the shared animation of the flip transitions. Both scenes run
 * sequences of the full duration, split at the half where one is hidden and the other shown.
 */
#include "2d/transitions/TransitionSceneOriented.h"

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

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, int orientation)
{
    return initialised(new (std::nothrow) TransitionSceneOriented(), duration, scene, orientation);
}

bool TransitionSceneOriented::initWithDuration(float duration, Scene* scene, int orientation)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    // The base init has already called orderScenes by now, so an override of that cannot rely on
    // the orientation.
    _orientation = orientation;
    return true;
}

void TransitionSceneOriented::runFlip(const FlipTurn& turn)
{
    _inScene->setVisible(false);
    const bool forward = _orientation == turn.forwardOrientation;
    const float inAngleZ = forward ? 270.0f : 90.0f;
    const float deltaZ = forward ? 90.0f : -90.0f;
    const float half = _duration / 2;
    // Forward goes 270 + 90 = 360 and otherwise 90 - 90 = 0, so the incoming scene ends face-on
    // either way.
    FiniteTimeAction* turnIn = OrbitCamera::create(half, 1, 0, inAngleZ, deltaZ, turn.inAngleX, 0);
    FiniteTimeAction* turnOut = OrbitCamera::create(half, 1, 0, 0.0f, deltaZ, turn.outAngleX, 0);
    FiniteTimeAction* finishing = CallFunc::create([this] { finish(); });
    if (turn.zoom) {
        _inScene->setScale(0.5f);
        // Show runs beside the turn here, so the scene appears as its growth from half size
        // begins.
        turnIn = Spawn::create(turnIn, ScaleTo::create(half, 1.0f), Show::create(), nullptr);
        turnOut = Spawn::create(turnOut, ScaleTo::create(half, 0.5f), nullptr);
        _inScene->runAction(Sequence::create(DelayTime::create(half), turnIn, finishing, nullptr));
    } else {
        _inScene->runAction(Sequence::create(DelayTime::create(half), Show::create(), turnIn, finishing, nullptr));
    }
    // Hidden once edge-on; the trailing delay keeps this sequence as long as the incoming one.
    _outScene->runAction(Sequence::create(turnOut, Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace e2d
