/*
 * Slides the incoming scene from a starting edge to the origin, then finishes. Subclasses can
 * replace the start, the move or the ease, since onEnter reaches each through a virtual method.
 */
#include "2d/transitions/TransitionMoveInL.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/easing/EaseOut.h"
#include "2d/motion/MoveTo.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionMoveInL* TransitionMoveInL::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionMoveInL(),
                            [&](TransitionMoveInL* made) { return made->initWithDuration(duration, scene); });
}

void TransitionMoveInL::onEnter()
{
    TransitionScene::onEnter();
    // Must come before the move starts, which runs from wherever the scene then stands.
    placeScenes();
    ActionInterval* move = action();
    _inScene->runAction(Sequence::create(easeActionWithAction(move), CallFunc::create([this] { finish(); }), nullptr));
}

ActionInterval* TransitionMoveInL::action()
{
    // The target is absolute, so the same move serves any starting edge.
    return MoveTo::create(_duration, Vec2(0.0f, 0.0f));
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

void TransitionMoveInL::placeScenes()
{
    _inScene->setPosition(-Director::getInstance()->getWinSize().width, 0.0f);
}

} // namespace e2d
