/*
 * Supplies a full radial timer over the captured picture, to be emptied clockwise.
 */
#include "2d/transitions/TransitionProgressRadialCW.h"

#include "2d/draw/ProgressTimer.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgressRadialCW(),
                            [&](TransitionProgressRadialCW* made) { return made->initWithDuration(duration, scene); });
}

ProgressTimer* TransitionProgressRadialCW::createProgressTimer(RenderTexture* texture)
{
    ProgressTimer* timer = makeTimer(texture);
    // Null is passed on, since the setters below need a timer.
    if (!timer)
        return nullptr;
    timer->setType(ProgressTimer::Type::RADIAL);
    // Reversed, the timer fills counter-clockwise, so a falling percentage clears the picture
    // clockwise.
    timer->setReverseDirection(true);
    timer->setPercentage(100);
    return timer;
}

} // namespace e2d
