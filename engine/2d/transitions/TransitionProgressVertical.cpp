#include "2d/transitions/TransitionProgressVertical.h"

#include "2d/draw/ProgressTimer.h"

#include <new>

namespace e2d {

TransitionProgressVertical* TransitionProgressVertical::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionProgressVertical();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ProgressTimer* TransitionProgressVertical::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0, 0));
    timer->setBarChangeRate(Vec2(0, 1));
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
