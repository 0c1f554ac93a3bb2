#include "2d/transitions/TransitionProgressOutIn.h"

#include "2d/draw/ProgressTimer.h"

#include <new>

namespace e2d {

TransitionProgressOutIn* TransitionProgressOutIn::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionProgressOutIn();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ProgressTimer* TransitionProgressOutIn::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0.5f, 0.5f));
    timer->setBarChangeRate(Vec2(1, 1));
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
