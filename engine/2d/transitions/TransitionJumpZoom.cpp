/*
 * Splits the duration into four equal steps: the outgoing scene shrinks and then jumps out, and
 * the incoming one jumps in and then grows. Both sequences start together in onEnter, and the
 * incoming one ends the transition.
 */
#include "2d/transitions/TransitionJumpZoom.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/motion/JumpBy.h"
#include "2d/motion/ScaleTo.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionJumpZoom* TransitionJumpZoom::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionJumpZoom(),
                            [&](TransitionJumpZoom* made) { return made->initWithDuration(duration, scene); });
}

void TransitionJumpZoom::onEnter()
{
    TransitionScene::onEnter();
    const Size& s = Director::getInstance()->getWinSize();
    // Starts at half size one window width to the right, so the jump by minus that width lands it
    // at x = 0.
    _inScene->setScale(0.5f);
    _inScene->setPosition(s.width, 0.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float quarter = _duration / 4;
    // One jump serves both scenes: the outgoing scene's use ends at d/2,
    // exactly where the incoming scene's begins.
    ActionInterval* jump = JumpBy::create(quarter, Vec2(-s.width, 0.0f), s.width / 4, 2);
    ActionInterval* jumpZoomOut = Sequence::create(ScaleTo::create(quarter, 0.5f), jump, nullptr);
    ActionInterval* jumpZoomIn = Sequence::create(jump, ScaleTo::create(quarter, 1.0f), nullptr);
    _outScene->runAction(jumpZoomOut);
    // With a duration of 2 seconds, the delay ends at 1, the jump at 1.5 and the growth at 2.
    _inScene->runAction(Sequence::create(DelayTime::create(_duration / 2), jumpZoomIn,
                                         CallFunc::create([this] { finish(); }), nullptr));
}

} // namespace e2d
