/*
 * Turns the inherited slide downwards by replacing the start position and the move; the outgoing
 * scene stays on top.
 */
#include "2d/transitions/TransitionSlideInT.h"

#include "2d/core/Director.h"
#include "2d/motion/MoveBy.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionSlideInT* TransitionSlideInT::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionSlideInT(),
                            [&](TransitionSlideInT* made) { return made->initWithDuration(duration, scene); });
}

void TransitionSlideInT::orderScenes()
{
    _isInSceneOnTop = false;
}

ActionInterval* TransitionSlideInT::action()
{
    const Size& s = Director::getInstance()->getWinSize();
    return MoveBy::create(_duration, Vec2(0.0f, -slideDistance(s.height)));
}

void TransitionSlideInT::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    // Must be the negative of the move in action: in a window 640 high the scene starts at 639.5
    // and drops 639.5 to 0.
    _inScene->setPosition(0.0f, slideDistance(s.height));
}

} // namespace e2d
