#include "2d/transitions/TransitionMoveInR.h"

#include "2d/core/Director.h"

#include <new>

namespace e2d {

TransitionMoveInR* TransitionMoveInR::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionMoveInR();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

void TransitionMoveInR::placeScenes()
{
    const Size& s = Director::getInstance()->getWinSize();
    _inScene->setPosition(s.width, 0.0f);
}

} // namespace e2d
