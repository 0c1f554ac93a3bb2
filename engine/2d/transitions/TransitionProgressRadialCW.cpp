#include "2d/transitions/TransitionProgressRadialCW.h"

#include "2d/draw/ProgressTimer.h"

#include <new>

namespace e2d {

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionProgressRadialCW();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ProgressTimer* TransitionProgressRadialCW::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::RADIAL);
    timer->setReverseDirection(true);
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
