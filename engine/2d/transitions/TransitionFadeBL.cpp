#include "2d/transitions/TransitionFadeBL.h"

#include "2d/grid/FadeOutBLTiles.h"

#include <new>

namespace e2d {

TransitionFadeBL* TransitionFadeBL::create(float duration, Scene* scene)
{
    auto* transition = new (std::nothrow) TransitionFadeBL();
    if (!transition)
        return nullptr;
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

ActionInterval* TransitionFadeBL::actionWithSize(const Size& size)
{
    return FadeOutBLTiles::create(_duration, size);
}

} // namespace e2d
