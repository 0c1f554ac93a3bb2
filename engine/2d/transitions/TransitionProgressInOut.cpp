/*
 * Turns the inherited sweep round: the incoming scene is captured and its picture grows from
 * nothing.
 */
#include "2d/transitions/TransitionProgressInOut.h"

#include "2d/draw/ProgressTimer.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

TransitionProgressInOut* TransitionProgressInOut::create(float duration, Scene* scene)
{
    return initAutoreleased(new (std::nothrow) TransitionProgressInOut(),
                            [&](TransitionProgressInOut* made) { return made->initWithDuration(duration, scene); });
}

void TransitionProgressInOut::prepareProgress()
{
    // The range starts at the same 0 percent the timer is created with, so the picture does not
    // jump on the first step.
    _sceneToBeModified = _inScene;
    _from = 0.0f;
    _to = 100.0f;
}

ProgressTimer* TransitionProgressInOut::createProgressTimer(RenderTexture* texture)
{
    return makeBarTimer(texture, Vec2(0.5f, 0.5f), Vec2(1, 1), 0.0f);
}

} // namespace e2d
