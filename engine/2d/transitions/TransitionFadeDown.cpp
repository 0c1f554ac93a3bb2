#include "2d/transitions/TransitionFadeDown.h"

#include "2d/grid/FadeOutDownTiles.h"

#include <new>

namespace e2d {

TransitionFadeDown* TransitionFadeDown::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionFadeDown();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ActionInterval* TransitionFadeDown::actionWithSize(const Size& size)
{
    return FadeOutDownTiles::create(_duration, size);
}

} // namespace e2d
