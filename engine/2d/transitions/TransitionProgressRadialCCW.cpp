/*
 * Supplies a full radial timer over the captured picture, to be emptied counter-clockwise.
 */
#include "2d/transitions/TransitionProgressRadialCCW.h"

#include "2d/draw/ProgressTimer.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgressRadialCCW(),
                            [&](TransitionProgressRadialCCW* made) { return made->initWithDuration(duration, scene); });
}

ProgressTimer* TransitionProgressRadialCCW::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    // Null is passed on, since the setters below need a timer.
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::RADIAL);
    // The percentage falls during the wipe, which runs the timer's own clockwise fill backwards.
    timer->setReverseDirection(false);
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
