/*
 * Plays one spin-and-shrink action on the outgoing scene and its reverse on the incoming one, each
 * filling half of the duration.
 */
#include "2d/transitions/TransitionRotoZoom.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/motion/RotateBy.h"
#include "2d/motion/ScaleBy.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionRotoZoom* TransitionRotoZoom::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionRotoZoom(),
                            [&](TransitionRotoZoom* made) { return made->initWithDuration(duration, scene); });
}

void TransitionRotoZoom::onEnter()
{
    TransitionScene::onEnter();
    // Must match the ScaleBy factor below: the reverse scales by 1 / 0.001, and 0.001 * 1000 ends
    // at full size.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float half = _duration / 2;
    ActionInterval* rotoZoom =
        Sequence::create(Spawn::create(ScaleBy::create(half, 0.001f), RotateBy::create(half, 720.0f), nullptr),
                         DelayTime::create(half), nullptr);
    _outScene->runAction(rotoZoom);
    // Reversing also puts the delay first: with a duration of 2, the incoming scene waits 1
    // second, spins for 1, then finishes.
    _inScene->runAction(Sequence::create(rotoZoom->reverse(), CallFunc::create([this] { finish(); }), nullptr));
}

} // namespace e2d
