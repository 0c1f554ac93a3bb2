#include "2d/transitions/TransitionProgressRadialCCW.h"

#include "2d/draw/ProgressTimer.h"

#include <new>

namespace e2d {

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionProgressRadialCCW();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ProgressTimer* TransitionProgressRadialCCW::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::RADIAL);
    timer->setReverseDirection(false);
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
