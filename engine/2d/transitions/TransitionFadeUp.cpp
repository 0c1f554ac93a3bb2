#include "2d/transitions/TransitionFadeUp.h"

#include "2d/grid/FadeOutUpTiles.h"

#include <new>

namespace e2d {

TransitionFadeUp* TransitionFadeUp::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionFadeUp();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ActionInterval* TransitionFadeUp::actionWithSize(const Size& size)
{
    return FadeOutUpTiles::create(_duration, size);
}

} // namespace e2d
