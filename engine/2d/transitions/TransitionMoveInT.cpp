#include "2d/transitions/TransitionMoveInT.h"

#include "2d/core/Director.h"

#include <new>

namespace e2d {

TransitionMoveInT* TransitionMoveInT::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionMoveInT();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

void TransitionMoveInT::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    _inScene->setPosition(0.0f, s.height);
}

} // namespace e2d
