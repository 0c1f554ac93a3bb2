/*
 * Changes only where the incoming scene starts; the move, its ease and the ending come from
 * TransitionMoveInL.
 */
#include "2d/transitions/TransitionMoveInT.h"

#include "2d/core/Director.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionMoveInT* TransitionMoveInT::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionMoveInT(),
                            [&](TransitionMoveInT* made) { return made->initWithDuration(duration, scene); });
}

void TransitionMoveInT::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    // One window height above the origin, just out of view.
    _inScene->setPosition(0.0f, s.height);
}

} // namespace e2d
