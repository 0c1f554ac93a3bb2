/*
 * Runs the slide that the other directions share. onEnter places the incoming scene, then gives
 * both scenes an equal eased move; subclasses change the direction by overriding placeScenes and
 * action as a pair.
 */
#include "2d/transitions/TransitionSlideInL.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Sequence.h"
#include "2d/core/Director.h"
#include "2d/easing/EaseOut.h"
#include "2d/motion/MoveBy.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionSlideInL(),
                            [&](TransitionSlideInL* made) { return made->initWithDuration(duration, scene); });
}

void TransitionSlideInL::onEnter()
{
    TransitionScene::onEnter();
    placeScenes();
    ActionInterval* in = action();
    // A second instance is needed because an action keeps the target and progress of the one node
    // it runs on.
    ActionInterval* out = action();
    _inScene->runAction(easeActionWithAction(in));
    _outScene->runAction(Sequence::create(easeActionWithAction(out), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionSlideInL::orderScenes()
{
    _isInSceneOnTop = false;
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

ActionInterval* TransitionSlideInL::action()
{
    return MoveBy::create(_duration, Vec2(slideDistance(Director::getInstance()->getWinSize().width), 0.0f));
}

void TransitionSlideInL::placeScenes()
{
    // The start offset cancels the move: in a window 960 wide, -959.5 + 959.5 = 0, while the
    // outgoing scene ends at 959.5.
    _inScene->setPosition(-slideDistance(Director::getInstance()->getWinSize().width), 0.0f);
}

} // namespace e2d
