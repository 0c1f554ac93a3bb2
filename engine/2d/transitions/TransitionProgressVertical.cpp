/*
 * Supplies the downward wipe: a full bar timer over the captured picture.
 */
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
    // Midpoint y of 0 pins the bar to the bottom edge; rate (0, 1) varies the height only, so the
    // width stays full.
    return makeBarTimer(texture, Vec2(0, 0), Vec2(0, 1), 100.0f);
}

} // namespace e2d
