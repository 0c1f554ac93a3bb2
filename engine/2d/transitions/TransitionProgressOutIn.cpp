#include "2d/transitions/TransitionProgressOutIn.h"

#include "2d/draw/ProgressTimer.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgressOutIn* TransitionProgressOutIn::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgressOutIn(),
                            [&](TransitionProgressOutIn* made) { return made->initWithDuration(duration, scene); });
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
