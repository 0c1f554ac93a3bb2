/*
 * Changes only where the incoming scene starts; the move, its ease and the ending come from
 * TransitionMoveInL.
 */
#include "2d/transitions/TransitionMoveInB.h"

#include "2d/core/Director.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionMoveInB* TransitionMoveInB::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionMoveInB(),
                            [&](TransitionMoveInB* made) { return made->initWithDuration(duration, scene); });
}

void TransitionMoveInB::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    // One window height below the origin, just out of view.
    _inScene->setPosition(0.0f, -s.height);
}

} // namespace e2d
