#include "2d/transitions/TransitionProgressHorizontal.h"

#include "2d/draw/ProgressTimer.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgressHorizontal(), [&](TransitionProgressHorizontal* made) {
        return made->initWithDuration(duration, scene);
    });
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
