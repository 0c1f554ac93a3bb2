#include "2d/transitions/TransitionProgressVertical.h"

#include "2d/draw/ProgressTimer.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgressVertical* TransitionProgressVertical::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgressVertical(),
                            [&](TransitionProgressVertical* made) { return made->initWithDuration(duration, scene); });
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
