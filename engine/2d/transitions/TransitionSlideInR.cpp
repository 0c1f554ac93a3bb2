#include "2d/transitions/TransitionSlideInR.h"

#include "2d/core/Director.h"
#include "2d/motion/MoveBy.h"

#include <new>

namespace e2d {

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionSlideInR();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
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
    _inScene->setPosition(slideDistance(s.width), 0.0f);
}

} // namespace e2d
