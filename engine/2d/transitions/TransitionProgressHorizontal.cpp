#include "2d/transitions/TransitionProgressHorizontal.h"

#include "2d/draw/ProgressTimer.h"

#include <new>

namespace e2d {

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionProgressHorizontal();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ProgressTimer* TransitionProgressHorizontal::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(1, 0));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
