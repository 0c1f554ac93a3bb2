/*
 * Turns the inherited slide upwards by replacing the start position, the move and the drawing
 * order.
 */
#include "2d/transitions/TransitionSlideInB.h"

#include "2d/core/Director.h"
#include "2d/motion/MoveBy.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionSlideInB(),
                            [&](TransitionSlideInB* made) { return made->initWithDuration(duration, scene); });
}

void TransitionSlideInB::orderScenes()
{
    _isInSceneOnTop = true;
}

ActionInterval* TransitionSlideInB::action()
{
    const Size& s = Director::getInstance()->getWinSize();
    return MoveBy::create(_duration, Vec2(0.0f, slideDistance(s.height)));
}

void TransitionSlideInB::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    // Must be the negative of the move in action: in a window 640 high the scene starts at -639.5
    // and rises 639.5 to 0.
    _inScene->setPosition(0.0f, -slideDistance(s.height));
}

} // namespace e2d
