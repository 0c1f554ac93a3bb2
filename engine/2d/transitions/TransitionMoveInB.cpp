#include "2d/transitions/TransitionMoveInB.h"

#include "2d/core/Director.h"

#include <new>

namespace e2d {

TransitionMoveInB* TransitionMoveInB::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionMoveInB();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

void TransitionMoveInB::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    _inScene->setPosition(0.0f, -s.height);
}

} // namespace e2d
