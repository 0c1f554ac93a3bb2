/*
 * Scales both scenes at the same time over the full duration, each about its own anchor point, and
 * finishes from the outgoing scene's sequence.
 */
#include "2d/transitions/TransitionShrinkGrow.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/easing/EaseOut.h"
#include "2d/motion/ScaleTo.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionShrinkGrow* TransitionShrinkGrow::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionShrinkGrow(),
                            [&](TransitionShrinkGrow* made) { return made->initWithDuration(duration, scene); });
}

void TransitionShrinkGrow::onEnter()
{
    TransitionScene::onEnter();
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // Scaling leaves the anchor point in place: in a scene 900 wide, the incoming one grows about
    // x = 600 and the outgoing one shrinks about x = 300.
    _inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));
    _inScene->runAction(easeActionWithAction(ScaleTo::create(_duration, 1.0f)));
    // Only this sequence calls finish, so the hand-over is scheduled once; finish also undoes the
    // 0.01 scale.
    _outScene->runAction(Sequence::create(easeActionWithAction(ScaleTo::create(_duration, 0.01f)),
                                          CallFunc::create([this] { finish(); }), nullptr));
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

} // namespace e2d
