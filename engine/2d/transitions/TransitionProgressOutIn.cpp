/*
 * Supplies a full bar timer that closes in on the centre from all four sides.
 */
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
    // Rate (1, 1) varies width and height together about the midpoint; at 100 the picture still
    // covers the whole window.
    return makeBarTimer(texture, Vec2(0.5f, 0.5f), Vec2(1, 1), 100.0f);
}

} // namespace e2d
