/*
 * Changes only where the incoming scene starts; the move, its ease and the ending come from
 * TransitionMoveInL.
 */
#include "2d/transitions/TransitionMoveInR.h"

#include "2d/core/Director.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionMoveInR* TransitionMoveInR::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionMoveInR(),
                            [&](TransitionMoveInR* made) { return made->initWithDuration(duration, scene); });
}

void TransitionMoveInR::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    // One window width right of the origin, just out of view.
    _inScene->setPosition(s.width, 0.0f);
}

} // namespace e2d
