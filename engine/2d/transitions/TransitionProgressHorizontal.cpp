/*
 * Supplies the sideways wipe: a full bar timer over the captured picture.
 */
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
    // Midpoint x of 1 pins the bar to the right edge; rate (1, 0) varies the width only, so the
    // height stays full.
    return makeBarTimer(texture, Vec2(1, 0), Vec2(1, 0), 100.0f);
}

} // namespace e2d
