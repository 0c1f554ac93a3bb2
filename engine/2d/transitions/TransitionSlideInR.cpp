/*
 * Turns the inherited slide leftwards by replacing the start position, the move and the drawing
 * order.
 */
#include "2d/transitions/TransitionSlideInR.h"

#include "2d/core/Director.h"
#include "2d/motion/MoveBy.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionSlideInR(),
                            [&](TransitionSlideInR* made) { return made->initWithDuration(duration, scene); });
}

void TransitionSlideInR::orderScenes()
{
    _isInSceneOnTop = true;
}

ActionInterval* TransitionSlideInR::action()
{
    const Size& s = Director::getInstance()->getWinSize();
    return MoveBy::create(_duration, Vec2(-slideDistance(s.width), 0.0f));
}

void TransitionSlideInR::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    // Must be the negative of the move in action: in a window 960 wide the scene starts at 959.5
    // and moves -959.5 to 0.
    _inScene->setPosition(slideDistance(s.width), 0.0f);
}

} // namespace e2d
